#pragma once
#include <optional>
#include <string>
#include <utility>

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

    // False while progress is not reaching the store: the stored game could not be read
    // yet (nothing is written over it until it can), or the last save point was refused.
    bool ProgressSaved() const { return !readPending_ && lastWriteOk_; }

    // While the stored game cannot be read, how often (real seconds) to try again between
    // save points.
    static constexpr double kReadRetrySeconds = 1.0;

private:
    // Reads the stored game into `state`; false when the store could not be read, and the
    // record in memory is then left as it is.
    bool ReadStored();
    void Adopt(SaveState stored);
    bool KeepUnreadableAside();
    bool Write(const std::string& text);
    void KeepInMemory(const std::string& text);

    // The text of the last save point and the record it was made from: most save points
    // come in runs within a frame (every station's panel refreshes and saves), of a record
    // that has not changed meanwhile.
    const std::string& Text();
    std::optional<SaveState> written_;
    std::string writtenText_;
    // The last text a save point read back and what it read: the reading is a pure
    // function of the text, and most save points read back the text the one before did.
    std::optional<std::pair<std::string, SaveState>> readBack_;
    std::optional<std::string> unreadable_;  // not yet copied aside: the main key stays as is
    bool readPending_ = false;               // the stored game is unknown: never write over it
    bool lastWriteOk_ = true;
    bool readBackFailing_ = false;  // for one log line per run of failures
    double nextReadRetry_ = 0;      // unscaled time
    int homeScene_ = -1;            // the scene the manager was created in
};

}  // namespace game
