#pragma once
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/GameObject.h"

namespace game {

// The shop's tabs: which marker shows per tab, the panel, and the currency icons of its cards.
class TabsManager : public engine::Behaviour<TabsManager> {
public:
    static TabsManager* instance;

    std::vector<engine::Ref<engine::GameObject>> deactivedTabs;
    std::vector<engine::Ref<engine::GameObject>> acitvedTabs;
    engine::Ref<engine::GameObject> vanityPanel;
    std::string coinIcon = "coin", diamondIcon = "diamond";

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    void OnClickCloseTabPanel();

    void RemapRefs(const engine::RefMap& m) override;
};

// One tab button of the shop.
class TabPanels : public engine::Behaviour<TabPanels> {
public:
    int tabIndex = 0;
    engine::Ref<engine::Animator> tabAnim;

    void Start() override;
    void OnClickOpenTab();

    void RemapRefs(const engine::RefMap& m) override { tabAnim.Remap(m); }
};

}  // namespace game
