#pragma once
#include <string>

#include "platform/KeyValueStore.h"
#include "platform/Log.h"

namespace platform {

// The save in the browser's local storage, which outlives the tab. Each key is stored as
// "<path>/<key>". Storage that the page may not use (disabled by the user, a sandboxed
// frame) throws on every access: reads then report Failed, never Absent, and writes false,
// as a locked database does on the desktop. A full storage refuses the write and keeps
// the previous value. Each write is whole as soon as it returns.
class BrowserStore : public KeyValueStore {
public:
    explicit BrowserStore(std::string path, Log* log = nullptr);

    StoreRead Read(const std::string& key) override;
    bool Set(const std::string& key, const std::string& value) override;
    bool Delete(const std::string& key) override;
    void Checkpoint() override {}

    // Local storage has no locks to wait for; kept so the game drives either store alike.
    void SetBusyWaitMs(int) {}
    static constexpr int kPlayingBusyWaitMs = 0;
    static constexpr int kClosingBusyWaitMs = 0;
    const std::string& Path() const { return path_; }

    static std::string DefaultPath() { return "roadside"; }

private:
    static constexpr unsigned kReading = 1, kWriting = 2;
    void Report(unsigned kind, bool ok, const char* what);

    std::string path_;
    Log* log_;
    unsigned failing_ = 0;  // kinds currently failing, for one log line per run of failures
};

}  // namespace platform
