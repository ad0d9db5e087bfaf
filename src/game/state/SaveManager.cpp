#include "game/state/SaveManager.h"

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "game/state/SaveHelper.h"
#include "game/state/SaveStateCheck.h"
#include "platform/Services.h"

namespace game {

namespace {

using platform::WriteLog;

}  // namespace

SaveManager* SaveManager::Instance = nullptr;

void SaveManager::Awake() {
    if (Instance && Instance != this) {
        engine::Runtime::Current().Destroy(gameObject());
        return;
    }
    Instance = this;
    auto& rt = engine::Runtime::Current();
    rt.DontDestroyOnLoad(gameObject());
    if (const engine::Scene* scene = rt.activeScene()) homeScene_ = scene->buildIndex();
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
    auto& rt = engine::Runtime::Current();
    if (rt.input.GetKeyDown(engine::Key::D)) Reset();
    // A lock or an unreadable file may pass by itself: keep asking, so the stored game comes
    // back as soon as it can, not only at the next served car.
    if (readPending_ && rt.time.unscaledTime >= nextReadRetry_) ReadStored();
}

void SaveManager::Load() { ReadStored(); }

bool SaveManager::ReadStored() {
    auto& services = platform::Services::Current();
    platform::KeyValueStore* store = services.store;
    platform::StoreRead read = store ? store->Read(saveKey) : platform::StoreRead{};
    if (read.failed()) {
        // Only a value known to be absent starts a new game for good. Until the stored one
        // can be read, play goes on in memory and nothing is written over it.
        if (!readPending_) {
            WriteLog("Saved game under '" + saveKey +
                     "' cannot be read from the store; playing on without saving until it can be read");
        }
        readPending_ = true;
        nextReadRetry_ = engine::Runtime::Current().time.unscaledTime + kReadRetrySeconds;
        return false;
    }
    const bool wasPending = readPending_;
    readPending_ = false;
    if (read.absent()) {
        if (wasPending) {
            WriteLog("Store readable again: no saved game under '" + saveKey + "', saving this one from now on");
        } else {
            state = SaveState();
        }
        return true;
    }
    std::string why;
    if (auto stored = SaveHelper::Deserialize(read.value, &why)) {
        // A hand-edited or damaged save may hold values no game produces (NaN coins, a
        // station that never serves); they go to the nearest sound value, the rest is kept.
        ClampToSoundValues(*stored, services.log);
        if (wasPending) {
            WriteLog("Store readable again: carrying on with the saved game under '" + saveKey + "'");
            Adopt(std::move(*stored));
        } else {
            state = std::move(*stored);
        }
        return true;
    }
    // A save we cannot read is still the player's progress: keep it before anything can
    // overwrite it, and play on from a new game (or from the game in memory).
    WriteLog("Saved game under '" + saveKey + "' cannot be read (" + why + "); kept as '" + UnreadableKey() +
             "', starting a new game");
    unreadable_ = std::move(read.value);
    KeepUnreadableAside();
    if (!wasPending) state = SaveState();
    return true;
}

// The stored game replaces the one played in memory since start-up. A scene already built
// from the stand-in record is rebuilt from the real one.
void SaveManager::Adopt(SaveState stored) {
    state = std::move(stored);
    auto& rt = engine::Runtime::Current();
    const engine::Scene* scene = rt.activeScene();
    if (scene && scene->buildIndex() != homeScene_ && !rt.sceneLoadPending()) rt.LoadScene(scene->buildIndex());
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
    lastWriteOk_ = store && !readPending_ && KeepUnreadableAside() && store->Set(saveKey, text);
    if (lastWriteOk_) ++savesWritten;
    return lastWriteOk_;
}

const std::string& SaveManager::Text() {
    if (!written_ || !SaveHelper::WritesSame(*written_, state)) {
        writtenText_ = SaveHelper::Serialize(state);
        written_ = state;
    }
    return writtenText_;
}

void SaveManager::KeepInMemory(const std::string& text) {
    if (auto fresh = SaveHelper::Deserialize(text)) state = std::move(*fresh);
}

void SaveManager::UpdateState() {
    // Never write over a stored game nobody has read: try first. If it is read now, it is
    // what this save point writes.
    if (readPending_ && !ReadStored()) {
        KeepInMemory(SaveHelper::Serialize(state));
        return;
    }
    const std::string& text = Text();
    if (!Write(text)) {
        // The store refused the write: reading it back would bring an older record into
        // play. Refresh from what we meant to write instead; the next save point retries.
        KeepInMemory(text);
        return;
    }
    platform::StoreRead back = platform::Services::Current().store->Read(saveKey);
    std::optional<SaveState> stored;
    if (back.found() && readBack_ && back.value == readBack_->first) {
        // The same text as the last save point read back (a count-up saves every frame):
        // its reading is the one made then. A record that already holds every field of that
        // reading, bit for bit (the usual case: nothing changed since it was taken), is
        // what taking it would leave, so it is not copied again.
        if (SaveHelper::WritesSame(readBack_->second, state)) {
            readBackFailing_ = false;
            return;
        }
        stored = readBack_->second;
    } else if (back.found()) {
        stored = SaveHelper::Deserialize(back.value);
        if (stored) {
            readBack_.emplace(std::move(back.value), *stored);
        } else {
            readBack_.reset();
        }
    }
    if (!stored) {
        // The write went in but cannot be read back: what was written is the record in
        // memory, so play on with it rather than anything the store might hand back later.
        if (!readBackFailing_) WriteLog("Saved game under '" + saveKey + "' written but not read back; keeping it in memory");
        readBackFailing_ = true;
        KeepInMemory(text);
        return;
    }
    readBackFailing_ = false;
    state = std::move(*stored);
}

void SaveManager::Reset() {
    if (platform::KeyValueStore* store = platform::Services::Current().store) store->Delete(saveKey);
}

}  // namespace game
