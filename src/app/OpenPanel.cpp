#include "app/OpenPanel.h"

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/physics/Collider.h"
#include "game/stations/GasStationManager.h"
#include "game/stations/StationManager.h"
#include "game/stations/UpgradeArrow.h"

namespace app {

void PanelOpener::BeforeFrame(engine::Runtime& rt) {
    if (tapper_.busy()) {
        tapper_.BeforeFrame(rt);
        return;
    }
    if (done_ || waitFrames_-- > 0) return;
    auto* registry = game::GasStationManager::instance;
    if (!registry || station_ < 0 || static_cast<size_t>(station_) >= registry->stations.size()) return;
    game::StationManager* s = registry->stations[static_cast<size_t>(station_)].get();
    if (!s) return;
    const engine::Ref<engine::GameObject>& panel = s->isUnlocked ? s->upgradePanel : s->buyPanel;
    if (panel && panel->activeInHierarchy()) {
        done_ = true;
        return;
    }
    engine::GameObject* model = s->isUnlocked ? (s->upgradeArrow ? &s->upgradeArrow->gameObject() : nullptr) : s->lockedGo.get();
    auto* target = model ? model->GetComponent<engine::Collider>() : nullptr;
    if (!target) return;
    TapOrPan(rt, tapper_, *target, s->transform().position());
    waitFrames_ = 10;
}

}  // namespace app
