/*
 * Covers the settings switches, the looping sounds, the tutorial and its typewriter text. A test
 * runs with a temporary copy of the content in which the tutorial opens at the first launch;
 * OpenGame then starts a new player and OpenReturning one who has read it. Taps go through the
 * panels, and their results are compared in the game's memory, in the stored record and in the
 * play and pulse counters. Those counters accumulate, so tests note a value before a tap and
 * compare the difference.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "game/ProgressionFixture.h"
#include "game/scene/Content.h"
#include "game/state/SaveHelper.h"
#include "game/ui/SettingsGUI.h"
#include "game/ui/Soundscape.h"
#include "game/ui/TextWriterEffect.h"

namespace {

using game::SaveState;
using game::SettingsGUI;

namespace fs = std::filesystem;

// The game's content with the tutorial opening by itself at the first launch, whatever the
// shipped settings say.
struct TutorialAtFirstLaunch {
    fs::path dir;
    TutorialAtFirstLaunch() {
        // mkdtemp needs the six X at the end and replaces them in the buffer itself, so the path
        // is held in a string that can be written to and is copied to dir afterwards.
        std::string t = (fs::temp_directory_path() / "roadside-content-XXXXXX").string();
        if (!mkdtemp(t.data())) ADD_FAILURE() << "no temporary folder";
        dir = t;
        const fs::path from = game::ContentDir();
        for (const auto& e : fs::directory_iterator(from)) {
            // The other content is linked, so it stays the same as the shipped files.
            // settings.json is left out because writing through a link would change the shipped
            // file.
            if (e.path().filename() != "settings.json") fs::create_symlink(e.path(), dir / e.path().filename());
        }
        // Read before the environment variable changes, so this is the content's usual settings
        // with one value replaced.
        nlohmann::json settings = game::LoadContent("settings");
        settings["openAtFirstLaunch"] = true;
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before the variable points to its folder.
        std::ofstream(dir / "settings.json") << settings.dump(2);
        setenv("ROADSIDE_CONTENT", dir.c_str(), 1);
    }
    ~TutorialAtFirstLaunch() {
        unsetenv("ROADSIDE_CONTENT");
        // Removes the links and the written settings; remove_all does not follow links, so the
        // content they point to stays.
        fs::remove_all(dir);
    }
};

struct SettingsTest : ProgressionFixture {
    // As a member it is built after the base fixture and before a test body runs, so the folder is
    // in place when a test opens the game. It is removed when the fixture is destroyed.
    TutorialAtFirstLaunch content;
    SettingsTest() { skipTutorial = false; }
    SettingsGUI& gui() { return *SettingsGUI::instance; }
    engine::AudioSource& music() { return *hud().bgMusic; }
    engine::AudioSource& ambient() { return *game::Soundscape::instance->ambient; }
    engine::AudioSource& tapSource() { return *hud().tap; }
    engine::Text& pageText() { return *gui().tutorialStrT; }

    // A returning player's game: the tutorial read, one station working.
    void OpenReturning() {
        savedGame = [](SaveState& s) {
            // Marks the tutorial as read, which keeps it closed at launch and leaves the HUD free
            // for taps.
            s.isGameStarted = true;
            s.stationsUnlocked = {0};
            s.totalCoins = 5000;
        };
        OpenGame();
        Run(0.3);
    }
    // The record as the store holds it now, not as the game holds it in memory.
    SaveState Stored() {
        // A missing key makes at() throw, so a record that was never written fails the test. One
        // that cannot be read fails the expectation and yields a default record, which avoids
        // dereferencing an empty optional.
        std::optional<SaveState> s = game::SaveHelper::Deserialize(store.values.at("RoadsideSave"));
        EXPECT_TRUE(s);
        return s.value_or(SaveState{});
    }
    // Always has an object to return: if the name is not found it records a failure and gives back
    // the panel itself, so callers need no null check.
    engine::GameObject& InPanel(const engine::Ref<engine::GameObject>& panel, const char* name, int depth = 4) {
        if (engine::GameObject* b = app::FindShown(*panel, name, depth)) return *b;
        ADD_FAILURE() << "nothing shown named " << name;
        return *panel;
    }
    bool TapInSettings(const char* name) { return TapUi(InPanel(gui().settingsPanel, name)); }
    bool TapInTutorial(const char* name) { return TapUi(InPanel(gui().tutorialPanel, name)); }
    // Plays of every sound but the loops and the taps: coins, horns, fanfares.
    int OtherPlays() {
        int n = 0;
        for (engine::AudioSource* s : rt->FindObjectsOfType<engine::AudioSource>()) {
            // The left-out sources have checks of their own; counting them here would hide whether
            // the other effects were silent.
            if (s != &music() && s != &tapSource() && s != &ambient()) n += s->playCount();
        }
        return n;
    }
    // A minute of play: a HUD panel opened and closed, cars served.
    void Play() {
        // A failed assertion leaves Play but not the test that called it, which then goes on to
        // its own checks.
        ASSERT_TRUE(TapUi(HudButton("UpgradeListButton")));
        ASSERT_TRUE(TapUi(CloseButton(hud().upgradesListPanel)));
        Run(60);
    }
    // Types until the writer on the page text is idle; the frames it took.
    int TypeToTheEnd() {
        auto* writer = pageText().gameObject().GetComponent<game::TextWriterEffect>();
        int frames = 0;
        // The limit of 10000 frames ends the loop even if the writer never goes idle, so such a
        // fault shows as a failed check and not as a hang.
        while (writer->typing() && frames < 10000) {
            Frame();
            ++frames;
        }
        return frames;
    }
};

// The pointers to members let one test body reach the saved field and the picture of whichever
// switch it is given. The flags say what must still work with that switch off.
struct SwitchCase {
    const char* button;
    bool SaveState::*field;
    engine::Ref<engine::Image> SettingsGUI::*picture;
    bool musicPlays, effectsPlay, vibrates;
    bool ambientPlays;  // the traffic and birds go with the effects
};

// GoogleTest calls this to show a case by its button name; without it the structure would be
// printed as bytes.
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.button; }

// The fixture already derives from the GoogleTest base class, so only the parameter interface is
// added.
class SwitchTest : public SettingsTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchTest, TurnedOffIsSavedAtOnceAndStillOffAfterARestart) {
    const SwitchCase& c = GetParam();
    OpenReturning();
    ASSERT_TRUE(music().isPlaying()) << "music plays from the start";
    ASSERT_TRUE(ambient().isPlaying()) << "and so does the ambient bed";
    ASSERT_TRUE(TapUi(HudButton("SettingsButton")));
    ASSERT_TRUE(Shown(gui().settingsPanel));
    ASSERT_TRUE(TapInSettings(c.button));

    EXPECT_FALSE(state().*c.field);
    EXPECT_FALSE(Stored().*c.field) << "written by the tap itself";
    // Finds the picture anew at each call, because the last check comes after a restart, when a
    // stored reference would belong to the previous game.
    auto picture = [&]() -> engine::Image& { return *(gui().*c.picture); };
    EXPECT_EQ(picture().sprite, "switch_off");
    EXPECT_TRUE(app::FindShown(picture().gameObject(), "switch_off", 1));
    EXPECT_FALSE(app::FindShown(picture().gameObject(), "switch_on", 1));
    EXPECT_EQ(music().isPlaying(), c.musicPlays) << "the music switch stops the music at once";
    EXPECT_EQ(ambient().isPlaying(), c.ambientPlays) << "the sound switch stops the ambient bed at once";

    Restart();
    EXPECT_FALSE(state().*c.field);
    EXPECT_FALSE(Shown(gui().tutorialPanel));
    // Taken after the restart and before play, since the tap that turned vibration off still gave
    // a pulse and must not be counted.
    const int pulses = haptics.pulses;
    Play();
    EXPECT_EQ(music().isPlaying(), c.musicPlays);
    // The music did play before the restart, so a count of zero here shows that the new game did
    // not start it even for a moment.
    EXPECT_EQ(music().playCount() > 0, c.musicPlays) << "switched off, the music never starts";
    EXPECT_EQ(ambient().isPlaying(), c.ambientPlays);
    EXPECT_EQ(ambient().playCount() > 0, c.ambientPlays);
    // Shows that there was something to hear: without income, silence from the coin sounds would
    // prove nothing about the switch.
    EXPECT_GT(state().gameIncome, 0) << "cars were served, each with its coin sound";
    EXPECT_EQ(tapSource().playCount() > 0, c.effectsPlay);
    EXPECT_EQ(OtherPlays() > 0, c.effectsPlay);
    EXPECT_EQ(haptics.pulses > pulses, c.vibrates);

    // The switch shows its saved value when the panel opens again.
    ASSERT_TRUE(TapUi(HudButton("SettingsButton")));
    EXPECT_EQ(picture().sprite, "switch_off");
}

// The sound switch is the one that affects two flags: effects and ambient sound stop together
// while music and vibration go on. The button names become the suffixes of the test names, so they
// must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Switches, SwitchTest,
                         ::testing::Values(SwitchCase{"MusicSwitch", &SaveState::isMusicOn, &SettingsGUI::music, false, true, true, true},
                                           SwitchCase{"SoundSwitch", &SaveState::isSoundOn, &SettingsGUI::sound, true, false, true, false},
                                           SwitchCase{"VibrationSwitch", &SaveState::isVibrationOn, &SettingsGUI::vibration, true, true, false, true}),
                         [](const auto& param) { return std::string(param.param.button); });

// Each loop starts once when its switch goes on and stops in the same frame it goes off;
// nothing starts it again behind the switch's back.
TEST_F(SettingsTest, TheLoopsFollowTheirSwitchesBothWaysAndStartOnlyOnce) {
    OpenReturning();
    ASSERT_TRUE(TapUi(HudButton("SettingsButton")));
    struct Loop {
        const char* button;
        engine::AudioSource* source;
    };
    // The pointers stay valid through the loop because this test does not restart the game.
    for (Loop loop : {Loop{"MusicSwitch", &music()}, Loop{"SoundSwitch", &ambient()}}) {
        SCOPED_TRACE(loop.button);
        ASSERT_TRUE(loop.source->isPlaying());
        const int plays = loop.source->playCount();
        ASSERT_TRUE(TapInSettings(loop.button));
        EXPECT_FALSE(loop.source->isPlaying());
        // Two seconds of frames with the switch off would expose code that starts the loop again
        // on a later frame.
        Run(2);
        EXPECT_FALSE(loop.source->isPlaying());
        ASSERT_TRUE(TapInSettings(loop.button));
        EXPECT_TRUE(loop.source->isPlaying()) << "on again at once";
        Run(2);
        // With 1 play before the taps the count must end at 2: the tap that switches on adds one,
        // and the seconds before and after it add none.
        EXPECT_EQ(loop.source->playCount(), plays + 1) << "started once, not every frame";
        EXPECT_TRUE(loop.source->loop);
    }
    EXPECT_LT(music().volume, 0.5f) << "under the effects";
    EXPECT_LT(ambient().volume, music().volume) << "a bed, under the music";
}

TEST_F(SettingsTest, EachSwitchGivesFeedbackByItsValueBeforeTheTap) {
    OpenReturning();
    ASSERT_TRUE(TapUi(HudButton("SettingsButton")));
    // The click depends on the value before the tap. From a count of 5, switching off gives 6
    // because sound was still on, and switching on again stays at 6.
    int taps = tapSource().playCount();
    ASSERT_TRUE(TapInSettings("SoundSwitch"));
    EXPECT_EQ(tapSource().playCount(), taps + 1) << "turning sound off still clicks";
    ASSERT_TRUE(TapInSettings("SoundSwitch"));
    EXPECT_EQ(tapSource().playCount(), taps + 1) << "turning it on is silent";
    EXPECT_TRUE(Stored().isSoundOn);

    int pulses = haptics.pulses;
    ASSERT_TRUE(TapInSettings("VibrationSwitch"));
    EXPECT_EQ(haptics.pulses, pulses + 1);
    ASSERT_TRUE(TapInSettings("VibrationSwitch"));
    EXPECT_EQ(haptics.pulses, pulses + 1);
    EXPECT_TRUE(Stored().isVibrationOn);

    ASSERT_TRUE(TapInSettings("MusicSwitch"));
    EXPECT_FALSE(music().isPlaying());
    ASSERT_TRUE(TapInSettings("MusicSwitch"));
    EXPECT_TRUE(music().isPlaying()) << "turned back on, it plays again";
    EXPECT_TRUE(Stored().isMusicOn);
    EXPECT_EQ(gui().music->sprite, "switch_on");

    ASSERT_TRUE(TapUi(CloseButton(gui().settingsPanel)));
    EXPECT_FALSE(Shown(gui().settingsPanel));
}

TEST_F(SettingsTest, TheFirstLaunchOpensTheTutorialUntilItsLastPageIsReached) {
    OpenGame();
    const int pages = gui().pageCount();
    ASSERT_GE(pages, 3) << "content: a tutorial of several pages";
    ASSERT_EQ(gui().character.size(), 3u) << "content: three presenter pictures";
    EXPECT_TRUE(Shown(gui().tutorialPanel));
    EXPECT_FALSE(Shown(gui().settingsPanel));
    EXPECT_EQ(gui().pageNumT->text, "1/" + std::to_string(pages));
    EXPECT_EQ(tapSource().playCount(), 0) << "no tap sound for an opening nobody tapped";
    EXPECT_EQ(haptics.pulses, 0);
    EXPECT_TRUE(music().isPlaying());

    // Every page: its counter, picture, text, presenter (taking turns) and button.
    std::vector<std::string> presenters;
    // Page 1 is already open, so the loop taps only from page 2 on. Page p is entry p - 1 in the
    // lists of pictures and texts.
    for (int p = 1; p <= pages; ++p) {
        if (p > 1) {
            ASSERT_TRUE(TapInTutorial("TutorialNext"));
        }
        const auto i = static_cast<size_t>(p - 1);
        EXPECT_EQ(gui().pageNumT->text, std::to_string(p) + "/" + std::to_string(pages));
        EXPECT_EQ(gui().tutorialPage->sprite, gui().pages[i]);
        EXPECT_TRUE(app::FindShown(gui().tutorialPage->gameObject(), gui().pages[i], 1)) << "page " << p << " has its drawing";
        // The text appears bit by bit, so it can be compared with the whole page only once the
        // writer is idle.
        TypeToTheEnd();
        EXPECT_EQ(pageText().text, gui().tutorialStr[i]);
        presenters.push_back(gui().characterImg->sprite);
        const bool last = p == pages;
        EXPECT_EQ(gui().nextT->text, last ? "CLOSE" : "NEXT");
        EXPECT_EQ(Shown(gui().arrow), !last);
        // The flag is expected to be false up to the last page: with four pages the loop sees
        // false, false, false, true.
        EXPECT_EQ(state().isGameStarted, last);
        EXPECT_EQ(Stored().isGameStarted, last) << "seen is written the moment the last page shows";
    }
    // The three pictures repeat in turn, so page 4 has index 3 and shows picture 0 again.
    for (size_t i = 0; i < presenters.size(); ++i) EXPECT_EQ(presenters[i], gui().character[i % 3]) << "page " << i + 1;

    ASSERT_TRUE(TapInTutorial("TutorialNext"));
    EXPECT_FALSE(Shown(gui().tutorialPanel));
    Restart();
    EXPECT_FALSE(Shown(gui().tutorialPanel)) << "seen once is enough";
}

TEST_F(SettingsTest, SkippingTheTutorialBringsItBackAtTheNextLaunch) {
    OpenGame();
    ASSERT_TRUE(TapInTutorial("TutorialNext"));
    // Skips from page 2, before the last page could mark the tutorial as read. The next launch
    // must therefore open it, and at page 1, not where it was left.
    ASSERT_TRUE(TapInTutorial("TutorialSkip"));
    EXPECT_FALSE(Shown(gui().tutorialPanel));
    EXPECT_TRUE(TapUi(HudButton("UpgradeListButton"))) << "the game is in reach once it is closed";
    Restart();
    ASSERT_TRUE(Shown(gui().tutorialPanel));
    EXPECT_EQ(gui().pageNumT->text, "1/" + std::to_string(gui().pageCount()));
}

TEST_F(SettingsTest, TheTutorialOpensAgainFromTheSettingsAtItsFirstPage) {
    OpenReturning();
    EXPECT_FALSE(Shown(gui().tutorialPanel));
    ASSERT_TRUE(TapUi(HudButton("SettingsButton")));
    // Noted after the settings have opened, so the differences below belong to the tutorial button
    // alone.
    const int taps = tapSource().playCount(), pulses = haptics.pulses;
    ASSERT_TRUE(TapInSettings("TutorialButton"));
    EXPECT_TRUE(Shown(gui().tutorialPanel));
    EXPECT_FALSE(Shown(gui().settingsPanel));
    EXPECT_EQ(tapSource().playCount(), taps + 1) << "a tap of the player's, with its feedback";
    EXPECT_EQ(haptics.pulses, pulses + 1);
    EXPECT_EQ(gui().pageNumT->text, "1/" + std::to_string(gui().pageCount()));
    EXPECT_EQ(gui().nextT->text, "NEXT");
    EXPECT_EQ(gui().characterImg->sprite, gui().character[0]);
    TypeToTheEnd();
    EXPECT_EQ(pageText().text, gui().tutorialStr[0]);
}

TEST_F(SettingsTest, ANewPageTypesFromItsStartAndTheOldTextNeverFinishesOverIt) {
    OpenGame();
    const std::string& first = gui().tutorialStr[0];
    const std::string& second = gui().tutorialStr[1];
    // The text has to be longer than the ten characters checked below, so that the writer is still
    // busy when the next page is tapped.
    ASSERT_GT(game::CharCount(first), 20);
    EXPECT_EQ(pageText().text, game::FirstChars(first, 1)) << "typing starts in the first frame";
    // One character is there already and nine frames add one each, which makes ten.
    for (int i = 1; i < 10; ++i) Frame();
    // One character a frame at 60 frames a second, though 0.01 s a character is faster.
    EXPECT_EQ(pageText().text, game::FirstChars(first, 10));

    ASSERT_TRUE(TapInTutorial("TutorialNext"));
    // The tap took two frames; the new page is already typing from its start.
    EXPECT_EQ(pageText().text, game::FirstChars(second, 1));
    std::vector<std::string> seen;
    while (pageText().gameObject().GetComponent<game::TextWriterEffect>()->typing()) {
        Frame();
        seen.push_back(pageText().text);
    }
    EXPECT_EQ(pageText().text, second);
    // The first character stood there before the loop, so a text of 50 characters takes 49 more
    // frames.
    EXPECT_EQ(static_cast<int>(seen.size()), game::CharCount(second) - 1);
    // The first recorded text already has two characters, hence i + 2. Comparing each frame would
    // also catch a piece of the old page appearing in between.
    for (size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], game::FirstChars(second, static_cast<int>(i) + 2));
}

TEST_F(SettingsTest, TheTypewriterShowsOneMoreCharacterPerDelayAndAtMostOnePerFrame) {
    OpenGame();
    engine::Text& label = pageText();
    auto& writer = *label.gameObject().GetComponent<game::TextWriterEffect>();
    const std::string text = "Café — 5 s";  // accented and wide characters are typed whole
    // Counts characters and not bytes: in UTF-8 the accented letter takes two bytes and the dash
    // three, so the same text is 13 bytes long.
    ASSERT_EQ(game::CharCount(text), 10);
    writer.timer = 0;
    writer.AddWriter(&label, text, 0.05f);
    // A frame is entered once for each character that appeared in it, so two characters in the
    // same frame would give a gap of 0 and fail the check below.
    std::vector<int> shownAt;  // frame at which each character appeared
    for (int frame = 1; frame <= 60 && writer.typing(); ++frame) {
        Frame();
        while (static_cast<int>(shownAt.size()) < game::CharCount(label.text)) shownAt.push_back(frame);
    }
    EXPECT_EQ(label.text, text);
    EXPECT_FALSE(writer.typing());
    ASSERT_EQ(shownAt.size(), 10u);
    // The nominal gap is three frames, and two are accepted because adding up frame times in
    // floating point can move a character by one frame.
    for (size_t i = 1; i < shownAt.size(); ++i) EXPECT_GE(shownAt[i] - shownAt[i - 1], 2) << "character " << i;
    // 0.05 s a character is three frames of 1/60 s: the first at once, nine more in 27 frames.
    EXPECT_NEAR(shownAt.back(), 28, 1);

    // A 100-character text at 60 frames a second: 100 frames. (A new typing keeps the time
    // left over from the last one, so start it from a clean timer.)
    writer.timer = 0;
    writer.AddWriter(&label, std::string(100, 'x'), 0.01f);
    // At 0.01 s a character the time alone would allow the text in about 60 frames, so 100 shows
    // the limit of one character per frame.
    EXPECT_EQ(TypeToTheEnd(), 100);
    EXPECT_EQ(label.text, std::string(100, 'x'));

    // An empty text empties the label and ends at once.
    writer.AddWriter(&label, "", 0.01f);
    Frame();
    EXPECT_EQ(label.text, "");
    EXPECT_FALSE(writer.typing());
}

TEST_F(SettingsTest, AOnePageTutorialWithOnePresenterCountsAsSeen) {
    OpenGame();
    SettingsGUI& g = gui();
    ASSERT_TRUE(TapInTutorial("TutorialSkip"));
    // Pages and texts are read with the same index, so both lists are shortened together. This
    // changes the open game's own lists, with the tutorial closed beforehand.
    g.pages.resize(1);
    g.tutorialStr.resize(1);
    g.character.resize(1);
    g.OnClickTutorial(true);
    EXPECT_EQ(g.pageNumT->text, "1/1");
    EXPECT_EQ(g.nextT->text, "CLOSE") << "its only page is the last";
    EXPECT_FALSE(Shown(g.arrow));
    // With one page the first is also the last, so opening it is enough to write the flag, without
    // a tap on the button.
    EXPECT_TRUE(Stored().isGameStarted);
    // The index of the presenter has to return to 0 at once, as 1 would lie outside a list of one
    // picture.
    EXPECT_EQ(g.charCount, 0) << "the one presenter picture serves every page";
    ASSERT_TRUE(TapInTutorial("TutorialNext"));
    EXPECT_FALSE(Shown(g.tutorialPanel));
}

}  // namespace
