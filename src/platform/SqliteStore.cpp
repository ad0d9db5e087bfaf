#include "platform/SqliteStore.h"

#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

namespace platform {

namespace {

// A save is a few KiB, two or three pages. Folding the log back into the database every
// few saves and truncating it keeps the files small enough for a nearly full disk.
constexpr int kAutoCheckpointPages = 8;
constexpr int kJournalSizeLimitBytes = 64 * 1024;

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
    onDisk_ = path_ != ":memory:" && path_.rfind("file:", 0) != 0;
    if (onDisk_) {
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
        RepairSideFiles();
    }
    if (OpenFile()) return true;
    return MoveAsideNotADatabase() && OpenFile();
}

bool SqliteStore::OpenFile() {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        Report(kOpening, std::string("cannot open (") + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + ")");
        sqlite3_close_v2(db);
        return false;
    }
    db_ = db;
    sqlite3_busy_timeout(db_, busyWaitMs_);
    if (onDisk_) {
        struct stat st {};
        if (stat(path_.c_str(), &st) == 0) {
            device_ = st.st_dev;
            inode_ = st.st_ino;
        }
    }

    // A read-only file can still be loaded; switching its journal would fail, so only
    // writable databases are moved to WAL. Writes then fail and reopen on the next call.
    const bool readOnly = sqlite3_db_readonly(db_, "main") == 1;
    const std::string setup =
        readOnly ? std::string("PRAGMA synchronous=NORMAL;")
                 : "PRAGMA journal_mode=WAL;"
                   "PRAGMA synchronous=NORMAL;"
                   "PRAGMA wal_autocheckpoint=" + std::to_string(kAutoCheckpointPages) + ";"
                   "PRAGMA journal_size_limit=" + std::to_string(kJournalSizeLimitBytes) + ";"
                   "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value TEXT NOT NULL);";
    rc = sqlite3_exec(db_, setup.c_str(), nullptr, nullptr, nullptr);
    const auto prepare = [this, &rc](const char* sql, sqlite3_stmt** stmt) {
        if (rc == SQLITE_OK) rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
    };
    prepare("SELECT value FROM kv WHERE key = ?1", &get_);
    prepare("INSERT INTO kv(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
            &set_);
    prepare("DELETE FROM kv WHERE key = ?1", &delete_);
    if (rc != SQLITE_OK) {
        lastOpenError_ = rc;
        Report(kOpening, std::string("cannot open (") + sqlite3_errmsg(db_) + ")");
        Close();
        return false;
    }
    lastOpenError_ = SQLITE_OK;
    Succeeded(kOpening);
    return true;
}

void SqliteStore::RepairSideFiles() {
    struct stat db {};
    if (stat(path_.c_str(), &db) != 0 || access(path_.c_str(), W_OK) != 0) return;
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string side = path_ + suffix;
        if (access(side.c_str(), F_OK) != 0 || access(side.c_str(), W_OK) == 0) continue;
        // SQLite gives the side files the database's mode when it creates them, so a start
        // on a read-only database leaves them read-only after the database is fixed.
        if (chmod(side.c_str(), db.st_mode & 07777) == 0 && access(side.c_str(), W_OK) == 0) {
            if (log_) log_->Write("Store " + path_ + ": " + suffix + " file was read-only, made writable like the database");
        } else {
            Report(kOpening, std::string("its ") + suffix + " file is read-only and cannot be changed");
        }
    }
}

bool SqliteStore::MoveAsideNotADatabase() {
    if (!onDisk_ || (lastOpenError_ & 0xff) != SQLITE_NOTADB) return false;
    // Something that is not a database took the file's place (a copy gone wrong, an
    // editor's save). Keep it, under a name of its own, and start a fresh database.
    std::string aside = path_ + ".unreadable";
    for (int n = 2; access(aside.c_str(), F_OK) == 0; ++n) aside = path_ + ".unreadable-" + std::to_string(n);
    std::error_code ec;
    std::filesystem::rename(path_, aside, ec);
    if (ec) return false;
    for (const char* suffix : {"-wal", "-shm"}) std::filesystem::remove(path_ + suffix, ec);
    if (log_) log_->Write("Store " + path_ + ": the file there is not a database; kept as " + aside + ", starting afresh");
    return true;
}

bool SqliteStore::StillTheOpenFile() const {
    if (!onDisk_ || db_ == nullptr) return true;
    struct stat st {};
    return stat(path_.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_;
}

bool SqliteStore::EnsureOpenForWrite() {
    if (db_ != nullptr && !reopen_ && !StillTheOpenFile()) {
        if (log_) log_->Write("Store " + path_ + ": the database file was moved, replaced or deleted; reopening it there");
        reopen_ = true;
    }
    return EnsureOpen();
}

void SqliteStore::SetBusyWaitMs(int ms) {
    busyWaitMs_ = ms;
    if (db_) sqlite3_busy_timeout(db_, ms);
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
    if (!EnsureOpenForWrite()) return false;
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
    if (!EnsureOpenForWrite()) return false;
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
