#pragma once
#include <optional>
#include <string>

#include "engine/Component.h"
#include "game/state/SaveState.h"

namespace game {

// Owns the one saved record of the running game and writes it at the save points.
class SaveManager : public engine::Behaviour<SaveManager> {
public:
    static SaveManager* Instance;

    SaveState state;
    std::string saveKey;  // given by the scene

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationQuit() override;

    void Load();
    bool Save();
    void UpdateState();
    void Reset();

    // Where an unreadable stored text is kept aside.
    std::string UnreadableKey() const { return saveKey + ".unreadable"; }
    int savesWritten = 0;  // save points that reached the store

private:
    bool KeepUnreadableAside();
    bool Write(const std::string& text);
    std::optional<std::string> unreadable_;  // not yet copied aside: the main key stays as is
};

}  // namespace game
