#include <gtest/gtest.h>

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
    fs::path dir = fs::temp_directory_path() / ("roadside-savetool-" + std::to_string(getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string db;
    void SetUp() override {
        fs::create_directories(dir);
        db = (dir / "store.db").string();
    }
    void TearDown() override { fs::remove_all(dir); }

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
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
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
    EXPECT_EQ(first, game::SaveHelper::Serialize(*game::SaveHelper::Deserialize(kForeign)));
    EXPECT_EQ(first.rfind("<?xml version=\"1.0\" encoding=\"utf-16\"?>\n", 0), 0u);

    ASSERT_EQ(Tool({"import", WriteFile("exported.xml", first)}), 0);
    std::string second;
    ASSERT_EQ(Tool({"export"}, &second), 0);
    EXPECT_EQ(first, second);
    EXPECT_EQ(Stored("RoadsideSave.backup"), first) << "the previous save is kept";

    std::string shown;
    ASSERT_EQ(Tool({"show"}, &shown), 0);
    auto j = nlohmann::json::parse(shown);
    EXPECT_EQ(j["coins"], 10000);
    EXPECT_EQ(j["diamonds"], 12);
    EXPECT_EQ(j["settings"]["sound"], false);
}

TEST_F(SaveToolTest, UnreadableImportIsRefusedAndTheStoreIsUntouched) {
    ASSERT_EQ(Tool({"import", WriteFile("good.xml", kForeign)}), 0);
    auto before = Stored();
    auto backupBefore = Stored("RoadsideSave.backup");
    for (const char* bad : {"not xml at all", "<Other/>", "<SaveState><totalCoins>12abc</totalCoins></SaveState>"}) {
        std::string err;
        EXPECT_EQ(Tool({"import", WriteFile("bad.xml", bad)}, nullptr, &err), 2) << bad;
        EXPECT_NE(err.find("nothing imported"), std::string::npos);
    }
    EXPECT_EQ(Tool({"import", (dir / "missing.xml").string()}), 2);
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(Stored("RoadsideSave.backup"), backupBefore);
}

TEST_F(SaveToolTest, ExportWithNothingStoredSaysSo) {
    std::string err;
    EXPECT_EQ(Tool({"export"}, nullptr, &err), 1);
    EXPECT_NE(err.find("No saved game"), std::string::npos);
    EXPECT_EQ(Tool({"frobnicate"}), 2);
}

// A damaged store or another writer may leave bytes that are not UTF-8 in a task text.
TEST_F(SaveToolTest, ShowPrintsATaskTextThatIsNotUtf8) {
    {
        platform::SqliteStore store(db);
        ASSERT_TRUE(store.Set("RoadsideSave",
                              "<SaveState><currEvent><EventInfo><eventTask>\xD2</eventTask></EventInfo>"
                              "</currEvent></SaveState>"));
    }
    std::string shown;
    ASSERT_EQ(Tool({"show"}, &shown), 0);
    EXPECT_EQ(nlohmann::json::parse(shown)["tasks"][0]["task"], "\xEF\xBF\xBD");
}

TEST_F(SaveToolTest, ImportsAUtf16File) {
    const std::u16string doc =
        u"<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n<SaveState><totalCoins>250</totalCoins>"
        u"<currEvent><EventInfo><eventTask>Caf\u00e9</eventTask></EventInfo></currEvent></SaveState>";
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

TEST_F(SaveToolTest, HeadlessRunPrintsOneJsonSummaryAndLeavesASave) {
    app::Options o;
    o.headless = true;
    o.gameSeconds = 8;
    o.storePath = db;
    std::ostringstream out;
    ASSERT_EQ(app::RunHeadless(o, out), 0);
    auto j = nlohmann::json::parse(out.str());
    EXPECT_GE(j["gameSeconds"].get<double>(), 8.0);
    EXPECT_EQ(j["frames"], 480);
    EXPECT_EQ(j["scene"], "Game");
    EXPECT_EQ(j["coins"], 0);
    EXPECT_GE(j["savePoints"].get<int>(), 1);
    EXPECT_TRUE(j["frameMicros"].contains("median"));
    EXPECT_TRUE(j["frameMicros"].contains("p99"));
    EXPECT_TRUE(Stored().has_value());
}
