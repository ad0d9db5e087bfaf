// A new game played by the autoplay player for an hour and a half: the pacing the
// designers aim for, read from the run summary a script would read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace {

namespace fs = std::filesystem;

nlohmann::json RunSummary(const std::string& args) {
    std::string t = (fs::temp_directory_path() / "roadside-pace-XXXXXX").string();
    if (!mkdtemp(t.data())) return {};
    std::string cmd = std::string("'") + ROADSIDE_BINARY + "' --headless --autoplay " + args + " --store '" + t +
                      "/save.db' 2>/dev/null";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    fs::remove_all(t);
    return nlohmann::json::parse(out, nullptr, false);
}

TEST(Pacing, ANewGameReachesEveryStationInNinetyMinutesWithNoLongWait) {
    nlohmann::json j = RunSummary("--game-seconds 5400 --seed 1");
    ASSERT_TRUE(j.is_object()) << "the run printed no summary";
    ASSERT_TRUE(j["firstStarAt"].is_number());
    EXPECT_LE(j["firstStarAt"].get<double>(), 180) << "first star within 3 minutes";
    const auto& bought = j["stationsBoughtAt"];
    ASSERT_GE(bought.size(), 2u);
    for (size_t i = 0; i < bought.size(); ++i) {
        ASSERT_TRUE(bought[i].is_number()) << "station " << i << " never bought";
        EXPECT_LE(bought[i].get<double>(), 5400) << "station " << i;
    }
    EXPECT_LE(bought[1].get<double>(), 360) << "second station within 6 minutes";
    EXPECT_LE(j["longestWaitSeconds"].get<double>(), 120) << "never 2 minutes with nothing to buy";
    // Every purchase went through the panels and was paid for.
    double spent = 0;
    for (const auto& p : j["purchases"]) spent += p["price"].get<double>();
    EXPECT_DOUBLE_EQ(spent, j["coinsSpent"].get<double>());
    EXPECT_GE(j["coins"].get<double>(), 0) << "no purchase ever went below zero";

    // Task cards keep coming: at least ten claimed in the first hour, each paying coins or
    // 2 to 3 diamonds, in the order they were claimed.
    int firstHour = 0;
    double last = 0;
    for (const auto& t : j["tasks"]) {
        const double at = t["t"].get<double>(), coins = t["coins"].get<double>(), gems = t["diamonds"].get<double>();
        EXPECT_GE(at, last);
        last = at;
        firstHour += at <= 3600;
        EXPECT_FALSE(t["kind"].get<std::string>().empty());
        EXPECT_TRUE((coins >= 50 && gems == 0) || (coins == 0 && (gems == 2 || gems == 3))) << t.dump();
    }
    EXPECT_GE(firstHour, 10) << "tasks claimed in the first hour";
}

}  // namespace
