/*
 * Clicking a tab button switches the shop's markers and scroll views. TabPanels takes the two
 * marker lists from TabsManager::instance and the scroll views from InGameGUI::instance, and pairs
 * all three by index, so their order has to agree. Both singletons must exist before a click can
 * change a tab. The station unlock check runs whenever the manager is enabled and again after each
 * switch.
 */
#include "game/ui/TabsManager.h"

#include "game/ui/InGameGUI.h"
#include "platform/Services.h"

namespace game {

TabsManager* TabsManager::instance = nullptr;

void TabsManager::Awake() { instance = this; }

void TabsManager::OnEnable() {
    if (InGameGUI::instance) InGameGUI::instance->IsStationUnlock();
}

void TabsManager::OnDestroy() {
    // A newer manager may have claimed the pointer in its Awake; only the current holder clears
    // it.
    if (instance == this) instance = nullptr;
}

void TabsManager::OnClickCloseTabPanel() {
    InGameGUI::TapFeedback(true);
    engine::SetActive(vanityPanel, false);
}

void TabsManager::RemapRefs(const engine::RefMap& m) {
    for (auto& t : deactivedTabs) t.Remap(m);
    for (auto& t : acitvedTabs) t.Remap(m);
    vanityPanel.Remap(m);
}

void TabPanels::Start() { tabAnim = engine::Ref<engine::Animator>(gameObject().GetComponent<engine::Animator>()); }

void TabPanels::OnClickOpenTab() {
    InGameGUI::TapFeedback(true);
    TabsManager* tabs = TabsManager::instance;
    InGameGUI* hud = InGameGUI::instance;
    if (!tabs || !hud) return;
    platform::Log* log = platform::Services::Current().log;
    // A negative tabIndex turns into a huge value here and fails the bounds checks after the loop,
    // so no view is opened.
    const size_t t = static_cast<size_t>(tabIndex);
    for (size_t i = 0; i < tabs->deactivedTabs.size(); ++i) {
        engine::GameObject* active = i < tabs->acitvedTabs.size() ? tabs->acitvedTabs[i].get() : nullptr;
        std::string name = active ? active->name : std::string();
        if (i == t && active && active->activeSelf()) {
            if (log) log->Write("TAB IS ALREADY ACTIVE >>> " + name);
            continue;
        }
        if (log) log->Write("TAB IS NOT ACTIVE >>> " + name);
        engine::SetActive(tabs->deactivedTabs[i], true);
        if (i < hud->scrollViews.size() && hud->scrollViews[i]) hud->scrollViews[i]->gameObject().SetActive(false);
    }
    // This has to follow the loop, which also hid the chosen tab's own view and turned on its
    // inactive marker if the tab was not yet open.
    if (t < hud->scrollViews.size() && hud->scrollViews[t]) hud->scrollViews[t]->gameObject().SetActive(true);
    if (t < tabs->acitvedTabs.size()) engine::SetActive(tabs->acitvedTabs[t], true);
    if (t < tabs->deactivedTabs.size()) engine::SetActive(tabs->deactivedTabs[t], false);
    if (tabAnim) tabAnim->Play("Tap On Tabs");
    hud->IsStationUnlock();
    if (t < hud->scrollViews.size() && hud->scrollViews[t]) hud->scrollViews[t]->SetVerticalNormalizedPosition(1.0f);
}

}  // namespace game
