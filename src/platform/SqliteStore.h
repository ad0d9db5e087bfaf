#pragma once
#include <optional>
#include <string>

#include "platform/KeyValueStore.h"
#include "platform/Log.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// The save file: one SQLite database holding a table of named strings. Each Set is one
// atomic transaction in write-ahead-log mode, so a kill at any moment leaves the last
// committed value whole. Nothing here throws: a store that cannot be opened or written
// logs one line when it starts failing, reports false/nullopt, and tries to reopen on the
// next call, so the game keeps going and saves once the disk is usable again.
class SqliteStore : public KeyValueStore {
public:
    // ":memory:" gives a private throwaway database.
    explicit SqliteStore(std::string path, Log* log = nullptr);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    StoreRead Read(const std::string& key) override;
    bool Set(const std::string& key, const std::string& value) override;
    bool Delete(const std::string& key) override;
    // Folds the write-ahead log into the database file and syncs it.
    void Checkpoint() override;

    bool IsOpen() const { return db_ != nullptr && !reopen_; }

    // How long a write waits for another process's lock before it gives up. Short while
    // playing, so a locked database never stalls a frame (the next save point retries);
    // longer while the game is closing, when there is no next save point.
    void SetBusyWaitMs(int ms);
    static constexpr int kPlayingBusyWaitMs = 2;
    static constexpr int kClosingBusyWaitMs = 1000;
    const std::string& Path() const { return path_; }

    // $XDG_DATA_HOME/roadside/roadside.db, else $HOME/.local/share/roadside/roadside.db.
    static std::string DefaultPath();

private:
    bool EnsureOpen();
    bool Open();
    bool OpenFile();
    // Side files left read-only by a read-only start, once the database is writable again.
    void RepairSideFiles();
    // A file at the path that is not a database is moved aside, so the game can save again.
    bool MoveAsideNotADatabase();
    // False when the file at the path is no longer the one open (moved, replaced, deleted).
    bool StillTheOpenFile() const;
    bool EnsureOpenForWrite();
    void Close();
    // Kinds of operation, tracked apart so a working read does not hide failing writes.
    static constexpr unsigned kOpening = 1, kReading = 2, kWriting = 4, kCheckpointing = 8;
    void Report(unsigned kind, const std::string& message);
    void Fail(unsigned kind, int rc);
    void Succeeded(unsigned kind);

    std::string path_;
    Log* log_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* set_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    unsigned failing_ = 0;  // kinds currently failing
    bool reopen_ = false;
    bool onDisk_ = false;
    int busyWaitMs_ = kPlayingBusyWaitMs;
    unsigned long long device_ = 0, inode_ = 0;  // of the file opened
    int lastOpenError_ = 0;
};

}  // namespace platform
