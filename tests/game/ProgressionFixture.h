#pragma once
#include <optional>

#include "app/Taps.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/UiSystem.h"
#include "game/SiteFixture.h"
#include "game/stations/TapOnLocked.h"
#include "game/stations/UpgradeArrow.h"
#include "game/stations/UpgradeList.h"
#include "game/ui/InGameGUI.h"

// The game scene played through the pointer, as a player's finger plays it.
struct ProgressionFixture : SiteFixture {
    void Press(glm::vec2 p) {
        rt->input.PointerDown(p);
        Frame();
        rt->input.PointerUp(p);
        Frame();
    }
    // Taps an interface element; false when a finger could not reach it.
    bool TapUi(const engine::GameObject& element) {
        std::optional<glm::vec2> p = app::UiPoint(*rt, element);
        if (!p) return false;
        Press(*p);
        return true;
    }
    bool TapCollider(const engine::GameObject* model) {
        auto* c = model ? model->GetComponent<engine::Collider>() : nullptr;
        std::optional<glm::vec2> p = c ? app::ScenePoint(*rt, *c) : std::nullopt;
        if (!p) return false;
        Press(*p);
        return true;
    }
    // A working station's model, or a locked one's for-sale model.
    bool TapStation(int i) {
        game::StationManager& s = station(i);
        return TapCollider(s.isUnlocked ? &s.upgradeArrow->gameObject() : s.lockedGo.get());
    }
    // Open ground somewhere in the upper part of the screen, clear of the interface.
    bool TapGround() {
        engine::GameObject* ground = rt->Find("Ground");
        for (float y = 0.85f; y > 0.4f; y -= 0.05f) {
            for (float x = 0.2f; x < 0.9f; x += 0.1f) {
                glm::vec2 p(x * static_cast<float>(rt->screen.width), y * static_cast<float>(rt->screen.height));
                if (rt->ui().IsPointerOver(p) || rt->physics().PickFromScreen(p) != ground) continue;
                Press(p);
                return true;
            }
        }
        return false;
    }
    bool TapUpgrade(int i) { return TapUi(station(i).upgradeStation->upgradeBtn->gameObject()); }

    game::InGameGUI& hud() { return *game::InGameGUI::instance; }
    game::TapOnLocked& locked(int i) { return *station(i).lockedGo->GetComponent<game::TapOnLocked>(); }
    engine::GameObject& HudButton(const char* name) {
        if (engine::GameObject* b = app::FindShown(*hud().inGameGo, name, 1)) return *b;
        ADD_FAILURE() << "no HUD button " << name;
        return *hud().inGameGo;
    }
    // The close button of a HUD panel (in the panel's box).
    engine::GameObject& CloseButton(const engine::Ref<engine::GameObject>& panel) {
        if (engine::GameObject* b = app::FindShown(*panel, "Close")) return *b;
        ADD_FAILURE() << "no close button";
        return *panel;
    }
    static bool Shown(const engine::Ref<engine::GameObject>& go) { return go && go->activeInHierarchy(); }

    // Closes the game and opens it again on the same store, as a player relaunching it.
    void Restart() {
        rt->SetFocus(false);
        rt.reset();
        rt = std::make_unique<engine::Runtime>();
        savedGame = nullptr;
        OpenGame();
    }
};
