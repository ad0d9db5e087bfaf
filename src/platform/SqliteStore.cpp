#include "platform/SqliteStore.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

namespace platform {

namespace {

constexpr int kBusyTimeoutMs = 200;

// Resets the statement however the call ends, so no read transaction stays open (it would
// block checkpoints) and no bound pointer outlives the caller's strings.
struct StatementUse {
    explicit StatementUse(sqlite3_stmt* s) : stmt(s) {}
    ~StatementUse() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;
    sqlite3_stmt* stmt;
};

int BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
    // The explicit length keeps embedded NULs and needs no terminator.
    return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

bool IsTransient(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

}  // namespace

SqliteStore::SqliteStore(std::string path, Log* log) : path_(std::move(path)), log_(log) { EnsureOpen(); }

SqliteStore::~SqliteStore() { Close(); }

std::string SqliteStore::DefaultPath() {
    const auto dataHome = []() -> std::string {
        if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
            return std::string(xdg);  // relative values are invalid and ignored
        }
        if (const char* home = std::getenv("HOME"); home && home[0] != '\0') {
            return std::string(home) + "/.local/share";
        }
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] != '\0') {
            return std::string(pw->pw_dir) + "/.local/share";
        }
        return ".";
    };
    return dataHome() + "/roadside/roadside.db";
}

bool SqliteStore::EnsureOpen() {
    if (reopen_) {
        Close();
        reopen_ = false;
    }
    return db_ != nullptr || Open();
}

bool SqliteStore::Open() {
    const bool onDisk = path_ != ":memory:" && path_.rfind("file:", 0) != 0;
    if (onDisk) {
        std::error_code ec;
        const std::filesystem::path file(path_);
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) {
            Report(kOpening, "cannot create its folder (" + ec.message() + ")");
            return false;
        }
        if (std::filesystem::is_directory(file, ec)) {
            Report(kOpening, "cannot open (a folder is in the way)");
            return false;
        }
    }

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        Report(kOpening, std::string("cannot open (") + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + ")");
        sqlite3_close_v2(db);
        return false;
    }
    db_ = db;
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);

    // A read-only file can still be loaded; switching its journal would fail, so only
    // writable databases are moved to WAL. Writes then fail and reopen on the next call.
    const bool readOnly = sqlite3_db_readonly(db_, "main") == 1;
    const char* setup = readOnly ? "PRAGMA synchronous=NORMAL;"
                                 : "PRAGMA journal_mode=WAL;"
                                   "PRAGMA synchronous=NORMAL;"
                                   "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value TEXT NOT NULL);";
    rc = sqlite3_exec(db_, setup, nullptr, nullptr, nullptr);
    const auto prepare = [this, &rc](const char* sql, sqlite3_stmt** stmt) {
        if (rc == SQLITE_OK) rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
    };
    prepare("SELECT value FROM kv WHERE key = ?1", &get_);
    prepare("INSERT INTO kv(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
            &set_);
    prepare("DELETE FROM kv WHERE key = ?1", &delete_);
    if (rc != SQLITE_OK) {
        Report(kOpening, std::string("cannot open (") + sqlite3_errmsg(db_) + ")");
        Close();
        return false;
    }
    Succeeded(kOpening);
    return true;
}

void SqliteStore::Close() {
    for (sqlite3_stmt** stmt : {&get_, &set_, &delete_}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    // Closing the last connection also checkpoints and removes the WAL file.
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

void SqliteStore::Report(unsigned kind, const std::string& message) {
    // One line when a kind of operation starts failing, not one per attempt.
    if (!(failing_ & kind) && log_) log_->Write("Store " + path_ + ": " + message);
    failing_ |= kind;
}

void SqliteStore::Fail(unsigned kind, int rc) {
    const char* what = kind == kReading ? "read" : kind == kWriting ? "write" : "checkpoint";
    Report(kind, std::string(what) + " failed (" + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc)) + ")");
    // A lock passes by itself; anything else (read-only, disk full, file gone) may need a
    // fresh connection once the cause is fixed. The close waits for the next call because
    // the failing statement is still in use here.
    if (!IsTransient(rc)) reopen_ = true;
}

void SqliteStore::Succeeded(unsigned kind) {
    if (!(failing_ & kind)) return;
    failing_ &= ~kind;
    if (failing_ == 0 && log_) log_->Write("Store " + path_ + ": working again");
}

StoreRead SqliteStore::Read(const std::string& key) {
    if (!EnsureOpen()) return {StoreRead::Status::Failed, {}};
    StatementUse use(get_);
    int rc = BindText(get_, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(get_);
    if (rc == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(get_, 0));
        const int size = sqlite3_column_bytes(get_, 0);
        Succeeded(kReading);
        return {StoreRead::Status::Found, text ? std::string(text, static_cast<std::size_t>(size)) : std::string()};
    }
    if (rc != SQLITE_DONE) {
        Fail(kReading, rc);
        return {StoreRead::Status::Failed, {}};
    }
    Succeeded(kReading);
    return {StoreRead::Status::Absent, {}};
}

bool SqliteStore::Set(const std::string& key, const std::string& value) {
    if (!EnsureOpen()) return false;
    StatementUse use(set_);
    int rc = BindText(set_, 1, key);
    if (rc == SQLITE_OK) rc = BindText(set_, 2, value);
    if (rc == SQLITE_OK) rc = sqlite3_step(set_);
    if (rc != SQLITE_DONE) {
        Fail(kWriting, rc);
        return false;
    }
    Succeeded(kWriting);
    return true;
}

bool SqliteStore::Delete(const std::string& key) {
    if (!EnsureOpen()) return false;
    StatementUse use(delete_);
    int rc = BindText(delete_, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(delete_);
    if (rc != SQLITE_DONE) {
        Fail(kWriting, rc);
        return false;
    }
    Succeeded(kWriting);
    return true;
}

void SqliteStore::Checkpoint() {
    if (!EnsureOpen()) return;
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        Fail(kCheckpointing, rc);
        return;
    }
    Succeeded(kCheckpointing);
}

}  // namespace platform
