#include "game/economy/CoinManager.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/NumberFormat.h"
#include "engine/Runtime.h"
#include "game/state/SaveManager.h"
#include "game/stations/GasStationManager.h"
#include "game/stations/StationManager.h"
#include "game/stations/TapOnLocked.h"
#include "game/stations/UpgradeList.h"
#include "game/stations/UpgradeStations.h"
#include "game/ui/DisableAllPanels.h"
#include "game/ui/InGameGUI.h"

namespace game {

CoinManager* CoinManager::instance = nullptr;

namespace {

SaveState& State() { return SaveManager::Instance->state; }

struct Step {
    double atLeast;
    float divisor;
    const char* suffix;
};

constexpr Step kSteps[] = {
    {1e15, 1e15f, "aa"}, {1e12, 1e12f, "T"}, {1e9, 1e9f, "B"}, {1e6, 1e6f, "M"}, {1e4, 1e3f, "K"},
};

void CapturePile(const engine::AudioSource* pile, std::vector<glm::vec2>& pos, std::vector<glm::quat>& rot) {
    pos.clear();
    rot.clear();
    if (!pile) return;
    for (engine::Transform* child : pile->transform().children()) {
        auto* rect = child->gameObject().GetComponent<engine::RectTransform>();
        pos.push_back(rect ? rect->anchoredPosition() : glm::vec2(child->localPosition));
        rot.push_back(child->localRotation);
    }
}

void RestorePile(const engine::AudioSource* pile, const std::vector<glm::vec2>& pos, const std::vector<glm::quat>& rot) {
    if (!pile) return;
    const auto& children = pile->transform().children();
    for (size_t i = 0; i < children.size() && i < pos.size() && i < rot.size(); ++i) {
        engine::GameObject& pic = children[i]->gameObject();
        if (auto* rect = pic.GetComponent<engine::RectTransform>()) rect->SetAnchoredPosition(pos[i]);
        pic.transform.localRotation = rot[i];
    }
}

}  // namespace

std::string CoinManager::ConvertCoins(double _coins) {
    // Tests on the double, arithmetic in single precision: amounts are cut to two
    // decimals, never rounded up.
    for (const Step& s : kSteps) {
        if (_coins >= s.atLeast) {
            float v = static_cast<float>(_coins);
            v = v / s.divisor;
            v = v * 100.0f;
            v = std::floor(v);
            v = v / 100.0f;
            return engine::FormatGeneral(v) + s.suffix;
        }
    }
    // Small and negative amounts: nearest whole number, halves to even.
    float v = std::nearbyint(static_cast<float>(_coins));
    return engine::FormatGeneral(v);
}

void CoinManager::Awake() { instance = this; }

void CoinManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void CoinManager::Start() {
    if (coinT) coinT->text = ConvertCoins(State().totalCoins);
    UpdateDiamondT();
    CapturePile(pileOfCoins.get(), initialPos, initialRotation);
    CapturePile(pileOfDiamonds.get(), initialDiamondsPos, initialDiamondsRotation);
}

void CoinManager::LerpCoins(double _oldCoins) {
    if (coinsCo) {
        // The interrupted count-up's refresh runs now, so none is lost.
        StopRoutine(coinsCo);
        UpdateCoinT();
        coinsCo = {};
    }
    coinsCo = StartRoutine(LerpCoinsCo(_oldCoins));
}

engine::Routine CoinManager::LerpCoinsCo(double _oldCoins) {
    float t = 0.0f;
    while (t < kCountUpSeconds) {
        float f = std::clamp(t / kCountUpSeconds, 0.0f, 1.0f);
        float from = static_cast<float>(_oldCoins);
        float to = static_cast<float>(State().totalCoins);
        if (coinT) coinT->text = ConvertCoins(from + (to - from) * f);
        t += engine::Runtime::Current().time.deltaTime;
        co_await engine::NextFrame();
    }
    UpdateCoinT();
}

void CoinManager::UpdateCoinT() {
    if (coinT) coinT->text = ConvertCoins(State().totalCoins);
    if (GasStationManager* registry = GasStationManager::instance) {
        for (size_t i = 0; i < registry->stations.size(); ++i) {
            StationManager* s = registry->stations[i].get();
            if (!s) continue;
            // May complete a star step and save, which replaces the record: nothing of it
            // is held across this call.
            if (s->upgradeStation) s->upgradeStation->SetTextData();
            if (s->buyPanel && s->lockedGo) {
                if (auto* locked = s->lockedGo->GetComponent<TapOnLocked>()) {
                    locked->UpdateBuyBtn();
                    locked->isTap = false;
                }
                ApplyBuyArrowRule(*s);
            }
            ApplyUpgradeArrowRule(*s);
        }
    }
    InGameGUI* hud = InGameGUI::instance;
    if (!hud) return;
    hud->CheckAllListButtons();
    // The vanity cards refresh here once they exist (UpgradeVanityGO.UpdateCoinBtn, then
    // UpdateDiamondBtn, for every station card and then every environment card).
    for (const auto& ref : hud->upgradeList) {
        const UpgradeList* e = ref.get();
        if (!e || !e->IsOpen()) continue;
        if (e->upgradeAmt <= State().totalCoins) {
            engine::SetActive(hud->redDot, true);
            break;
        }
        engine::SetActive(hud->redDot, false);
    }
    // The environment shop's buttons refresh here once it exists (BuyingManager.UpdateAllBuyBtns).
}

void CoinManager::UpdateDiamondT() {
    if (diamond_T) diamond_T->text = ConvertCoins(State().totalDiamonds);
}

void CoinManager::AddDiamonds(double _diamondToAdd) {
    State().totalDiamonds += _diamondToAdd;
    UpdateDiamondT();
    // The boost buttons (UpdateMultiplier) and the vanity cards' buttons refresh here
    // once they exist.
}

void CoinManager::RemoveDiamond(double _diamondToRemove) {
    State().totalDiamonds -= _diamondToRemove;
    UpdateDiamondT();
    // The boost buttons (UpdateMultiplier) and the vanity cards' buttons refresh here
    // once they exist.
}

void CoinManager::CountCoins() { PileFlight(pileOfCoins.get(), coinIcon.get()); }

void CoinManager::CountDiamonds() { PileFlight(pileOfDiamonds.get(), diamondIcon.get()); }

void CoinManager::PileFlight(engine::AudioSource* pile, engine::RectTransform* icon) {
    if (!pile) return;
    pile->gameObject().SetActive(true);
    if (State().isSoundOn) pile->Play();
    auto& tweens = engine::Runtime::Current().tweens;
    glm::vec3 destination = icon ? icon->transform().position() : pile->transform().position();
    float d = 0.0f;
    for (engine::Transform* child : pile->transform().children()) {
        engine::GameObject& pic = child->gameObject();
        tweens.Scale(pic, 1.0f, 0.3f).SetDelay(d).SetEase(engine::Ease::OutBack);
        tweens.Move(pic, destination, 0.8f).SetDelay(d + 0.5f).SetEase(engine::Ease::InBack);
        tweens.Scale(pic, 0.0f, 0.3f).SetDelay(d + 1.5f).SetEase(engine::Ease::OutBack);
        if (icon) {
            engine::Ref<engine::GameObject> iconObject(icon->gameObject());
            tweens.Scale(icon->gameObject(), 1.1f, 0.5f)
                .SetDelay(1.2f)
                .SetLoops(2, engine::LoopType::Yoyo)
                .SetEase(engine::Ease::InOutSine)
                .OnComplete([iconObject] {
                    if (auto* g = iconObject.get()) g->transform.localScale = glm::vec3(1.0f);
                });
        }
        d += 0.1f;
    }
    // Tweens take their start values when their delays end; this only lays the pile out.
    ResetPos();
}

void CoinManager::ResetPos() {
    if (coinIcon) coinIcon->transform().localScale = glm::vec3(1.0f);
    if (diamondIcon) diamondIcon->transform().localScale = glm::vec3(1.0f);
    RestorePile(pileOfCoins.get(), initialPos, initialRotation);
    RestorePile(pileOfDiamonds.get(), initialDiamondsPos, initialDiamondsRotation);
}

void CoinManager::RemapRefs(const engine::RefMap& m) {
    coinT.Remap(m);
    diamond_T.Remap(m);
    pileOfCoins.Remap(m);
    pileOfDiamonds.Remap(m);
    coinIcon.Remap(m);
    diamondIcon.Remap(m);
}

}  // namespace game
