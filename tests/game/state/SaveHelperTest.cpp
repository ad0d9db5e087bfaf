/*
 * Checks the XML form of the saved game in both directions. Serialize has to produce a fixed
 * layout, and Deserialize has to accept that layout and the variants of other writers, or refuse
 * with a reason that names the trouble. Most tests build a small document with Doc, read it and
 * compare the record with a new game to which the expected changes were applied. The rest cover
 * the size limit, the cleaning of text that XML cannot carry, Rewrite, which must return what the
 * game can read back, and WritesSame, which must agree with comparing the texts.
 */
#include "game/state/SaveHelper.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "BitCast.h"

namespace {

using game::EventInfo;
using game::EventType_;
using game::GasStationDetails;
using game::SaveHelper;
using game::SaveState;
using game::TabPanelsDetials;

// A game well under way: every list filled, values that need all their digits.
SaveState MakeFullState() {
    // Shared by the round-trip, variant and WritesSame tests. The last of these changes particular
    // entries, such as gasStationDetails[3] and the text of currEvent[0], so those must stay
    // filled.
    SaveState s;
    s.isGameStarted = true;
    s.isMusicOn = false;
    s.isVibrationOn = false;
    s.totalCoins = 123456789.125;
    s.totalDiamonds = 42;
    s.stationsUnlocked = {0, 1, 2, 3, 4};
    s.CarsToSpawn = 5;
    for (int i = 0; i < 5; ++i) {
        s.gasStationDetails.push_back(
            {i == 0, 10 * i + 1, i, i % 3, 2.5f + 0.1f * i, 0.1 * (i + 1) * 1e6, 1e15 * (i + 1)});
    }
    s.addedUpgradeIndex = {3, 7};
    s.questionIndex = {1};
    s.lastMaxIndex = 9;
    s.currEventIndex = {4, 11};
    // The text has an ampersand and angle brackets, which must be escaped. The second event has no
    // text at all, which is different from an empty one.
    s.currEvent.push_back(
        {"Serve 5 cars & earn <more>", 5, 20, EventType_::CAR, EventType_::UPGRADE_CAR_WASH_L90});
    s.currEvent.push_back({std::nullopt, 0.3f, 1e7f, EventType_::COIN, EventType_::NONE});
    // Beyond 2^53, so a trip through double would lose its last digits. The time2x ticks below
    // differ by one for the same reason: as doubles they would be equal.
    s.offlineRewardCurrTime = 638512345678901234;
    s.offlineEarned = 1.0 / 3;
    s.maxRewardTime = 21600;
    s.gameIncome = 1e-5;
    s.lastGameIncome = 987.654321;
    // Compares equal to plain zero, so tests that care about the sign have to look at it
    // separately.
    s.last2MinValue = -0.0;
    s.starCount = 17;
    s.playTime = 3600.75f;
    // The extremes of the type, put where start would normally come before end: the format must
    // carry values without judging them.
    s.doubleCoinsStartTicks = std::numeric_limits<int64_t>::max();
    s.doubleCoinsEndTicks = std::numeric_limits<int64_t>::min();
    s.doubleCoinsTotalTicks = 1200000000;
    s.timer = 1.f / 3;
    s.lastDoubleCoin = 5e300;
    s.time2xTimer = 0.1f;
    s.time2xStartTicks = 638512345678901234;
    s.time2xEndTicks = 638512345678901235;
    s.time2xTotalTicks = 1;
    // Odd records go to the environment list and even ones to the station list, four each, so a
    // mix-up of the two lists shows up in a comparison.
    for (int i = 0; i < 8; ++i) {
        TabPanelsDetials t{i, 7 - i, 250.5 * i, i * 2, 100 + i};
        (i % 2 ? s.envVanityDeatils : s.stationVanityDeatils).push_back(t);
    }
    s.buyItemIndex = {2, 0, 5};
    return s;
}

// Goes on searching behind the inserted text. Turning "\n" into "\r\n" would otherwise find its
// own newline again and never end. The searched text must not be empty.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The body between the root tags, for building documents with another header.
std::string Body(const std::string& saved) {
    // Starts from the root tag because the declaration before it also ends in '>'. Searching
    // backwards for the closing tag finds the final one.
    const size_t open = saved.find('>', saved.find("<SaveState")) + 1;
    return saved.substr(open, saved.rfind("</SaveState>") - open);
}

// The barest root the reader accepts, with neither declaration nor namespaces.
std::string Doc(const std::string& body) { return "<SaveState>" + body + "</SaveState>"; }

TEST(SaveHelper, FullRecordRoundTrips) {
    const SaveState full = MakeFullState();
    const std::string text = SaveHelper::Serialize(full);
    std::string why;
    const auto back = SaveHelper::Deserialize(text, &why);
    ASSERT_TRUE(back.has_value()) << why;
    EXPECT_EQ(*back, full);
    // Equality treats -0.0 and 0.0 as the same, so a lost sign would slip past the comparison
    // above.
    EXPECT_TRUE(std::signbit(back->last2MinValue));
    // Writing the read record again must give identical bytes, which also covers differences that
    // equality does not see.
    EXPECT_EQ(SaveHelper::Serialize(*back), text);
}

// The exact bytes: other writers and older saves share this layout.
TEST(SaveHelper, WritesTheFixedLayout) {
    // A few fields are set, enough to show a filled list of each shape; the others show that
    // defaults are written out too, such as CarsToSpawn 2 and maxRewardTime 10800.
    SaveState s;
    s.isGameStarted = true;
    s.totalCoins = 1234.5;
    s.stationsUnlocked = {0};
    s.gasStationDetails = {{false, 1, 2, 3, 2.5f, 10.5, 100}};
    s.currEvent = {{"Serve 5 cars & earn <more>", 1, 5, EventType_::COIN, EventType_::NONE}};
    s.playTime = 0.3f;
    s.stationVanityDeatils = {{1, 2, 300, 4, 5}};
    // An empty list is a self-closed element with a space before the slash, and nothing follows
    // the closing root tag. Floats use the fewest digits that read back the same: 0.3f is 0.3, not
    // the longer decimal of its stored value.
    const std::string expected =
        R"(<?xml version="1.0" encoding="utf-16"?>
<SaveState xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">
  <isGameStarted>true</isGameStarted>
  <isMusicOn>true</isMusicOn>
  <isSoundOn>true</isSoundOn>
  <isVibrationOn>true</isVibrationOn>
  <totalCoins>1234.5</totalCoins>
  <totalDiamonds>0</totalDiamonds>
  <stationsUnlocked>
    <int>0</int>
  </stationsUnlocked>
  <CarsToSpawn>2</CarsToSpawn>
  <gasStationDetails>
    <GasStationDetails>
      <isMaxed>false</isMaxed>
      <currLevel>1</currLevel>
      <currStepLvl>2</currStepLvl>
      <stepIndex>3</stepIndex>
      <waitTime>2.5</waitTime>
      <earnAmt>10.5</earnAmt>
      <upgradeAmt>100</upgradeAmt>
    </GasStationDetails>
  </gasStationDetails>
  <addedUpgradeIndex />
  <questionIndex />
  <lastMaxIndex>0</lastMaxIndex>
  <currEventIndex />
  <currEvent>
    <EventInfo>
      <eventTask>Serve 5 cars &amp; earn &lt;more&gt;</eventTask>
      <minNumber>1</minNumber>
      <maxNumber>5</maxNumber>
      <eventType>COIN</eventType>
      <secondaryType>NONE</secondaryType>
    </EventInfo>
  </currEvent>
  <offlineRewardCurrTime>0</offlineRewardCurrTime>
  <offlineEarned>0</offlineEarned>
  <maxRewardTime>10800</maxRewardTime>
  <gameIncome>0</gameIncome>
  <lastGameIncome>0</lastGameIncome>
  <last2MinValue>0</last2MinValue>
  <starCount>0</starCount>
  <playTime>0.3</playTime>
  <doubleCoinsStartTicks>0</doubleCoinsStartTicks>
  <doubleCoinsEndTicks>0</doubleCoinsEndTicks>
  <doubleCoinsTotalTicks>0</doubleCoinsTotalTicks>
  <timer>0</timer>
  <lastDoubleCoin>0</lastDoubleCoin>
  <time2xTimer>0</time2xTimer>
  <time2xStartTicks>0</time2xStartTicks>
  <time2xEndTicks>0</time2xEndTicks>
  <time2xTotalTicks>0</time2xTotalTicks>
  <stationVanityDeatils>
    <TabPanelsDetials>
      <upgradeIndex>1</upgradeIndex>
      <itemIndex>2</itemIndex>
      <coinAmt>300</coinAmt>
      <diamondAmt>4</diamondAmt>
      <incomeValue>5</incomeValue>
    </TabPanelsDetials>
  </stationVanityDeatils>
  <envVanityDeatils />
  <buyItemIndex />
</SaveState>)";
    EXPECT_EQ(SaveHelper::Serialize(s), expected);
    // The expected text is also read, so the layout is pinned for the reader and not just for the
    // writer.
    const auto back = SaveHelper::Deserialize(expected);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, s);
}

TEST(SaveHelper, SpecialNumbersSurviveRepeatedSaves) {
    const double inf = std::numeric_limits<double>::infinity();
    // The double and the float column go through separate fields, so both widths are tested with
    // their own text. Large exponents are written with a capital E and a sign, as in 1E+15.
    const struct {
        double coins;
        float playTime;
        const char* coinsText;
        const char* playTimeText;
    } cases[] = {
        {0.1, 2.5f, "0.1", "2.5"},
        {1e15, 0.3f, "1E+15", "0.3"},
        {inf, std::numeric_limits<float>::infinity(), "INF", "INF"},
        {-inf, -std::numeric_limits<float>::infinity(), "-INF", "-INF"},
        {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(), "NaN",
         "NaN"},
        {-0.0, -0.f, "-0", "-0"},
    };
    for (const auto& c : cases) {
        SaveState s;
        s.totalCoins = c.coins;
        s.playTime = c.playTime;
        std::string text = SaveHelper::Serialize(s);
        EXPECT_NE(text.find(std::string("<totalCoins>") + c.coinsText + "</totalCoins>"),
                  std::string::npos)
            << c.coinsText;
        EXPECT_NE(text.find(std::string("<playTime>") + c.playTimeText + "</playTime>"),
                  std::string::npos)
            << c.playTimeText;
        // Three rounds, because a value that shifts slightly at each save may still look right
        // after the first.
        for (int round = 0; round < 3; ++round) {
            const auto back = SaveHelper::Deserialize(text);
            ASSERT_TRUE(back.has_value()) << c.coinsText;
            // Compares bits: a NaN is unequal even to itself, and -0.0 equals 0.0, so ordinary
            // equality would fail the one and miss the other.
            EXPECT_EQ(test::BitCast<uint64_t>(back->totalCoins), test::BitCast<uint64_t>(c.coins))
                << c.coinsText << " round " << round;
            EXPECT_EQ(test::BitCast<uint32_t>(back->playTime), test::BitCast<uint32_t>(c.playTime))
                << c.playTimeText << " round " << round;
            text = SaveHelper::Serialize(*back);
        }
    }
}

TEST(SaveHelper, BareRootIsANewGame) {
    // No fields at all is a valid save, read as a fresh one; a missing element is not an error.
    const auto s = SaveHelper::Deserialize("<SaveState />");
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(*s, SaveState{});
    EXPECT_EQ(s->CarsToSpawn, 2);
    EXPECT_EQ(s->maxRewardTime, 10800);
    EXPECT_TRUE(s->isMusicOn && s->isSoundOn && s->isVibrationOn);
    EXPECT_FALSE(s->isGameStarted);
}

TEST(SaveHelper, MissingFieldKeepsItsNewGameValue) {
    SaveState s = MakeFullState();
    // Depends on the writer's exact indentation and line end. The assertion that follows stops the
    // test if that line was not found, before the missing field is judged.
    const std::string text = Replace(SaveHelper::Serialize(s), "  <CarsToSpawn>5</CarsToSpawn>\n", "");
    ASSERT_EQ(text.find("CarsToSpawn"), std::string::npos);
    const auto back = SaveHelper::Deserialize(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->CarsToSpawn, 2);
    // With the one field set back to its default the records must match, so the gap disturbs none
    // of its neighbours.
    s.CarsToSpawn = 2;
    EXPECT_EQ(*back, s);
}

TEST(SaveHelper, ReadsTheVariantsOtherWritersProduce) {
    const SaveState full = MakeFullState();
    const std::string saved = SaveHelper::Serialize(full);
    const std::string body = Body(saved);
    // Replaces the new game it is given, for rows that are the full save in another guise.
    const auto isFull = [](SaveState& s) { s = MakeFullState(); };
    std::string unindented;
    for (size_t i = 0; i < saved.size(); ++i) {
        // Drops a space at the start of a line or after another space. It looks at the original
        // text, not the output, so a whole indent goes, while single spaces inside a task text
        // stay.
        if (saved[i] == ' ' && (i == 0 || saved[i - 1] == '\n' || saved[i - 1] == ' ')) continue;
        unindented += saved[i];
    }

    // The rows differ in form or in content: the first ones must read as the full save, the later
    // ones as a new game with just the listed changes.
    const struct {
        const char* name;
        std::string text;
        std::function<void(SaveState&)> expect;  // applied to a new game
    } cases[] = {
        {"as written", saved, isFull},
        {"CRLF line ends", Replace(saved, "\n", "\r\n"), isFull},
        {"no indentation", unindented, isFull},
        {"one line", Replace(unindented, "\n", ""), isFull},
        {"UTF-8 BOM", "\xEF\xBB\xBF" + saved, isFull},
        {"utf-8 declaration", Replace(saved, "utf-16", "utf-8"), isFull},
        {"no declaration", saved.substr(saved.find('\n') + 1), isFull},
        {"namespaces swapped",
         R"(<SaveState xmlns:xsd="http://www.w3.org/2001/XMLSchema" )"
         R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)" +
             body + "</SaveState>",
         isFull},
        {"no namespaces", Doc(body), isFull},
        {"elements in any order",
         Doc("<buyItemIndex><int>9</int></buyItemIndex><CarsToSpawn>4</CarsToSpawn>"
             "<isGameStarted>true</isGameStarted>"),
         [](SaveState& s) {
             // The document has these fields in the reverse of the written order, so reading must
             // go by name and not by position.
             s.buyItemIndex = {9};
             s.CarsToSpawn = 4;
             s.isGameStarted = true;
         }},
        {"unknown elements skipped",
         Doc("<futureField>x</futureField><CarsToSpawn>4</CarsToSpawn>"
             "<gasStationDetails><Other><currLevel>8</currLevel></Other>"
             "<GasStationDetails><shiny>1</shiny><currLevel>3</currLevel></GasStationDetails>"
             "</gasStationDetails>"),
         [](SaveState& s) {
             s.CarsToSpawn = 4;
             // One station, not two: the Other element is passed over together with the currLevel
             // 8 inside it. Fields the record does not mention are zero.
             s.gasStationDetails = {{false, 3, 0, 0, 0, 0, 0}};
         }},
        {"first of a repeated field wins",
         Doc("<CarsToSpawn>7</CarsToSpawn><CarsToSpawn>9</CarsToSpawn>"
             "<questionIndex><int>1</int></questionIndex><questionIndex><int>2</int></questionIndex>"),
         [](SaveState& s) {
             // For a repeated list the first element is taken whole; the items of the second are
             // neither appended nor swapped in.
             s.CarsToSpawn = 7;
             s.questionIndex = {1};
         }},
        {"list items in document order",
         Doc("<stationsUnlocked><int>3</int><x>5</x><int>1</int><int>2</int></stationsUnlocked>"),
         [](SaveState& s) { s.stationsUnlocked = {3, 1, 2}; }},
        {"nested records start from zero",
         Doc("<currEvent><EventInfo><maxNumber>4</maxNumber></EventInfo><EventInfo /></currEvent>"
             "<envVanityDeatils><TabPanelsDetials><coinAmt>2.5</coinAmt></TabPanelsDetials>"
             "</envVanityDeatils>"),
         [](SaveState& s) {
             // A record without a text element has no text, not an empty one, and an entirely
             // empty element still adds a record to the list.
             s.currEvent = {{std::nullopt, 0, 4, EventType_::NONE, EventType_::NONE}, {}};
             s.envVanityDeatils = {{0, 0, 2.5, 0, 0}};
         }},
        {"lenient numbers and bools",
         Doc("<totalCoins>1e15</totalCoins><CarsToSpawn>+1</CarsToSpawn>"
             "<playTime> 2.5 </playTime><gameIncome>Infinity</gameIncome>"
             "<isMusicOn>0</isMusicOn><isGameStarted>1</isGameStarted>"
             "<maxRewardTime>\n  -5\n</maxRewardTime><totalDiamonds>.5</totalDiamonds>"),
         [](SaveState& s) {
             // Accepts more than the writer produces: a small e, a leading plus, blanks and line
             // breaks around a number, Infinity as well as INF, 0 and 1 for bools, and .5 without
             // its zero.
             s.totalCoins = 1e15;
             s.CarsToSpawn = 1;
             s.playTime = 2.5f;
             s.gameIncome = std::numeric_limits<double>::infinity();
             s.isMusicOn = false;
             s.isGameStarted = true;
             s.maxRewardTime = -5;
             s.totalDiamonds = 0.5;
         }},
        {"empty lists both ways",
         Doc("<addedUpgradeIndex></addedUpgradeIndex><buyItemIndex />"
             "<gasStationDetails>\n  </gasStationDetails>"),
         [](SaveState&) {}},
        {"event task: nil, open-close, CDATA, non-ASCII under a utf-16 declaration",
         "<?xml version=\"1.0\" encoding=\"utf-16\"?>" +
             Doc("<currEvent>"
                 "<EventInfo><eventTask xsi:nil=\"true\" /><eventType>TYRE</eventType></EventInfo>"
                 "<EventInfo><eventTask></eventTask></EventInfo>"
                 "<EventInfo><eventTask>a <![CDATA[<&>]]> b</eventTask></EventInfo>"
                 "<EventInfo><eventTask>Caf\xC3\xA9 \xE2\x9B\xBD</eventTask></EventInfo>"
                 "</currEvent>"),
         [](SaveState& s) {
             // A nil text stays absent, so the first record gets a kind and nothing else. An
             // open-close pair is an empty string. CDATA joins the text around it, giving "a <&>
             // b". The last text is UTF-8 although the declaration says utf-16: with no byte order
             // mark, the bytes are not taken for UTF-16.
             s.currEvent.resize(4);
             s.currEvent[0].eventType = EventType_::TYRE;
             s.currEvent[1].eventTask = "";
             s.currEvent[2].eventTask = "a <&> b";
             s.currEvent[3].eventTask = "Caf\xC3\xA9 \xE2\x9B\xBD";
         }},
        {"comments and processing instructions ignored",
         Doc("<!-- saved by 1.2 --><CarsToSpawn><!-- two -->3</CarsToSpawn><?pi x?>"),
         [](SaveState& s) { s.CarsToSpawn = 3; }},
    };
    for (const auto& c : cases) {
        // Starts as a new game, so fields a row does not mention are checked against their
        // defaults.
        SaveState expected;
        c.expect(expected);
        std::string why;
        const auto got = SaveHelper::Deserialize(c.text, &why);
        ASSERT_TRUE(got.has_value()) << c.name << ": " << why;
        EXPECT_EQ(*got, expected) << c.name;
    }
}

TEST(SaveHelper, RefusesUnreadableTexts) {
    std::string huge = SaveHelper::Serialize(SaveState{});
    // Blanks between elements are harmless, so size is the one thing that can refuse this text:
    // the limit's worth of blanks is added to a document that is valid by itself.
    huge.insert(huge.rfind("</SaveState>"), SaveHelper::kMaxTextBytes, ' ');

    // The reason has to name the field, and inside lists the position counted from zero: the
    // second int is stationsUnlocked[1], and a nested field follows after a slash. 2147483648 is
    // one more than an int holds. An empty number is refused, although an empty list is not.
    const struct {
        const char* name;
        std::string text;
        const char* reasonMentions;
    } cases[] = {
        {"empty", "", "not XML"},
        {"plain text", "hello", ""},
        {"unclosed", "<SaveState><CarsToSpawn>2</CarsToSpawn>", "not XML"},
        {"other root", "<Other/>", "Other"},
        {"bad double", Doc("<totalCoins>abc</totalCoins>"), "totalCoins"},
        {"empty double", Doc("<totalCoins />"), "totalCoins"},
        {"trailing junk", Doc("<playTime>1.5x</playTime>"), "playTime"},
        {"bad bool", Doc("<isMusicOn>yes</isMusicOn>"), "isMusicOn"},
        {"int overflow", Doc("<CarsToSpawn>2147483648</CarsToSpawn>"), "CarsToSpawn"},
        {"bad long", Doc("<maxRewardTime>1.5</maxRewardTime>"), "maxRewardTime"},
        {"bad list item", Doc("<stationsUnlocked><int>1</int><int>two</int></stationsUnlocked>"),
         "stationsUnlocked[1]"},
        {"bad nested number",
         Doc("<gasStationDetails><GasStationDetails /><GasStationDetails><waitTime>?</waitTime>"
             "</GasStationDetails></gasStationDetails>"),
         "gasStationDetails[1]/waitTime"},
        {"over 1 MiB", huge, "limit"},
    };
    for (const auto& c : cases) {
        // Fresh for every row, so a reason left from an earlier refusal cannot satisfy the checks.
        std::string why;
        EXPECT_FALSE(SaveHelper::Deserialize(c.text, &why).has_value()) << c.name;
        EXPECT_NE(why.find(c.reasonMentions), std::string::npos) << c.name << ": " << why;
        // Needed for the plain text row, whose empty search string is found in whatever reason is
        // given, even in none.
        EXPECT_FALSE(why.empty()) << c.name;
    }
}

// A newer version's task kind, or a damaged one, costs the task, not the game.
TEST(SaveHelper, AnEventKindItDoesNotKnowReadsAsNone) {
    // Kinds are matched by exact name: a number, a lower-case spelling and an empty element all
    // count as unknown.
    for (const char* kind : {"TRUCK", "3", "coin", ""}) {
        const std::string text = Doc(std::string("<currEvent><EventInfo><eventType>") + kind +
                                     "</eventType><secondaryType>" + kind + "</secondaryType><maxNumber>5</maxNumber>"
                                     "</EventInfo></currEvent>");
        std::string why;
        const auto s = SaveHelper::Deserialize(text, &why);
        ASSERT_TRUE(s.has_value()) << kind << ": " << why;
        ASSERT_EQ(s->currEvent.size(), 1u);
        EXPECT_EQ(s->currEvent[0].eventType, EventType_::NONE) << kind;
        EXPECT_EQ(s->currEvent[0].secondaryType, EventType_::NONE) << kind;
        // Set after both kinds in the document, so it shows that an unknown kind does not end the
        // reading of its record.
        EXPECT_EQ(s->currEvent[0].maxNumber, 5) << kind;
    }
}

TEST(SaveHelper, ReadsATextOfExactlyTheLimit) {
    std::string text = SaveHelper::Serialize(SaveState{});
    // Fills the gap with newlines to land on the limit itself. Together with the refusal of the
    // longer text above, this fixes the limit as inclusive.
    text.insert(text.rfind("</SaveState>"), SaveHelper::kMaxTextBytes - text.size(), '\n');
    ASSERT_EQ(text.size(), SaveHelper::kMaxTextBytes);
    EXPECT_TRUE(SaveHelper::Deserialize(text).has_value());
}

// What `save import` stores: the game's own form of the file, and only when the game, reading
// that form at start-up, takes it. Markup written as entities or one element per empty record
// can take a file under the limit over it.
TEST(SaveHelper, RewriteRefusesWhatTheGameWouldNotReadBack) {
    // Inside CDATA a '<' takes one byte, but the writer spells it &lt;, four bytes. So 262,100 of
    // them fit when read and grow to 1,048,400, which the rest of the record pushes past 1 MiB;
    // 200,000 grow to 800,000 and still fit.
    const auto task = [](size_t brackets) {
        return Doc("<currEvent><EventInfo><eventTask><![CDATA[" + std::string(brackets, '<') +
                   "]]></eventTask></EventInfo></currEvent>");
    };
    std::string records;
    // Twenty bytes per record, a million in all, which is within the limit. Written back, each
    // record lists its seven fields and the text grows many times over.
    for (int i = 0; i < 50000; ++i) records += "<GasStationDetails/>";
    const struct {
        const char* name;
        std::string text;
        bool stored;
        const char* reasonMentions;
    } cases[] = {
        {"each '<' written as &lt;, just over the limit", task(262100), false, "limit"},
        {"each '<' written as &lt;, under the limit", task(200000), true, ""},
        {"50,000 empty station records", Doc("<gasStationDetails>" + records + "</gasStationDetails>"),
         false, "limit"},
        {"not a save", "<Other/>", false, "Other"},
    };
    for (const auto& c : cases) {
        // The input must be within the limit, so that a refusal for size can come from the
        // rewritten form alone.
        ASSERT_LE(c.text.size(), SaveHelper::kMaxTextBytes) << c.name;
        // A row that is to be stored must be readable to begin with.
        ASSERT_TRUE(SaveHelper::Deserialize(c.text) || !c.stored) << c.name;
        std::string why;
        const auto rewritten = SaveHelper::Rewrite(c.text, &why);
        EXPECT_EQ(rewritten.has_value(), c.stored) << c.name << ": " << why;
        if (rewritten) {
            const auto atStart = SaveHelper::Deserialize(*rewritten);
            ASSERT_TRUE(atStart.has_value()) << c.name;
            // Rewriting changes the form, not the game: both texts read as the same record.
            EXPECT_EQ(*atStart, *SaveHelper::Deserialize(c.text)) << c.name;
            // What is stored is exactly what the game would write for that record, so saving it
            // again unchanged gives the same bytes.
            EXPECT_EQ(*rewritten, SaveHelper::Serialize(*atStart)) << c.name;
        } else {
            EXPECT_NE(why.find(c.reasonMentions), std::string::npos) << c.name << ": " << why;
        }
    }
}

TEST(SaveHelper, EventTextsRoundTrip) {
    // XML readers turn CR LF and a lone CR into a newline, so a carriage return survives just if
    // it is written as a reference. Blank and padded texts must not be trimmed, and ]]> may not
    // stand unescaped in XML text.
    const std::optional<std::string> tasks[] = {
        std::nullopt,
        "",
        "   ",
        "Serve 5 cars & earn <more>",
        "tab\tand\nnewline",
        "cr\r\nlf\r",
        "]]> and \"quotes\" 'too'",
        " padded ",
        "Caf\xC3\xA9 \xE2\x9B\xBD",
    };
    for (const auto& task : tasks) {
        SaveState s;
        s.currEvent = {{task, 1, 2, EventType_::STARS, EventType_::NONE}};
        const std::string text = SaveHelper::Serialize(s);
        const auto back = SaveHelper::Deserialize(text);
        ASSERT_TRUE(back.has_value()) << task.value_or("(absent)");
        ASSERT_EQ(back->currEvent.size(), 1u);
        EXPECT_EQ(back->currEvent[0].eventTask, task) << task.value_or("(absent)");
        // Absent and empty are kept apart by the element itself: no text writes no eventTask,
        // while an empty string does write one.
        EXPECT_EQ(text.find("eventTask") != std::string::npos, task.has_value());
    }
}

// XML 1.0 cannot carry these at all, so they are dropped rather than making the file unreadable.
TEST(SaveHelper, ForbiddenControlCharactersAreDropped) {
    SaveState s;
    // The letters between the controls are ones a hex escape cannot take in: \x01 followed by z
    // ends there, whereas a letter from a to f would become part of the number.
    s.currEvent = {{std::string("a\x01z\x1F!\x0B", 6), 0, 0, EventType_::NONE, EventType_::NONE}};
    const std::string text = SaveHelper::Serialize(s);
    for (const char c : text) {
        // The cast matters where char is signed, since a byte from 0x80 up would be negative and
        // fail the comparison.
        EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n') << int(c);
    }
    const auto back = SaveHelper::Deserialize(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->currEvent[0].eventTask, "az!");
}

// What the file says about a task text, and the text the game then holds. Bytes that are not
// UTF-8 each become one U+FFFD; characters XML 1.0 excludes are dropped. What is read can be
// written and read again unchanged.
TEST(SaveHelper, TextThatIsNotUtf8OrNotXmlIsCleanedOnReading) {
    const std::string kBad = "\xEF\xBF\xBD";  // U+FFFD
    // A broken sequence gives one mark, however many bytes it has: F4 90 80 80 becomes a single
    // U+FFFD, while FF FE, two bytes that cannot begin anything, becomes two. A reference to a
    // lone surrogate is replaced as well, but U+FFFE, U+FFFF and controls vanish, whether raw or
    // written as references.
    const struct {
        const char* name;
        std::string inFile;
        std::string read;
    } cases[] = {
        {"lone lead byte", "\xD2", kBad},
        {"stray continuation byte", "a\x80z", "a" + kBad + "z"},
        {"truncated sequence", "a\xE2\x9Bz", "a" + kBad + "z"},
        {"overlong slash", "\xC0\xAF", kBad},
        {"encoded surrogate", "\xED\xA0\x80!", kBad + "!"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", kBad},
        {"byte never in UTF-8", "\xFF\xFE", kBad + kBad},
        {"reference to a lone surrogate", "a&#xD800;z", "a" + kBad + "z"},
        {"reference to U+FFFE and U+FFFF", "a&#xFFFE;&#xFFFF;z", "az"},
        {"raw U+FFFE", "a\xEF\xBF\xBEz", "az"},
        {"reference to a control", "a&#x1;z", "az"},
        {"invalid bytes in CDATA", "<![CDATA[\xD2<]]>", kBad + "<"},
        {"kept: accents, emoji, U+FFFD, U+10FFFF",
         "Caf\xC3\xA9 \xF0\x9F\x9A\x97 \xEF\xBF\xBD \xF4\x8F\xBF\xBF",
         "Caf\xC3\xA9 \xF0\x9F\x9A\x97 \xEF\xBF\xBD \xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases) {
        const std::string text = Doc("<currEvent><EventInfo><eventTask>" + c.inFile +
                                     "</eventTask></EventInfo></currEvent>");
        std::string why;
        const auto got = SaveHelper::Deserialize(text, &why);
        ASSERT_TRUE(got.has_value()) << c.name << ": " << why;
        ASSERT_EQ(got->currEvent.size(), 1u) << c.name;
        EXPECT_EQ(got->currEvent[0].eventTask, c.read) << c.name;
        // Cleaning has to settle in one pass; otherwise a save would change a little more with
        // each load.
        const auto again = SaveHelper::Deserialize(SaveHelper::Serialize(*got));
        ASSERT_TRUE(again.has_value()) << c.name;
        EXPECT_EQ(*again, *got) << c.name;
    }
}

// A refusal's reason quotes the file; it must be text a log or a terminal can take.
TEST(SaveHelper, ReasonsQuoteTheFileAsUtf8) {
    std::string why;
    // The stray byte is in a value here and in the root's name below, two places from which a
    // reason may quote.
    EXPECT_FALSE(SaveHelper::Deserialize(Doc("<totalCoins>1\xD2</totalCoins>"), &why));
    EXPECT_NE(why.find("1\xEF\xBF\xBD"), std::string::npos) << why;
    EXPECT_FALSE(SaveHelper::Deserialize("<Sav\xE9State/>", &why));
    EXPECT_NE(why.find("Sav\xEF\xBF\xBDState"), std::string::npos) << why;
}

// Whatever the record holds in memory, the file carries only characters XML 1.0 allows.
TEST(SaveHelper, WritesOnlyCharactersXmlAllows) {
    const std::string kBad = "\xEF\xBF\xBD";
    // The same cleaning as on reading, applied to text that was never read from a file.
    const struct {
        std::string inMemory;
        std::string written;
    } cases[] = {
        {"a\xD2z", "a" + kBad + "z"},
        {"\xED\xA0\x80", kBad},
        {"\xC0\xAF", kBad},
        {"x\xEF\xBF\xBEy\xEF\xBF\xBFz", "xyz"},
        {"\xF4\x8F\xBF\xBF \xE2\x9B\xBD", "\xF4\x8F\xBF\xBF \xE2\x9B\xBD"},
    };
    for (const auto& c : cases) {
        SaveState s;
        s.currEvent = {{c.inMemory, 0, 0, EventType_::NONE, EventType_::NONE}};
        const std::string text = SaveHelper::Serialize(s);
        // Looks at the written text itself: reading it back would clean it too and could hide a
        // bad byte in the file.
        EXPECT_NE(text.find("<eventTask>" + c.written + "</eventTask>"), std::string::npos)
            << c.written;
        const auto back = SaveHelper::Deserialize(text);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->currEvent[0].eventTask, c.written);
    }
}

// The declaration names UTF-16: a file really written so reads like the UTF-8 one.
TEST(SaveHelper, ReadsUtf16WithAByteOrderMark) {
    const std::u16string doc =
        u"<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n<SaveState><totalCoins>12.5</totalCoins>"
        u"<currEvent><EventInfo><eventTask>Caf\u00e9 \u26fd \U0001F697</eventTask></EventInfo>"
        u"<EventInfo><eventTask>a\xD800z\xDC00</eventTask></EventInfo></currEvent></SaveState>";
    // Lays out each 16-bit unit as two bytes in the order asked for, behind the matching mark.
    const auto bytes = [&](bool bigEndian, bool bom) {
        std::string out;
        if (bom) out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char16_t u : doc) {
            const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
            out += bigEndian ? hi : lo;
            out += bigEndian ? lo : hi;
        }
        return out;
    };
    SaveState expected;
    expected.totalCoins = 12.5;
    // Both unpaired halves become U+FFFD, as broken UTF-8 does, and the pair becomes one four-byte
    // character.
    expected.currEvent = {{"Caf\xC3\xA9 \xE2\x9B\xBD \xF0\x9F\x9A\x97", 0, 0, EventType_::NONE, EventType_::NONE},
                          {"a\xEF\xBF\xBDz\xEF\xBF\xBD", 0, 0, EventType_::NONE, EventType_::NONE}};
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"little-endian", bytes(false, true)},
        {"big-endian", bytes(true, true)},
        {"little-endian, odd last byte", bytes(false, true) + "\x20"},
    };
    for (const auto& c : cases) {
        std::string why;
        const auto got = SaveHelper::Deserialize(c.text, &why);
        ASSERT_TRUE(got.has_value()) << c.name << ": " << why;
        EXPECT_EQ(*got, expected) << c.name;
    }
    // Written as always: UTF-8 under the same declaration.
    EXPECT_EQ(SaveHelper::Serialize(expected).rfind("<?xml version=\"1.0\" encoding=\"utf-16\"?>\n", 0), 0u);
}

TEST(SaveHelper, EventTypesAreWrittenByName) {
    // Fixed points for names and numbers, spread from the first kind to the last: a kind inserted
    // or moved among them would shift a value and be noticed.
    const struct {
        EventType_ type;
        int value;
        const char* name;
    } anchors[] = {
        {EventType_::NONE, 0, "NONE"},
        {EventType_::COIN, 1, "COIN"},
        {EventType_::CAR_WASH, 9, "CAR_WASH"},
        {EventType_::VISIT_UPGRADE_PANEL, 14, "VISIT_UPGRADE_PANEL"},
        {EventType_::UPGRADE_CAR_WASH_L90, 23, "UPGRADE_CAR_WASH_L90"},
    };
    for (const auto& a : anchors) {
        EXPECT_EQ(static_cast<int>(a.type), a.value);
        EXPECT_STREQ(game::EventTypeName(a.type), a.name);
    }

    SaveState s;
    // Covers all 24 kinds. The second kind runs backwards, and v never equals 23 - v, so the two
    // fields of a record differ and a swap would show.
    for (int v = 0; v < 24; ++v) {
        const auto type = static_cast<EventType_>(v);
        ASSERT_NE(game::EventTypeName(type), nullptr) << v;
        EXPECT_EQ(game::EventTypeFromName(game::EventTypeName(type)), type) << v;
        s.currEvent.push_back({std::nullopt, 0, 0, type, static_cast<EventType_>(23 - v)});
    }
    const auto back = SaveHelper::Deserialize(SaveHelper::Serialize(s));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, s);

    // One past the last kind has no name, which callers see as null.
    EXPECT_EQ(game::EventTypeName(static_cast<EventType_>(24)), nullptr);
    EXPECT_EQ(game::EventTypeFromName("coin"), std::nullopt);
    EXPECT_EQ(game::EventTypeFromName(""), std::nullopt);

    // A corrupt in-memory value must not make the whole save unloadable.
    SaveState bad;
    // 99 has no name to write, yet the text must still load, with the kind falling back to NONE.
    bad.currEvent = {{std::nullopt, 0, 0, static_cast<EventType_>(99), EventType_::COIN}};
    const auto reread = SaveHelper::Deserialize(SaveHelper::Serialize(bad));
    ASSERT_TRUE(reread.has_value());
    EXPECT_EQ(reread->currEvent[0].eventType, EventType_::NONE);
}

}  // namespace

// A save point reuses the text of the one before when the record writes the same: that
// must hold exactly when the texts are the same, down to a sign of zero or a NaN's bits.
TEST(SaveHelper, WritesSameExactlyWhenTheTextsMatch) {
    const SaveState full = MakeFullState();
    // Names a change and applies it to a copy. No expected answer is listed, as it comes from
    // comparing the texts. Two rows part from plain equality: a zero's sign leaves the records
    // equal but writes -0 against 0, and a NaN for a NaN writes the same text from records that
    // are not equal.
    const std::vector<std::pair<const char*, std::function<void(SaveState&)>>> changes = {
        {"nothing", [](SaveState&) {}},
        {"a zero's sign", [](SaveState& s) { s.last2MinValue = 0.0; }},
        {"a coin", [](SaveState& s) { s.totalCoins += 1; }},
        {"the last bit of a float", [](SaveState& s) { s.timer = std::nextafter(s.timer, 1.0f); }},
        {"a NaN for a NaN", [](SaveState& s) { s.gameIncome = std::numeric_limits<double>::quiet_NaN(); }},
        {"a list's length", [](SaveState& s) { s.stationsUnlocked.pop_back(); }},
        {"a field of a record in a list", [](SaveState& s) { s.gasStationDetails[3].currStepLvl += 1; }},
        {"a field of the last vanity record", [](SaveState& s) { s.envVanityDeatils.back().incomeValue += 1; }},
        {"an event's text", [](SaveState& s) { s.currEvent[0].eventTask = "Serve 6 cars"; }},
        {"an event's text gone", [](SaveState& s) { s.currEvent[0].eventTask.reset(); }},
        {"an event's kind", [](SaveState& s) { s.currEvent[1].secondaryType = EventType_::STARS; }},
        {"a tick count", [](SaveState& s) { s.time2xTotalTicks = 2; }},
        {"a flag", [](SaveState& s) { s.isSoundOn = !s.isSoundOn; }},
    };
    // The base for the NaN row, which needs a NaN on both sides; starting from the full save it
    // would compare a number with a NaN.
    SaveState nan = full;
    nan.gameIncome = std::numeric_limits<double>::quiet_NaN();
    for (const auto& [what, change] : changes) {
        // The name is made a std::string so that == compares characters and not pointers.
        SaveState a = std::string(what) == "a NaN for a NaN" ? nan : full;
        SaveState b = a;
        change(b);
        const bool sameText = SaveHelper::Serialize(a) == SaveHelper::Serialize(b);
        EXPECT_EQ(SaveHelper::WritesSame(a, b), sameText) << what;
        // The answer must not depend on the order of the arguments.
        EXPECT_EQ(SaveHelper::WritesSame(b, a), sameText) << what;
    }
}
