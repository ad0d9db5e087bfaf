/*
 * Runs the save tool's import, export and show verbs in process against a SQLite store in a folder
 * of the test's own, then checks the exit code, the messages and what the store holds. Each call
 * opens the store by path, so state passes from one step to the next only through that file. The
 * codes tell outcomes apart: 0 for done, 1 for nothing to export, 2 for refused input or an
 * unknown verb, 3 for a store that cannot be read. The last test plays a short headless game and
 * looks for its save in the same place.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

#include "app/Headless.h"
#include "app/SaveTool.h"
#include "game/state/SaveHelper.h"
#include "platform/SqliteStore.h"

namespace {

namespace fs = std::filesystem;

struct SaveToolTest : ::testing::Test {
    // The process id and test name keep test processes that run side by side out of each other's
    // folders. GoogleTest sets the current test before it builds the fixture, so the name can be
    // read in this initializer.
    fs::path dir = fs::temp_directory_path() / ("roadside-savetool-" + std::to_string(getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Both Tool and Stored open whatever this names at the time of the call, so a test can point
    // them at another store by assigning it.
    std::string db;
    void SetUp() override {
        fs::create_directories(dir);
        db = (dir / "store.db").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    // Puts "save" in front, so tests pass only the verb and its operands. The out and err strings
    // are overwritten, not appended to, so one string can serve several calls and holds the last
    // run's text alone.
    int Tool(std::vector<std::string> args, std::string* out = nullptr, std::string* err = nullptr) {
        args.insert(args.begin(), "save");
        std::ostringstream o, e;
        int rc = app::RunSaveTool(args, db, o, e);
        if (out) *out = o.str();
        if (err) *err = e.str();
        return rc;
    }
    std::string WriteFile(const std::string& name, const std::string& text) {
        std::string path = (dir / name).string();
        // Binary mode keeps CRLF and UTF-16 bytes as given. The temporary stream closes at the end
        // of this statement, so the file is complete before its path is handed to the tool. A name
        // used twice replaces the earlier file.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Reads through a store object opened for this one call, so it sees what reached the file. A
    // key with no value gives nullopt, which lets tests assert that no backup exists.
    std::optional<std::string> Stored(const std::string& key = "RoadsideSave") {
        platform::SqliteStore store(db);
        return store.Get(key);
    }
};

// Another writer's save: CRLF, no namespaces, fields out of order, one unknown element.
const char* kForeign =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<SaveState>\r\n<totalDiamonds>12</totalDiamonds>\r\n"
    "<totalCoins>1e4</totalCoins>\r\n<futureField>x</futureField>\r\n<stationsUnlocked><int>0</int><int>2</int>"
    "</stationsUnlocked>\r\n<isSoundOn>0</isSoundOn>\r\n</SaveState>\r\n";

}  // namespace

TEST_F(SaveToolTest, ImportStoresTheGamesOwnFormAndExportImportExportIsByteIdentical) {
    ASSERT_EQ(Tool({"import", WriteFile("foreign.xml", kForeign)}), 0);
    std::string first;
    ASSERT_EQ(Tool({"export"}, &first), 0);
    // The expected text comes from the game's own read and write, so this fails if import stores
    // the file's text as it came.
    EXPECT_EQ(first, game::SaveHelper::Serialize(*game::SaveHelper::Deserialize(kForeign)));
    // With position 0, rfind can match only at the start, which makes this a "starts with" check.
    EXPECT_EQ(first.rfind("<?xml version=\"1.0\" encoding=\"utf-16\"?>\n", 0), 0u);

    ASSERT_EQ(Tool({"import", WriteFile("exported.xml", first)}), 0);
    std::string second;
    ASSERT_EQ(Tool({"export"}, &second), 0);
    EXPECT_EQ(first, second);
    // The second import moved the first stored text here. A missing backup would be nullopt, which
    // equals no string.
    EXPECT_EQ(Stored("RoadsideSave.backup"), first) << "the previous save is kept";

    std::string shown;
    ASSERT_EQ(Tool({"show"}, &shown), 0);
    auto j = nlohmann::json::parse(shown);
    // The foreign file spells this as 1e4, and its sound flag as 0.
    EXPECT_EQ(j["coins"], 10000);
    EXPECT_EQ(j["diamonds"], 12);
    EXPECT_EQ(j["settings"]["sound"], false);
}

TEST_F(SaveToolTest, UnreadableImportIsRefusedAndTheStoreIsUntouched) {
    // A good save goes in first so that a bad import has something to damage.
    ASSERT_EQ(Tool({"import", WriteFile("good.xml", kForeign)}), 0);
    auto before = Stored();
    auto backupBefore = Stored("RoadsideSave.backup");
    // Three depths of failure: no XML, XML with another root, and the right root with a number
    // that has letters after it.
    for (const char* bad : {"not xml at all", "<Other/>", "<SaveState><totalCoins>12abc</totalCoins></SaveState>"}) {
        std::string err;
        EXPECT_EQ(Tool({"import", WriteFile("bad.xml", bad)}, nullptr, &err), 2) << bad;
        EXPECT_NE(err.find("nothing imported"), std::string::npos);
    }
    EXPECT_EQ(Tool({"import", (dir / "missing.xml").string()}), 2);
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(Stored("RoadsideSave.backup"), backupBefore);
}

// SetUp makes only the folder, so the tool meets a path where no store was ever written.
TEST_F(SaveToolTest, ExportWithNothingStoredSaysSo) {
    std::string err;
    EXPECT_EQ(Tool({"export"}, nullptr, &err), 1);
    EXPECT_NE(err.find("No saved game"), std::string::npos);
    EXPECT_EQ(Tool({"frobnicate"}), 2);
}

// A damaged store or another writer may leave bytes that are not UTF-8 in a task text.
TEST_F(SaveToolTest, ShowPrintsATaskTextThatIsNotUtf8) {
    {
        // Written straight to the store, because the damaged text has to get there without passing
        // through import. The block ends the store's life before the tool opens the same file.
        platform::SqliteStore store(db);
        ASSERT_TRUE(store.Set("RoadsideSave",
                              "<SaveState><currEvent><EventInfo><eventTask>\xD2</eventTask></EventInfo>"
                              "</currEvent></SaveState>"));
    }
    std::string shown;
    ASSERT_EQ(Tool({"show"}, &shown), 0);
    // 0xD2 opens a two-byte sequence, but '<' follows it, so it decodes to nothing. The expected
    // bytes are U+FFFD, the replacement character.
    EXPECT_EQ(nlohmann::json::parse(shown)["tasks"][0]["task"], "\xEF\xBF\xBD");
}

TEST_F(SaveToolTest, ImportsAUtf16File) {
    const std::u16string doc =
        u"<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n<SaveState><totalCoins>250</totalCoins>"
        u"<currEvent><EventInfo><eventTask>Caf\u00e9</eventTask></EventInfo></currEvent></SaveState>";
    // The little-endian byte order mark, which is why the loop writes the low byte first: U+00E9
    // goes out as E9 00 and must be stored as C3 A9.
    std::string bytes = "\xFF\xFE";
    for (const char16_t u : doc) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    ASSERT_EQ(Tool({"import", WriteFile("utf16.xml", bytes)}), 0);
    const auto stored = Stored();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->rfind("<?xml version=\"1.0\" encoding=\"utf-16\"?>\n<SaveState", 0), 0u)
        << "stored as the game writes it, in UTF-8";
    EXPECT_NE(stored->find("<eventTask>Caf\xC3\xA9</eventTask>"), std::string::npos);
    EXPECT_NE(stored->find("<totalCoins>250</totalCoins>"), std::string::npos);
}

// The game refuses at start-up what it cannot read back from the store; import refuses the
// same, before the store is touched, in one line.
TEST_F(SaveToolTest, ImportRefusesWhatTheNextStartWouldSetAside) {
    ASSERT_EQ(Tool({"import", WriteFile("good.xml", kForeign)}), 0);
    // The second import creates a backup, so the checks at the end compare a real backup too.
    ASSERT_EQ(Tool({"import", WriteFile("good.xml", kForeign)}), 0);
    const auto before = Stored();
    const auto backupBefore = Stored("RoadsideSave.backup");
    std::string records;
    for (int i = 0; i < 50000; ++i) records += "<GasStationDetails/>";
    // The bracket file is small to read but grows when written: 262,100 characters at four bytes
    // each make 1,048,400 bytes before any element around them. /dev/zero has no end, so import
    // has to stop reading at a bound for this test to finish.
    const struct {
        const char* name;
        std::string path;
        const char* errSays;
    } cases[] = {
        {"262,100 '<' in CDATA, each written as &lt;",
         WriteFile("brackets.xml", "<SaveState><currEvent><EventInfo><eventTask><![CDATA[" + std::string(262100, '<') +
                                       "]]></eventTask></EventInfo></currEvent></SaveState>"),
         "limit"},
        {"50,000 empty station records",
         WriteFile("records.xml", "<SaveState><gasStationDetails>" + records + "</gasStationDetails></SaveState>"),
         "limit"},
        {"one byte over the limit",
         WriteFile("big.xml", "<SaveState>" + std::string(game::SaveHelper::kMaxTextBytes, ' ') + "</SaveState>"),
         "larger than"},
        {"endless", "/dev/zero", "larger than"},
    };
    for (const auto& c : cases) {
        std::string out, err;
        EXPECT_EQ(Tool({"import", c.path}, &out, &err), 2) << c.name;
        EXPECT_NE(err.find(c.errSays), std::string::npos) << c.name << ": " << err;
        EXPECT_NE(err.find("nothing imported"), std::string::npos) << c.name << ": " << err;
        // Exactly one newline means the whole refusal is one line.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.name << ": " << err;
        EXPECT_TRUE(out.empty()) << c.name;
    }
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(Stored("RoadsideSave.backup"), backupBefore);
}

TEST_F(SaveToolTest, ImportTellsOfABackupOnlyWhenOneWasKept) {
    std::string out;
    ASSERT_EQ(Tool({"import", WriteFile("first.xml", kForeign)}, &out), 0);
    EXPECT_EQ(out.find("backup"), std::string::npos) << out;
    EXPECT_EQ(Stored("RoadsideSave.backup"), std::nullopt);
    const auto first = Stored();

    // A different document, so the backup check below cannot be met by the new save.
    ASSERT_EQ(Tool({"import", WriteFile("second.xml", "<SaveState><CarsToSpawn>3</CarsToSpawn></SaveState>")}, &out), 0);
    EXPECT_NE(out.find("the previous save is kept as 'RoadsideSave.backup'"), std::string::npos) << out;
    EXPECT_EQ(Stored("RoadsideSave.backup"), first);
}

// A store that does not answer says nothing about what it holds: it is never taken for one
// with no saved game, and nothing is written over what it may hold.
TEST_F(SaveToolTest, AStoreThatCannotBeReadIsSaidSoAndNeverWrittenOver) {
    ASSERT_EQ(Tool({"import", WriteFile("good.xml", kForeign)}), 0);
    const auto before = Stored();
    // Differs from the stored save, so an overwrite would show when the store is compared with its
    // earlier text.
    const std::string good = WriteFile("other.xml", "<SaveState><CarsToSpawn>4</CarsToSpawn></SaveState>");

    sqlite3* locker = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &locker), SQLITE_OK);
    // In exclusive locking mode a connection keeps its file lock after COMMIT, so the tool finds
    // the database locked until this connection closes.
    ASSERT_EQ(sqlite3_exec(locker, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    std::string err;
    EXPECT_EQ(Tool({"import", good}, nullptr, &err), 3);
    EXPECT_NE(err.find("cannot be read"), std::string::npos) << err;
    EXPECT_NE(err.find("nothing imported"), std::string::npos) << err;
    EXPECT_EQ(Tool({"show"}, nullptr, &err), 3);
    EXPECT_NE(err.find(db), std::string::npos) << err;
    // The lock must go before Stored opens the database again.
    sqlite3_close(locker);
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(Stored("RoadsideSave.backup"), std::nullopt);

    // A folder where the database should be: no verb takes it for an empty store.
    db = (dir / "folder.db").string();
    fs::create_directories(dir / "folder.db" / "inside");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"export"}, {"show"}, {"import", good}}) {
        std::string out;
        // Export on an empty store gives 1, so 3 shows that the failure was not read as "nothing
        // saved".
        EXPECT_EQ(Tool(args, &out, &err), 3) << args[0];
        EXPECT_NE(err.find("cannot be read"), std::string::npos) << args[0] << ": " << err;
        EXPECT_EQ(err.find("No saved game"), std::string::npos) << args[0] << ": " << err;
        EXPECT_NE(err.find(db), std::string::npos) << args[0] << ": " << err;
        EXPECT_TRUE(out.empty()) << args[0];
    }
}

TEST_F(SaveToolTest, HeadlessRunPrintsOneJsonSummaryAndLeavesASave) {
    app::Options o;
    o.headless = true;
    o.gameSeconds = 8;
    o.storePath = db;
    std::ostringstream out;
    ASSERT_EQ(app::RunHeadless(o, out), 0);
    // Parsing throws on anything after the first JSON value, so this also checks that nothing else
    // was printed.
    auto j = nlohmann::json::parse(out.str());
    EXPECT_GE(j["gameSeconds"].get<double>(), 8.0);
    // 8 game seconds at 60 frames a second.
    EXPECT_EQ(j["frames"], 480);
    EXPECT_EQ(j["scene"], "Game");
    EXPECT_EQ(j["coins"], 0);
    EXPECT_GE(j["savePoints"].get<int>(), 1);
    EXPECT_TRUE(j["frameMicros"].contains("median"));
    EXPECT_TRUE(j["frameMicros"].contains("p99"));
    EXPECT_TRUE(Stored().has_value());
}
