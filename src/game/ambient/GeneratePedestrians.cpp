#include "game/ambient/GeneratePedestrians.h"

#include <algorithm>

#include "engine/Runtime.h"
#include "game/ambient/PedestrianMovement.h"
#include "platform/Services.h"

namespace game {

GeneratePedestrians* GeneratePedestrians::instance = nullptr;

void GeneratePedestrians::Awake() { instance = this; }

void GeneratePedestrians::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void GeneratePedestrians::OnEnable() { StartRoutine(GeneratePedestriansCo()); }

engine::Routine GeneratePedestrians::GeneratePedestriansCo() {
    // Pedestrians are never removed, so a second activation only tops the crowd up to
    // the limit instead of adding another full crowd.
    while (static_cast<int>(pedestrians.size()) < maxPedestrians) {
        engine::GameObject* at = DrawStartPoint();
        if (!at || !pedestrianTemplate) {
            co_await engine::Wait(kNoStartRetry);
            continue;
        }
        MakePedestrian(*at);
        int wait = platform::Services::Current().random->Range(minInterval, maxInterval + 1);
        co_await engine::Wait(static_cast<float>(wait));
    }
}

engine::GameObject* GeneratePedestrians::DrawStartPoint() const {
    auto shown = [](const engine::Ref<engine::GameObject>& p) { return p && p->activeInHierarchy(); };
    if (std::none_of(startPoint.begin(), startPoint.end(), shown)) return nullptr;
    platform::Random& random = *platform::Services::Current().random;
    for (;;) {
        const auto& p = startPoint[static_cast<size_t>(random.Range(0, static_cast<int>(startPoint.size())))];
        if (shown(p)) return p.get();
    }
}

void GeneratePedestrians::MakePedestrian(engine::GameObject& at) {
    // At the top of the scene, not under the generator: a walker that has no parent reads its
    // place and heading as they are, and a step moves it without a parent's matrix.
    engine::GameObject& copy = engine::Runtime::Current().Instantiate(*pedestrianTemplate);
    copy.transform.SetPosition(at.transform.position());
    pedestrians.emplace_back(copy.GetComponent<PedestrianMovement>());
    mostWalking = std::max(mostWalking, static_cast<int>(PedestrianMovement::Walking().size()));
}

void GeneratePedestrians::RemapRefs(const engine::RefMap& m) {
    pedestrianTemplate.Remap(m);
    for (auto& p : startPoint) p.Remap(m);
    for (auto& p : pedestrians) p.Remap(m);
}

}  // namespace game
