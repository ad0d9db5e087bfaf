/*
 * Tests the key-value store on real SQLite files in temporary folders, largely through the faults
 * a player's disk can produce: blocked paths, read-only files, locks, a killed writer, and a
 * database deleted or replaced while open. Failing calls report it by their return value, a run of
 * failures is logged once, and a later call on the same object recovers when the cause is gone.
 * Commits go to a -wal file beside the database until a checkpoint moves them over.
 */
#include "platform/SqliteStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "platform/FileModes.h"
#include "platform/Logs.h"
#include "platform/TempDir.h"

using platform::MemoryLog;
using platform::SqliteStore;
using platform_test::TempDir;
using platform_test::WithFileModesEnforced;
namespace fs = std::filesystem;

TEST(PlatformSqliteStore, RoundTripsAnyText) {
    TempDir dir;
    SqliteStore store(dir / "s.db");
    std::string big(5'000'000, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
    const std::string values[] = {
        "",
        "Grüße aus der Tankstelle 🚗⛽ 日本語",
        std::string("before\0after", 12),  // a NUL inside must not cut the value
        big,
    };
    for (const std::string& v : values) {
        ASSERT_TRUE(store.Set("key", v));
        const auto got = store.Get("key");
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->size(), v.size());
        // Compared inside EXPECT_TRUE so that a mismatch does not print five million characters.
        EXPECT_TRUE(*got == v);
    }
    // The key names the store's real table. It must be kept as plain text, and reading the earlier
    // value afterwards shows that the table is still there.
    const std::string oddKey = "it's a \"key\"; DROP TABLE kv; --";
    ASSERT_TRUE(store.Set(oddKey, "ok"));
    EXPECT_EQ(store.Get(oddKey), "ok");
    EXPECT_EQ(store.Get("key")->size(), big.size());
}

TEST(PlatformSqliteStore, OverwriteAndDelete) {
    TempDir dir;
    SqliteStore store(dir / "s.db");
    EXPECT_FALSE(store.Has("cash"));
    EXPECT_EQ(store.Get("cash"), std::nullopt);
    ASSERT_TRUE(store.Set("cash", "10"));
    ASSERT_TRUE(store.Set("cash", "25"));
    ASSERT_TRUE(store.Set("other", "x"));
    EXPECT_TRUE(store.Has("cash"));
    EXPECT_EQ(store.Get("cash"), "25");
    EXPECT_TRUE(store.Delete("cash"));
    EXPECT_FALSE(store.Has("cash"));
    EXPECT_EQ(store.Get("cash"), std::nullopt);
    EXPECT_TRUE(store.Delete("cash"));  // already gone is still success
    EXPECT_EQ(store.Get("other"), "x");
}

TEST(PlatformSqliteStore, ReopenSeesCommittedDataAndCheckpointEmptiesTheLog) {
    TempDir dir;
    const std::string path = dir / "deep/er/s.db";  // missing folders are created
    {
        SqliteStore store(path);
        ASSERT_TRUE(store.Set("save", "v1"));
        ASSERT_TRUE(store.Set("save", "v2"));
        // Writes land in the write-ahead log first, so it holds bytes until Checkpoint cuts it to
        // length 0. The write after that must survive the reopen too.
        ASSERT_TRUE(fs::exists(path + "-wal"));
        EXPECT_GT(fs::file_size(path + "-wal"), 0u);
        store.Checkpoint();
        EXPECT_EQ(fs::file_size(path + "-wal"), 0u);
        ASSERT_TRUE(store.Set("late", "after checkpoint"));
    }
    SqliteStore again(path);
    EXPECT_EQ(again.Get("save"), "v2");
    EXPECT_EQ(again.Get("late"), "after checkpoint");
}

TEST(PlatformSqliteStore, TwoStoresOnOneFileSeeEachOthersWrites) {
    TempDir dir;
    // Two connections to one file, neither of which may answer from a value it remembers: b reads
    // a's write at once, and a's checkpoint does not change what b sees.
    SqliteStore a(dir / "s.db"), b(dir / "s.db");
    ASSERT_TRUE(a.Set("k", "from a"));
    EXPECT_EQ(b.Get("k"), "from a");
    ASSERT_TRUE(b.Set("k", "from b"));
    EXPECT_EQ(a.Get("k"), "from b");
    a.Checkpoint();
    EXPECT_EQ(b.Get("k"), "from b");
}

TEST(PlatformSqliteStore, UnusablePathFailsQuietlyThenRecovers) {
    // Each blocker is something root cannot bypass: a folder where the file should be, or a
    // file where a parent folder should be.
    struct Case {
        const char* name;
        const char* storeAt;
        const char* blocker;
        bool blockerIsFolder;
    };
    const Case cases[] = {
        {"folder at the path", "s.db", "s.db", true},
        {"file as a parent", "parent/s.db", "parent", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        MemoryLog log;
        const fs::path blocker = dir.Path() / c.blocker;
        if (c.blockerIsFolder) {
            // The subfolder makes the blocker a non-empty folder, so clearing it below takes
            // remove_all.
            fs::create_directories(blocker / "inside");
        } else {
            std::ofstream(blocker) << "not a folder";
        }
        SqliteStore store(dir / c.storeAt, &log);
        EXPECT_FALSE(store.IsOpen());
        EXPECT_FALSE(store.Set("k", "v"));
        EXPECT_EQ(store.Get("k"), std::nullopt);
        EXPECT_FALSE(store.Has("k"));
        EXPECT_FALSE(store.Delete("k"));
        store.Checkpoint();
        EXPECT_EQ(log.lines.size(), 1u) << "one line per run of failures, not one per call";

        fs::remove_all(blocker);
        // No reopen call comes first; the write itself has to retry opening the database.
        EXPECT_TRUE(store.Set("k", "v"));
        EXPECT_EQ(store.Get("k"), "v");
        EXPECT_TRUE(log.Contains("working again"));
    }
}

TEST(PlatformSqliteStore, ReadOnlyFolderFailsQuietlyThenRecovers) {
    TempDir dir;
    const fs::path folder = dir.Path() / "locked";
    // Created before the helper runs, so that it is handed over with the rest of dir and the
    // unprivileged user may change its mode.
    fs::create_directory(folder);
    WithFileModesEnforced(dir.Path(), [&] {
        MemoryLog log;
        // Read and execute let the user list and enter the folder but not create a file in it, so
        // the database cannot come into being.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        SqliteStore store((folder / "s.db").string(), &log);
        EXPECT_FALSE(store.Set("k", "v"));
        // failed() is not absent(): a store that cannot be read must not look like one without a
        // save.
        EXPECT_TRUE(store.Read("k").failed());
        EXPECT_EQ(log.lines.size(), 1u);
        fs::permissions(folder, fs::perms::owner_all);
        EXPECT_TRUE(store.Set("k", "v"));
        EXPECT_EQ(store.Get("k"), "v");
    });
}

TEST(PlatformSqliteStore, ReadOnlyDatabaseKeepsOldValueAndRecoversOnceWritable) {
    TempDir dir;
    const std::string path = dir / "s.db";
    WithFileModesEnforced(dir.Path(), [&] {
        MemoryLog log;
        {
            SqliteStore store(path);
            ASSERT_TRUE(store.Set("k", "old"));
        }
        fs::permissions(path, fs::perms::owner_read);
        {
            SqliteStore store(path, &log);
            EXPECT_EQ(store.Get("k"), "old");  // a save that cannot be written can still be loaded
            EXPECT_FALSE(store.Set("k", "new"));
            EXPECT_EQ(store.Get("k"), "old");
            EXPECT_FALSE(store.Set("k", "newer"));
            EXPECT_EQ(log.lines.size(), 1u) << "reads in between must not re-arm the failure line";
            // The player makes the database writable again while the game runs.
            fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
            // The store was opened on a read-only file, so this write has to pick up the new mode
            // by itself.
            EXPECT_TRUE(store.Set("k", "new"));
            EXPECT_EQ(store.Get("k"), "new");
            EXPECT_TRUE(log.Contains("working again"));
        }
        // The same fix made while the game was closed: the next start writes.
        fs::permissions(path, fs::perms::owner_read);
        { SqliteStore(path).Get("k"); }
        // The read-only visit above opened and closed the database, and whatever it left beside
        // the file must not stop the next start from writing.
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
        SqliteStore store(path, &log);
        EXPECT_TRUE(store.Set("k", "newest"));
        EXPECT_EQ(SqliteStore(path).Get("k"), "newest");
    });
}

TEST(PlatformSqliteStore, LockedDatabaseRefusesWritesThenAcceptsThem) {
    TempDir dir;
    MemoryLog log;
    const std::string path = dir / "s.db";
    SqliteStore store(path, &log);
    ASSERT_TRUE(store.Set("k", "committed"));

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, and the update stays uncommitted until
    // COMMIT. The store must be refused as a writer yet still read the committed value.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE kv SET value = 'uncommitted';", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_FALSE(store.Set("k", "mine"));          // gives up after the busy timeout
    EXPECT_EQ(store.Get("k"), "committed");        // readers are not blocked by a writer
    EXPECT_TRUE(log.Contains("locked"));
    ASSERT_EQ(sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    EXPECT_EQ(store.Get("k"), "uncommitted");
    EXPECT_TRUE(store.Set("k", "mine"));
    EXPECT_EQ(store.Get("k"), "mine");
}

namespace {

// A save whose every part depends on its number, so a torn or mixed write cannot parse
// back into a consistent value. Sizes vary so a write can straddle pages differently.
std::string MakeSave(long n) {
    nlohmann::json j;
    j["n"] = n;
    // For n = 8 this is 20000 + 1 * 3000 = 23000 times 'i'; sizes run from 20000 to 38000.
    j["payload"] = std::string(20'000 + static_cast<size_t>(n % 7) * 3'000, static_cast<char>('a' + n % 26));
    return j.dump();
}

// Rebuilds the save from the number it carries and compares the full text, which catches a value
// that parses but mixes two writes.
long CheckSave(const std::string& text) {
    const nlohmann::json j = nlohmann::json::parse(text);  // throws on a torn value
    const long n = j.at("n").get<long>();
    EXPECT_EQ(text, MakeSave(n));
    return n;
}

}  // namespace

TEST(PlatformSqliteStore, KillDuringWritesLeavesLastCommittedSaveWhole) {
    TempDir dir;
    const std::string path = dir / "s.db";
    // Lowest number the coming round may find. Numbers go on rising over the rounds, so an older
    // save cannot pass for a new one.
    long next = 0;
    for (int round = 0; round < 6; ++round) {
        int started[2];
        ASSERT_EQ(pipe(started), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(started[0]);
            // Opened after the fork, since an SQLite connection must not be carried into a child
            // process.
            SqliteStore store(path);
            // The loop has no end, so the child leaves by _exit or by the signal and does not run
            // into the parent's code below.
            for (long n = next;; ++n) {
                if (!store.Set("save", MakeSave(n))) _exit(3);
                // One byte tells the parent that save number next is committed; from then on it
                // must not be lost.
                if (n == next && write(started[1], "x", 1) != 1) _exit(4);
                if (n % 9 == 0) store.Checkpoint();  // also kill mid-checkpoint some of the time
            }
        }
        // The parent drops its copy of the write end, so a child that dies early makes read return
        // 0 instead of blocking.
        close(started[1]);
        char c = 0;
        ASSERT_EQ(read(started[0], &c, 1), 1) << "the writer never committed a first save";
        close(started[0]);
        // 5, 14, 23, 32, 41 and 50 milliseconds, so the kills fall at different moments of the
        // writing.
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + round * 9));
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is gone, so the store below opens the file as the kill left it.
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;

        SqliteStore store(path);
        const auto save = store.Get("save");
        ASSERT_TRUE(save.has_value());
        long n = -1;
        ASSERT_NO_THROW(n = CheckSave(*save));
        EXPECT_GE(n, next) << "the save acknowledged before the kill was lost";
        next = n + 1;
    }
}

TEST(PlatformSqliteStore, DefaultPathFollowsXdgThenHome) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied before the setenv calls, which may invalidate the pointers getenv returned.
    const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";

    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(SqliteStore::DefaultPath(), "/data/xdg/roadside/roadside.db");
    // An empty or relative XDG_DATA_HOME counts as unset, and HOME decides.
    setenv("XDG_DATA_HOME", "", 1);
    EXPECT_EQ(SqliteStore::DefaultPath(), "/home/player/.local/share/roadside/roadside.db");
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(SqliteStore::DefaultPath(), "/home/player/.local/share/roadside/roadside.db");

    // Restored for later tests in the process; a variable that was not set is removed rather than
    // left empty.
    if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1); else unsetenv("XDG_DATA_HOME");
    if (oldHome) setenv("HOME", savedHome.c_str(), 1); else unsetenv("HOME");
}

TEST(PlatformSqliteStore, TheWriteAheadLogStaysSmallAcrossManySaves) {
    // On a nearly full disk a log that grows to megabytes stops every later save.
    TempDir dir;
    const std::string path = dir / "s.db";
    SqliteStore store(path);
    std::uintmax_t largest = 0;
    for (int n = 0; n < 150; ++n) {
        ASSERT_TRUE(store.Set("save", MakeSave(n)));
        std::error_code ec;
        // On an error file_size returns the largest possible value, so a missing log fails the
        // limit below instead of passing.
        largest = std::max(largest, fs::file_size(path + "-wal", ec));
    }
    // The 150 saves add up to over 4 MB against a limit of 256 KiB, so log space must be reused
    // between saves, and the database must reuse the pages of the overwritten value.
    EXPECT_LT(largest, 256u * 1024) << "log bytes at its largest";
    EXPECT_LT(fs::file_size(path), 256u * 1024);
}

TEST(PlatformSqliteStore, ADatabaseMovedReplacedOrDeletedWhileOpenIsReopenedAtItsPath) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> fault;
    };
    // An open file stays usable after its name is removed or given to another file. Unless the
    // store looks at the path again, writes would succeed into a file that a later start cannot
    // find there.
    const Case cases[] = {
        {"deleted", [](const std::string& p) { fs::remove(p); }},
        {"folder deleted", [](const std::string& p) { fs::remove_all(fs::path(p).parent_path()); }},
        {"moved away", [](const std::string& p) { fs::rename(p, p + ".old"); }},
        {"garbage moved over it",
         [](const std::string& p) {
             std::ofstream(p + ".tmp") << "not a database at all, just some text a player saved here";
             fs::rename(p + ".tmp", p);
         }},
        {"saved as a new file by an editor",
         [](const std::string& p) {
             // Same bytes but a different file, so comparing contents would not reveal the change.
             fs::copy_file(p, p + ".tmp");
             fs::rename(p + ".tmp", p);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        MemoryLog log;
        const std::string path = dir / "data/s.db";
        SqliteStore store(path, &log);
        ASSERT_TRUE(store.Set("save", "before"));
        // Moves the value from the log into the main file, so the copy made in the editor case is
        // a complete database.
        store.Checkpoint();
        c.fault(path);
        EXPECT_TRUE(store.Set("save", "after"));
        EXPECT_EQ(SqliteStore(path).Get("save"), "after") << "the save must land at the path";
        EXPECT_TRUE(log.Contains("reopening it there"));
    }
}

TEST(PlatformSqliteStore, AFileThatIsNotADatabaseIsKeptAsideAndTheGameSavesAgain) {
    TempDir dir;
    MemoryLog log;
    const std::string path = dir / "s.db";
    const std::string junk = "some other program wrote this here";
    std::ofstream(path) << junk;
    SqliteStore store(path, &log);
    // Absent, not failed: the junk is out of the way and the caller may start a new save.
    EXPECT_TRUE(store.Read("save").absent());
    EXPECT_TRUE(store.Set("save", "v"));
    std::ifstream kept(path + ".unreadable");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), junk);
    EXPECT_TRUE(log.Contains("not a database"));
}

TEST(PlatformSqliteStore, WhileClosingAWriteWaitsForAPassingLock) {
    TempDir dir;
    const std::string path = dir / "s.db";
    SqliteStore store(path);
    ASSERT_TRUE(store.Set("k", "old"));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(store.Set("k", "playing")) << "while playing a lock is not waited for";
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
    });
    // This wait has to exceed the 50 ms for which the thread above keeps the lock, so that Set
    // succeeds once it is released.
    store.SetBusyWaitMs(SqliteStore::kClosingBusyWaitMs);
    EXPECT_TRUE(store.Set("k", "closing"));
    release.join();
    sqlite3_close(other);
    EXPECT_EQ(store.Get("k"), "closing");
}
