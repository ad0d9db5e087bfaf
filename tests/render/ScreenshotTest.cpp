// The built game in its window front end with no display: it must really draw.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/state/SaveHelper.h"
#include "platform/SystemClock.h"
#include "platform/WallClock.h"

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace {

namespace fs = std::filesystem;

struct Image {
    int w = 0, h = 0;
    std::vector<unsigned char> px;  // RGB, top row first
    float Luma(int x, int y) const {
        const unsigned char* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3];
        return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
    }
    // Pixels in a box whose colour passes `is(r, g, b)`.
    template <class F>
    int Count(int x0, int y0, int x1, int y1, F&& is) const {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const unsigned char* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3];
                if (is(p[0], p[1], p[2])) ++n;
            }
        }
        return n;
    }
    const unsigned char* At(int x, int y) const {
        return &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3];
    }
    // The longest band of rows that are mostly plain lawn, as a share of the height. The
    // lawn is the commonest green of the picture; a row is lawn when over half its pixels
    // lie within a few levels of it.
    // The commonest green of the picture, each channel to within 4 levels: the lawn.
    std::array<int, 3> Lawn() const {
        std::vector<int> counts(32 * 32 * 32);
        for (int y = 0; y < h; y += 2) {
            for (int x = 0; x < w; x += 2) {
                const unsigned char* p = At(x, y);
                if (p[1] > p[0] + 20 && p[1] > p[2] + 40) ++counts[(p[0] >> 3) * 1024u + (p[1] >> 3) * 32u + (p[2] >> 3)];
            }
        }
        size_t mode = static_cast<size_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
        return {static_cast<int>(mode / 1024) * 8 + 4, static_cast<int>(mode / 32 % 32) * 8 + 4, static_cast<int>(mode % 32) * 8 + 4};
    }
    double LawnBand() const {
        const std::array<int, 3> lawn = Lawn();
        int run = 0, longest = 0;
        for (int y = 0; y < h; ++y) {
            int n = 0;
            for (int x = 0; x < w; ++x) {
                const unsigned char* p = At(x, y);
                if (std::abs(p[0] - lawn[0]) <= 12 && std::abs(p[1] - lawn[1]) <= 12 && std::abs(p[2] - lawn[2]) <= 12) ++n;
            }
            run = 2 * n > w ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        return static_cast<double>(longest) / h;
    }
    // Distinct colours in a box, each channel cut to 32 levels.
    size_t Colours(int x0, int y0, int x1, int y1) const {
        std::vector<bool> seen(32 * 32 * 32);
        size_t n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const unsigned char* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3];
                size_t key = (p[0] >> 3) * 1024u + (p[1] >> 3) * 32u + (p[2] >> 3);
                if (!seen[key]) {
                    seen[key] = true;
                    ++n;
                }
            }
        }
        return n;
    }
};

struct Shot {
    int exitCode = -1;
    std::string log;
    Image image;
    bool frontEndMissing() const { return log.find("built without the window front end") != std::string::npos; }
};

class ScreenshotRun : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        std::string t = (fs::temp_directory_path() / "roadside-shot-XXXXXX").string();
        ASSERT_NE(mkdtemp(t.data()), nullptr);
        dir = t;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Stores a saved game as a player restoring a backup would; a player who has read the
    // tutorial, unless told otherwise.
    void Import(game::SaveState save, bool tutorialRead = true) {
        if (tutorialRead) save.isGameStarted = true;
        fs::path xml = dir / "backup.xml";
        std::ofstream(xml) << game::SaveHelper::Serialize(save);
        std::string import = std::string("'") + ROADSIDE_BINARY + "' save import '" + xml.string() + "' --store '" +
                             (dir / "save.db").string() + "' > /dev/null 2>&1";
        ASSERT_EQ(std::system(import.c_str()), 0);
    }

    Shot Run(int frames, const std::string& extra = "", const std::string& env = "") {
        Shot s;
        fs::path png = dir / "shot.png", log = dir / "log.txt";
        std::ostringstream cmd;
        // No display and no sound card: the offscreen video driver and the null audio output.
        cmd << env << " SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null '" << ROADSIDE_BINARY << "' --screenshot '" << png.string()
            << "' --frames " << frames << " --store '" << (dir / "save.db").string() << "' " << extra << " > '" << log.string()
            << "' 2>&1";
        int status = std::system(cmd.str().c_str());
        s.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(log);
        s.log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        int channels = 0;
        if (unsigned char* data = stbi_load(png.string().c_str(), &s.image.w, &s.image.h, &channels, 3)) {
            s.image.px.assign(data, data + static_cast<size_t>(s.image.w) * static_cast<size_t>(s.image.h) * 3);
            stbi_image_free(data);
        }
        return s;
    }
};

}  // namespace

// 400 fixed frames of 1/60 s pass the start-up (kit ready after 0.5 s, scene 3 s later).
// A new game's station with one pump, as a returning player sees it.
game::SaveState NewGame() {
    game::SaveState save;
    save.stationsUnlocked = {0};
    return save;
}

TEST_F(ScreenshotRun, GameSceneIsDrawnWithReadableHud) {
    Import(NewGame());
    Shot s = Run(400);
    if (s.frontEndMissing()) GTEST_SKIP() << "built without the window front end";
    ASSERT_EQ(s.exitCode, 0) << s.log;
    ASSERT_EQ(s.image.w, 540);
    ASSERT_EQ(s.image.h, 960);
    const Image& im = s.image;

    // The world: many colours below the top bar, not one cleared background.
    EXPECT_GT(im.Colours(0, 120, im.w, im.h), 40u);

    // The top bar: light counter text on a dark bar. Across the coin counter's box there
    // must be both, far apart in brightness.
    float lo = 255, hi = 0;
    for (int y = 20; y < 70; ++y) {
        for (int x = 80; x < 230; ++x) {
            lo = std::min(lo, im.Luma(x, y));
            hi = std::max(hi, im.Luma(x, y));
        }
    }
    EXPECT_LT(lo, 90.0f);
    EXPECT_GT(hi, 200.0f);
}

TEST_F(ScreenshotRun, LoadingScreenShowsItsTitle) {
    Shot s = Run(20);
    if (s.frontEndMissing()) GTEST_SKIP() << "built without the window front end";
    ASSERT_EQ(s.exitCode, 0) << s.log;
    const Image& im = s.image;
    ASSERT_GT(im.w, 0);
    // The title is drawn in the accent colour (warm yellow) over the dark background.
    int accent = 0;
    for (int y = im.h / 4; y < im.h / 2; ++y) {
        for (int x = 0; x < im.w; ++x) {
            const unsigned char* p = &im.px[(static_cast<size_t>(y) * static_cast<size_t>(im.w) + static_cast<size_t>(x)) * 3];
            if (p[0] > 200 && p[1] > 140 && p[1] < 220 && p[2] < 100) ++accent;
        }
    }
    EXPECT_GT(accent, 2000) << "title letters in the accent colour";
}

// A progressed game, imported as a player would restore a backup, with the first
// station's upgrade panel opened by a tap: the panel shows its stars, price and button.
TEST_F(ScreenshotRun, UpgradePanelOfAProgressedGame) {
    game::SaveState save;
    save.totalCoins = 123456;
    save.totalDiamonds = 3;
    save.starCount = 2;
    save.stationsUnlocked = {0, 1};
    save.gasStationDetails = {{false, 14, 2, 2, 1.5f, 900, 2500}, {false, 3, 3, 0, 5.0f, 60, 300}};
    Import(save);

    Shot s = Run(400, "--open-panel 0");
    if (s.frontEndMissing()) GTEST_SKIP() << "built without the window front end";
    ASSERT_EQ(s.exitCode, 0) << s.log;
    const Image& im = s.image;
    ASSERT_EQ(im.h, 960);
    // The sheet fills the bottom of the screen in its dark panel colour...
    int panel = 0, gold = 0;
    for (int y = im.h - 360; y < im.h - 20; ++y) {
        for (int x = 20; x < im.w - 20; ++x) {
            const unsigned char* p = &im.px[(static_cast<size_t>(y) * static_cast<size_t>(im.w) + static_cast<size_t>(x)) * 3];
            if (p[0] < 40 && p[1] < 45 && p[2] > 35 && p[2] < 70) ++panel;
            if (p[0] > 220 && p[1] > 170 && p[1] < 230 && p[2] < 110) ++gold;  // earned stars, the step bar, the level
        }
    }
    EXPECT_GT(panel, 60000) << "the upgrade panel is open";
    EXPECT_GT(gold, 3000) << "two earned stars and a step two-thirds full";
}

// Back two hours after leaving, with a double-coins boost bought before leaving still
// running: the time-away panel offers its coins, and the boost badge counts down.
TEST_F(ScreenshotRun, TimeAwayPanelAndARunningBoost) {
    const int64_t now = platform::SystemClock().NowTicks();
    game::SaveState save;
    save.totalCoins = 6000;
    save.totalDiamonds = 25;
    save.stationsUnlocked = {0};
    save.playTime = 600;
    save.lastGameIncome = 30000;
    save.offlineRewardCurrTime = now - 2 * 3600 * platform::kTicksPerSecond;
    save.doubleCoinsStartTicks = now - 40 * platform::kTicksPerSecond;
    save.doubleCoinsEndTicks = save.doubleCoinsStartTicks + 180 * platform::kTicksPerSecond;
    save.doubleCoinsTotalTicks = 180 * platform::kTicksPerSecond;
    save.timer = 180;
    Import(save);

    // The panel shows a second after the scene opens, its button a second later.
    Shot s = Run(460);
    if (s.frontEndMissing()) GTEST_SKIP() << "built without the window front end";
    ASSERT_EQ(s.exitCode, 0) << s.log;
    const Image& im = s.image;
    ASSERT_EQ(im.w, 540);
    const auto green = [](int r, int g, int b) { return g > 170 && r < 120 && b < 140; };
    // The panel dims what is behind it: the badge is told by its hue, the countdown's
    // digits by their contrast with its dark box.
    const auto gold = [](int r, int g, int b) { return r > 80 && g > 60 && b * 3 < r && g < r; };
    const auto digit = [](int r, int g, int b) { return r + g + b > 270; };
    EXPECT_GT(im.Count(100, 560, 440, 760, green), 12000) << "the COLLECT button of the time-away panel";
    EXPECT_GT(im.Count(440, 90, 540, 175, gold), 1500) << "the x2 badge";
    EXPECT_GT(im.Count(425, 182, 515, 205, digit), 60) << "the boost's countdown";
}

// Both task cards with their text, progress and fill; the first one done, its claim button
// showing the reward.
TEST_F(ScreenshotRun, TaskCardsOneDoneWithItsClaimButton) {
    game::SaveState save;
    save.totalCoins = 800;
    save.stationsUnlocked = {0};
    save.lastMaxIndex = 1;
    save.currEventIndex = {0, 1};
    save.currEvent = {{"Serve 5 cars at the petrol pump", 5, 5, game::EventType_::CAR, game::EventType_::PETROL},
                      {"Earn 300 coins from cars", 120, 300, game::EventType_::COIN, game::EventType_::NONE}};
    Import(save);

    Shot s = Run(400);
    if (s.frontEndMissing()) GTEST_SKIP() << "built without the window front end";
    ASSERT_EQ(s.exitCode, 0) << s.log;
    const Image& im = s.image;
    ASSERT_EQ(im.w, 540);
    ASSERT_EQ(im.h, 960);
    const auto green = [](int r, int g, int b) { return g > 170 && r < 120 && b < 140; };
    const auto light = [](int r, int g, int b) { return r + g + b > 600; };
    const auto panel = [](int r, int g, int b) { return r < 40 && g < 45 && b > 35 && b < 70; };
    // Left card: done, the green claim button over its lower half.
    EXPECT_GT(im.Count(25, 880, 255, 930, green), 6000) << "the claim button";
    // Right card: 120 of 300, so about two fifths of its bar filled, the rest empty.
    EXPECT_GT(im.Count(290, 895, 380, 920, green), 1200) << "the filled part of the bar";
    EXPECT_EQ(im.Count(420, 895, 500, 920, green), 0) << "the part still to go";
    // Both cards: dark panels with light text on them.
    EXPECT_GT(im.Count(25, 800, 255, 870, panel), 3000);
    EXPECT_GT(im.Count(285, 800, 515, 870, panel), 3000);
    EXPECT_GT(im.Count(25, 800, 255, 870, light), 300) << "the first card's task text";
    EXPECT_GT(im.Count(285, 800, 515, 870, light), 300) << "the second card's task text";
    EXPECT_GT(im.Count(330, 895, 460, 925, light), 100) << "the second card's progress text";
}

// What the shop sells stands in the scene: a new game and a game with the petrol pump, the
// price sign and the station shop restyled and benches and lamps bought differ where those
// stand, and only a little elsewhere.
TEST_F(ScreenshotRun, BoughtLooksAndItemsChangeTheSceneWhereTheyStand) {
    Import(NewGame());
    Shot fresh = Run(400);
    if (fresh.frontEndMissing()) GTEST_SKIP() << "built without the window front end";
    ASSERT_EQ(fresh.exitCode, 0) << fresh.log;

    game::SaveState save;
    save.stationsUnlocked = {0};
    save.stationVanityDeatils.resize(5);
    save.stationVanityDeatils[0] = {0, 3, 100, 9, 15};  // the pump's third look
    save.envVanityDeatils = {{0, 2, 100, 6, 10}, {0, 0, 100, 5, 0}, {0, 3, 100, 9, 15}};  // sign and shop
    save.buyItemIndex = {1, 2};  // the benches and the lamps
    Import(save);
    Shot dressed = Run(400);
    ASSERT_EQ(dressed.exitCode, 0) << dressed.log;
    ASSERT_EQ(dressed.image.w, fresh.image.w);
    ASSERT_EQ(dressed.image.h, fresh.image.h);

    // Mean difference of the two pictures over a box, 0 to 255.
    auto differs = [&](int x0, int y0, int x1, int y1) {
        double sum = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) sum += std::fabs(fresh.image.Luma(x, y) - dressed.image.Luma(x, y));
        }
        return sum / ((x1 - x0) * (y1 - y0));
    };
    // The canopy's roof is tinted glass, so its frame, tint and columns carry the look.
    EXPECT_GT(differs(290, 405, 460, 465), 8) << "the pump's canopy";
    EXPECT_GT(differs(190, 440, 280, 525), 20) << "the station shop";
    EXPECT_GT(differs(70, 585, 190, 680), 10) << "the price sign";
    EXPECT_GT(differs(190, 630, 380, 665), 10) << "the benches";
    EXPECT_GT(differs(120, 300, 170, 380), 5) << "a lamp";
    EXPECT_LT(differs(300, 180, 440, 300), 5) << "the car wash lot is as it was";
}

// The press conference mid-interview: accepted as it came (within two minutes of play after
// the first star), the room behind a question and its three answers.
TEST_F(ScreenshotRun, ThePressConferenceAsksItsQuestions) {
    game::SaveState save;
    save.starCount = 1;
    save.stationsUnlocked = {0};
    Import(save);
    Shot s = Run(470, "--frame-step 0.3 --open-conference");
    if (s.frontEndMissing()) GTEST_SKIP() << "built without the window front end";
    ASSERT_EQ(s.exitCode, 0) << s.log;
    const Image& im = s.image;
    ASSERT_EQ(im.w, 540);
    const auto blue = [](int r, int g, int b) { return b > 200 && r < 100 && g > 110 && g < 170; };
    const auto accent = [](int r, int g, int b) { return r > 220 && g > 170 && b < 110; };
    EXPECT_GT(im.Count(45, 675, 495, 925, blue), 40000) << "three answer buttons";
    EXPECT_GT(im.Count(60, 575, 480, 620, accent), 800) << "the question";
}

// The first launch opens the tutorial: a page with its picture, the presenter and the text
// typed out in a bubble, over the dimmed station.
TEST_F(ScreenshotRun, TheFirstLaunchOpensTheTutorial) {
    Shot s = Run(500);
    if (s.frontEndMissing()) GTEST_SKIP() << "built without the window front end";
    ASSERT_EQ(s.exitCode, 0) << s.log;
    const Image& im = s.image;
    const auto light = [](int r, int g, int b) { return r + g + b > 660; };
    const auto green = [](int r, int g, int b) { return g > 170 && r < 120 && b < 140; };
    EXPECT_GT(im.Count(0, 0, im.w, im.h, light), 3000) << "the page's text and bubble";
    EXPECT_GT(im.Count(0, im.h / 2, im.w, im.h, green), 3000) << "the NEXT button";
}

// The settings panel opened from its HUD button: three switches and the tutorial button.
TEST_F(ScreenshotRun, TheSettingsPanelShowsItsSwitches) {
    Import(NewGame());
    Shot s = Run(420, "--open-settings");
    if (s.frontEndMissing()) GTEST_SKIP() << "built without the window front end";
    ASSERT_EQ(s.exitCode, 0) << s.log;
    const Image& im = s.image;
    const auto green = [](int r, int g, int b) { return g > 170 && r < 120 && b < 140; };
    const auto panel = [](int r, int g, int b) { return r < 40 && g < 45 && b > 35 && b < 70; };
    EXPECT_GT(im.Count(0, 0, im.w, im.h, panel), 60000) << "the panel";
    EXPECT_GT(im.Count(0, 0, im.w, im.h, green), 1500) << "switches that are on";
}

// The site as a player sees it on a phone: at the start, and with the view dragged to
// each corner of its bounds, on the shortest and the tallest portrait screens. Wherever
// the camera goes, there is something to look at, not a field of plain lawn.
struct View {
    const char* name;
    const char* size;
    const char* drag;  // empty: the start view
    friend void PrintTo(const View& v, std::ostream* os) { *os << v.name; }
};

class SiteViews : public ScreenshotRun, public ::testing::WithParamInterface<View> {};

TEST_P(SiteViews, NoBandOfPlainLawnOverAThirdOfTheScreen) {
    const View& v = GetParam();
    Import(NewGame());
    std::string extra = std::string("--size ") + v.size;
    if (*v.drag) extra += std::string(" --drag ") + v.drag;
    Shot s = Run(400, extra);
    if (s.frontEndMissing()) GTEST_SKIP() << "built without the window front end";
    ASSERT_EQ(s.exitCode, 0) << s.log;
    EXPECT_LT(s.image.LawnBand(), 1.0 / 3.0);
    EXPECT_GT(s.image.Colours(0, s.image.h / 10, s.image.w, s.image.h), 40u);
}

INSTANTIATE_TEST_SUITE_P(Screens, SiteViews,
                         ::testing::Values(View{"Start540", "540x960", ""}, View{"Start1080", "1080x1920", ""},
                                           View{"NorthEast", "540x960", "-4000,4000"}, View{"SouthWest", "540x960", "4000,-4000"},
                                           View{"NorthEastTall", "540x1260", "-4000,4000"},
                                           View{"SouthWestTall", "540x1260", "4000,-4000"}),
                         [](const ::testing::TestParamInfo<View>& i) { return i.param.name; });

// A car being served stays in view under the pump's roof: with every car painted one
// colour that nothing else in the scene has, that colour shows on the station's forecourt
// while the service ring fills.
TEST_F(ScreenshotRun, ACarAtABusyPumpIsInView) {
    fs::path content = dir / "content";
    fs::copy(ROADSIDE_CONTENT_DIR, content, fs::copy_options::recursive);
    std::ifstream in(content / "cars.json");
    nlohmann::json cars = nlohmann::json::parse(in);
    in.close();
    cars["paints"] = nlohmann::json::array({nlohmann::json::array({1.0, 0.0, 1.0, 1.0})});
    std::ofstream(content / "cars.json") << cars.dump();

    Import(NewGame());
    Shot s = Run(400, "--wait-for-car", "ROADSIDE_CONTENT='" + content.string() + "'");
    if (s.frontEndMissing()) GTEST_SKIP() << "built without the window front end";
    ASSERT_EQ(s.exitCode, 0) << s.log;
    auto magenta = [](int r, int g, int b) { return r > 110 && b > 110 && g * 2 < std::min(r, b); };
    // The first station's forecourt in the start view, east of the main road.
    EXPECT_GT(s.image.Count(250, 380, 500, 600, magenta), 300);
}


// Low lights per vertex and casts its shadows onto the ground only, yet the station looks as
// at high: the same lawn, as much of it in shadow, shadows as dark (each darkened once where
// casters overlap), and little difference anywhere.
TEST_F(ScreenshotRun, LowLooksLikeHigh) {
    Shot shots[2];
    const char* levels[2] = {"low", "high"};
    for (int i = 0; i < 2; ++i) {
        Import(NewGame());
        shots[i] = Run(400, std::string("--quality ") + levels[i]);
        if (shots[i].frontEndMissing()) GTEST_SKIP() << "built without the window front end";
        ASSERT_EQ(shots[i].exitCode, 0) << shots[i].log;
    }
    const Image& low = shots[0].image;
    const Image& high = shots[1].image;
    ASSERT_EQ(low.w, high.w);
    ASSERT_EQ(low.h, high.h);

    const std::array<int, 3> lawn = high.Lawn();
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(low.Lawn()[c], lawn[c], 8) << "channel " << c;

    // Lawn in shadow: the high picture's shade of it, counted in both.
    int shade[3], lawnR = lawn[0], lawnG = lawn[1], lawnB = lawn[2];
    const auto lit = [&](int r, int g, int b) { return std::abs(r - lawnR) < 10 && std::abs(g - lawnG) < 10 && std::abs(b - lawnB) < 10; };
    {
        // The commonest colour darker than the lawn by a third or more but of its hue.
        std::vector<int> counts(32 * 32 * 32);
        for (int y = 0; y < high.h; ++y) {
            for (int x = 0; x < high.w; ++x) {
                const unsigned char* p = high.At(x, y);
                if (p[1] * 3 < lawnG * 2 && p[1] * 2 > lawnG && p[1] > p[0] + 20 && p[1] > p[2] + 30) ++counts[(p[0] >> 3) * 1024u + (p[1] >> 3) * 32u + (p[2] >> 3)];
            }
        }
        size_t mode = static_cast<size_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
        shade[0] = static_cast<int>(mode / 1024) * 8 + 4, shade[1] = static_cast<int>(mode / 32 % 32) * 8 + 4, shade[2] = static_cast<int>(mode % 32) * 8 + 4;
    }
    const auto shadowed = [&](int r, int g, int b) {
        return std::abs(r - shade[0]) < 10 && std::abs(g - shade[1]) < 10 && std::abs(b - shade[2]) < 10;
    };
    const int highShadow = high.Count(0, 0, high.w, high.h, shadowed), lowShadow = low.Count(0, 0, low.w, low.h, shadowed);
    ASSERT_GT(highShadow, 2000) << "shadows on the lawn at high";
    EXPECT_GT(lowShadow, highShadow * 7 / 10);
    EXPECT_LT(lowShadow, highShadow * 13 / 10);
    EXPECT_GT(low.Count(0, 0, low.w, low.h, lit), high.Count(0, 0, high.w, high.h, lit) * 8 / 10);

    double sum = 0;
    for (int y = low.h / 8; y < low.h * 8 / 10; ++y) {
        for (int x = 0; x < low.w; ++x) sum += std::fabs(low.Luma(x, y) - high.Luma(x, y));
    }
    EXPECT_LT(sum / (low.w * (low.h * 8 / 10 - low.h / 8)), 4.0) << "mean difference in brightness, 0 to 255";
}
