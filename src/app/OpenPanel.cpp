/*
 * Small drivers, called once a frame, that work the game's panels and view through simulated taps
 * and drags. Each first lets a gesture under way run on, and otherwise starts at most one new
 * gesture. PanelOpener and ShopOpener choose their next step from what the game shows at that
 * moment, so a tap that had no effect is tried again. CarBeingServed stands apart: it only reads
 * the slots.
 */
#include "app/OpenPanel.h"

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/physics/Collider.h"
#include <algorithm>
#include <cmath>

#include "game/stations/GasStationManager.h"
#include "game/stations/GasStationSlots.h"
#include "game/stations/StationManager.h"
#include "game/stations/UpgradeArrow.h"
#include "game/conference/ConferenceRoom.h"
#include "game/ui/InGameGUI.h"
#include "game/ui/TabsManager.h"

namespace app {

void PanelOpener::BeforeFrame(engine::Runtime& rt) {
    if (tapper_.busy()) {
        tapper_.BeforeFrame(rt);
        return;
    }
    // Set to 10 after a tap or pan, the counter lets ten idle calls pass and the eleventh looks
    // again, which gives the panel time to open.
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

void ShopOpener::BeforeFrame(engine::Runtime& rt) {
    if (tapper_.busy()) {
        tapper_.BeforeFrame(rt);
        return;
    }
    game::InGameGUI* hud = game::InGameGUI::instance;
    game::TabsManager* tabs = game::TabsManager::instance;
    if (done_ || waitFrames_-- > 0 || !hud || !tabs || tab_ < 0) return;
    const engine::GameObject* target = nullptr;
    if (!hud->vanityPanel || !hud->vanityPanel->activeInHierarchy()) {
        target = hud->inGameGo ? FindShown(*hud->inGameGo, "ShopButton", 1) : nullptr;
    } else if (static_cast<size_t>(tab_) < tabs->acitvedTabs.size() && !tabs->acitvedTabs[static_cast<size_t>(tab_)]->activeSelf()) {
        target = tabs->acitvedTabs[static_cast<size_t>(tab_)]->transform.parent() ? &tabs->acitvedTabs[static_cast<size_t>(tab_)]->transform.parent()->gameObject() : nullptr;
    } else {
        // Reached when the tab's entry is active, and also when tab_ lies past the end of the
        // list.
        done_ = true;
        return;
    }
    if (TapUiElement(rt, tapper_, target)) waitFrames_ = 10;
}

void ConferenceOpener::BeforeFrame(engine::Runtime& rt) {
    if (tapper_.busy()) {
        tapper_.BeforeFrame(rt);
        return;
    }
    const game::InGameGUI* hud = game::InGameGUI::instance;
    // There is no done flag, so a later invitation is accepted too.
    if (waitFrames_-- > 0 || !hud || !hud->conferencePanel || !hud->conferencePanel->activeInHierarchy()) return;
    if (TapUiElement(rt, tapper_, FindShown(*hud->conferencePanel, "AcceptButton", 3))) waitFrames_ = 10;
}

void ButtonOpener::BeforeFrame(engine::Runtime& rt) {
    if (tapper_.busy()) {
        tapper_.BeforeFrame(rt);
        return;
    }
    // Tried each frame until TapUiElement reports success, then not again.
    if (!done_) done_ = TapUiElement(rt, tapper_, rt.Find(name_));
}

void ViewDragger::BeforeFrame(engine::Runtime& rt) {
    if (tapper_.busy()) {
        tapper_.BeforeFrame(rt);
        return;
    }
    if (done_) return;
    glm::vec2 screen(static_cast<float>(rt.screen.width), static_cast<float>(rt.screen.height));
    // Each axis is cut on its own: 1000 pixels on a screen 900 wide go as 300, 300, 300 and 100.
    // Once less than a pixel remains both ways, the drag is done.
    glm::vec2 stroke = glm::clamp(left_, -screen / 3.0f, screen / 3.0f);
    if (std::abs(stroke.x) < 1.0f && std::abs(stroke.y) < 1.0f) {
        done_ = true;
        return;
    }
    left_ -= stroke;
    glm::vec2 from = screen * 0.5f - stroke * 0.5f;
    tapper_.Drag(from, from + stroke);
    tapper_.BeforeFrame(rt);
}

bool CarBeingServed() {
    const auto* registry = game::GasStationManager::instance;
    if (!registry) return false;
    return std::any_of(registry->unlockedSlots.begin(), registry->unlockedSlots.end(), [](const auto& slot) {
        // The fill has to be past 0.3, so a service that has just begun does not count yet.
        return slot && slot->carClone && slot->filler_BG && slot->filler_BG->activeSelf() && slot->filler &&
               slot->filler->fillAmount > 0.3f;
    });
}

}  // namespace app
