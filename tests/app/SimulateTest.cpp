// The designers' simulator end to end through the binary: a few game minutes on two seeds,
// the report folder it writes, and that a second run replays the first exactly. Then the
// kinds of player, through the headless summary.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, so a missing report shows up as a failed
// check in the caller.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Owns a fresh folder and removes it with its contents at the end of the scope. mkdtemp rewrites
// the X's in place, hence the mutable string.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string t = (fs::temp_directory_path() / "roadside-sim-XXXXXX").string();
        if (mkdtemp(t.data())) path = t;
    }
    ~TempDir() { fs::remove_all(path); }
};

// Returns the wait status from pclose, not a bare exit code: 0 means the program ended normally
// with 0, and -1 can mean that it was not started. The arguments go through the shell, so callers
// quote their paths.
int Run(const std::string& args, std::string* out = nullptr) {
    std::string cmd = std::string("'") + ROADSIDE_BINARY + "' " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n;
    // The pipe is drained even when the caller wants no output, or a program that prints a lot
    // could block on a full pipe.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) {
        if (out) out->append(buf, n);
    }
    return pclose(p);
}

// 150 seconds end halfway through a minute, which shows that only whole minutes get a row. The two
// seeds are 1 and 2.
int Simulate(const fs::path& out) {
    return Run("simulate --game-seconds 150 --seeds 2 --out '" + out.string() + "'");
}

// The summary without the fields that time the run on the wall clock.
nlohmann::json WithoutWallClock(nlohmann::json list) {
    for (auto& s : list) {
        // The list was taken by value, so the caller's copy keeps these fields.
        s.erase("wallSeconds");
        s.erase("frameMicros");
    }
    return list;
}

TEST(Simulate, WritesTheReportFolderAndReplaysASeedExactly) {
    TempDir a, b;
    ASSERT_EQ(Simulate(a.path), 0);

    for (int seed : {1, 2}) {
        std::ifstream csv(a.path / ("timeline-" + std::to_string(seed) + ".csv"));
        std::string header, line;
        ASSERT_TRUE(std::getline(csv, header)) << "seed " << seed;
        EXPECT_EQ(header,
                  "minute,coins,income,earned,coinsSpent,carsServed,stars,diamonds,stations,levels,listEntries,"
                  "coinSteps,looks,items,savePoints");
        int rows = 0;
        while (std::getline(csv, line)) {
            ++rows;
            // The comma is part of the match, so row 1 does not accept a line that starts with 10.
            EXPECT_EQ(line.rfind(std::to_string(rows) + ",", 0), 0u) << "one row a game minute: " << line;
            EXPECT_EQ(std::count(line.begin(), line.end(), ','), std::count(header.begin(), header.end(), ','));
        }
        EXPECT_EQ(rows, 2) << "150 game seconds are two whole minutes";
    }

    // With exceptions off, a missing or broken file gives a discarded value, which fails the array
    // check below instead of throwing.
    nlohmann::json list = nlohmann::json::parse(Slurp(a.path / "summary.json"), nullptr, false);
    ASSERT_TRUE(list.is_array());
    ASSERT_EQ(list.size(), 2u);
    for (const auto& s : list) {
        for (const char* key : {"seed", "gameSeconds", "coins", "diamonds", "stars", "carsServed", "purchases",
                                "coinsSpent", "firstStarAt", "stationsBoughtAt", "longestWaitSeconds", "boosts",
                                "offline", "tasks", "vanity", "quizzes", "starsAt", "lastPurchaseAt", "player"}) {
            EXPECT_TRUE(s.contains(key)) << key;
        }
        EXPECT_FALSE(s.contains("timeline")) << "the timelines are the CSV files";
        EXPECT_GE(s["gameSeconds"].get<double>(), 150);
    }
    EXPECT_EQ(list[0]["seed"], 1);
    EXPECT_EQ(list[1]["seed"], 2);

    const std::string md = Slurp(a.path / "summary.md");
    for (const char* row : {"| first star |", "| Car Wash bought |", "| last purchase |",
                            "| longest wait with nothing affordable (first 2 h) |"}) {
        EXPECT_NE(md.find(row), std::string::npos) << row;
    }
    for (const char* png : {"coins.png", "purchases.png", "stations.png", "waits.png"}) {
        const std::string bytes = Slurp(a.path / png);
        EXPECT_GT(bytes.size(), 1000u) << png;
        // The eight-byte PNG signature.
        EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << png;
    }

    ASSERT_EQ(Simulate(b.path), 0);
    for (const char* csv : {"timeline-1.csv", "timeline-2.csv"}) {
        // Two missing files would compare equal as empty strings, but a header was already read
        // from both of the first run's timelines.
        EXPECT_EQ(Slurp(a.path / csv), Slurp(b.path / csv)) << csv;
    }
    EXPECT_EQ(WithoutWallClock(nlohmann::json::parse(Slurp(a.path / "summary.json"))),
              WithoutWallClock(nlohmann::json::parse(Slurp(b.path / "summary.json"))));
}

// Plays one run on a new store, so no earlier save can affect it, and from the same clock start
// each time. The exit status is not looked at: a run that prints no valid JSON gives a discarded
// value, which callers catch with is_object.
nlohmann::json Headless(const std::string& args) {
    TempDir store;
    std::string out;
    Run("--headless --autoplay --clock-start 1767603600 --store '" + (store.path / "s.db").string() + "' " + args, &out);
    return nlohmann::json::parse(out, nullptr, false);
}

TEST(Simulate, EachKindOfPlayerPlaysOnlyWhenItIsThere) {
    // Casual: looks in for 30 s every 5 minutes; everything it buys, it buys then.
    nlohmann::json casual = Headless("--player casual --game-seconds 600");
    ASSERT_TRUE(casual.is_object());
    // Without a purchase the loop below would check nothing.
    ASSERT_FALSE(casual["purchases"].empty());
    for (const auto& p : casual["purchases"]) {
        // The remainder is the time since the last visit began, with one second of slack: a
        // purchase at 312 s gives 12 and passes, one at 340 s gives 40 and fails.
        EXPECT_LT(std::fmod(p["t"].get<double>(), 300), 31) << p.dump();
    }
    // Idle: two 3-minute sessions half a day apart. Six minutes are played, the timeline
    // covers the whole clock, and the second session collects the earnings of the time away.
    nlohmann::json idle = Headless("--player idle --game-seconds 43380");
    ASSERT_TRUE(idle.is_object());
    EXPECT_EQ(idle["sessions"], 2);
    // Two sessions of 180 s are played, while the clock runs 43,200 + 180 = 43,380 s. At one entry
    // a minute that makes 723 in the timeline.
    EXPECT_NEAR(idle["gameSeconds"].get<double>(), 360, 1);
    EXPECT_NEAR(idle["clockSeconds"].get<double>(), 43380, 1);
    EXPECT_EQ(idle["timeline"].size(), 723u);
    EXPECT_GT(idle["offline"]["awaySeconds"].get<double>(), 0);
    EXPECT_GT(idle["offline"]["collected"].get<double>(), 0);
    for (const auto& p : idle["purchases"]) {
        EXPECT_LT(std::fmod(p["t"].get<double>(), 43200), 181) << p.dump();
    }
}

}  // namespace
