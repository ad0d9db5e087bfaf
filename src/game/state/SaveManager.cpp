#include "game/state/SaveManager.h"

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "game/state/SaveHelper.h"
#include "platform/Services.h"

namespace game {

SaveManager* SaveManager::Instance = nullptr;

void SaveManager::Awake() {
    if (Instance && Instance != this) {
        engine::Runtime::Current().Destroy(gameObject());
        return;
    }
    Instance = this;
    engine::Runtime::Current().DontDestroyOnLoad(gameObject());
    Load();
}

void SaveManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

// Leaving the game always writes the record, so nothing since the last save point is lost.
void SaveManager::OnApplicationFocus(bool hasFocus) {
    if (!hasFocus) UpdateState();
}

void SaveManager::OnApplicationQuit() { UpdateState(); }

void SaveManager::Update() {
    if (engine::Runtime::Current().input.GetKeyDown(engine::Key::D)) Reset();
}

void SaveManager::Load() {
    auto& services = platform::Services::Current();
    platform::KeyValueStore* store = services.store;
    std::optional<std::string> text = store ? store->Get(saveKey) : std::nullopt;
    if (!text) {
        state = SaveState();
        return;
    }
    std::string why;
    if (auto read = SaveHelper::Deserialize(*text, &why)) {
        state = std::move(*read);
        return;
    }
    // A save we cannot read is still the player's progress: keep it before anything
    // can overwrite it, and play on from a new game.
    if (services.log) services.log->Write("Saved game under '" + saveKey + "' cannot be read (" + why +
                                          "); kept as '" + UnreadableKey() + "', starting a new game");
    unreadable_ = std::move(*text);
    KeepUnreadableAside();
    state = SaveState();
}

bool SaveManager::KeepUnreadableAside() {
    if (!unreadable_) return true;
    platform::KeyValueStore* store = platform::Services::Current().store;
    if (!store || !store->Set(UnreadableKey(), *unreadable_)) return false;
    unreadable_.reset();
    return true;
}

bool SaveManager::Save() { return Write(SaveHelper::Serialize(state)); }

bool SaveManager::Write(const std::string& text) {
    platform::KeyValueStore* store = platform::Services::Current().store;
    if (!store || !KeepUnreadableAside()) return false;
    if (!store->Set(saveKey, text)) return false;
    ++savesWritten;
    return true;
}

void SaveManager::UpdateState() {
    std::string text = SaveHelper::Serialize(state);
    if (Write(text)) {
        Load();
        return;
    }
    // The store refused the write: reading it back would bring an older record into
    // play. Refresh from what we meant to write instead; the next save point retries.
    if (auto fresh = SaveHelper::Deserialize(text)) state = std::move(*fresh);
}

void SaveManager::Reset() {
    platform::KeyValueStore* store = platform::Services::Current().store;
    if (store && store->Has(saveKey)) store->Delete(saveKey);
}

}  // namespace game
