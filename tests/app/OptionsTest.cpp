/*
 * Tests the command line at two levels. Parse calls app::ParseOptions in this process and looks at
 * the resulting Options or its error text, which suits the long tables of accepted and refused
 * input. RunBinary starts the built game in a child process and catches its exit status and both
 * output streams, for what only a whole run shows: the help text, the version line and the way
 * errors are printed. An empty error string means that the arguments were accepted.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/Options.h"

namespace {

namespace fs = std::filesystem;

// Builds an argv as main would get it: the program name first and a null pointer last, which the
// count leaves out. Taking args by value gives the parser writable strings of its own.
app::Options Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "roadside");
    std::vector<char*> argv;
    // The pointers are taken only after the insert above, because inserting moves the strings and
    // would leave earlier pointers dangling.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return app::ParseOptions(static_cast<int>(args.size()), argv.data());
}

// A file that is missing or cannot be opened gives an empty string, so a child that never wrote
// looks the same as one that wrote nothing.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The status stays -1 unless the child exited by itself, so a failed fork or a death by signal
// cannot be taken for a real exit code.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// The built game binary, with its output caught in files (no shell, so no quoting).
Outcome RunBinary(const std::vector<std::string>& args) {
    // The process id keeps test processes running side by side out of each other's files. Calls
    // within one process share the name, which works because each call waits for its child and
    // removes the directory before it returns.
    fs::path dir = fs::temp_directory_path() / ("roadside-options-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path out = dir / "out", err = dir / "err";
    std::vector<std::string> all{ROADSIDE_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    // The argument array is made before the fork, so the child has little to do but open files,
    // redirect its output and call execv.
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Descriptors 1 and 2 survive execv, so the game writes into the files without knowing it.
        dup2(o, 1);
        dup2(e, 2);
        execv(argv[0], argv.data());
        // Reached only if execv fails. _exit skips the exit handlers and the flushing of buffers
        // copied from the test process, which would otherwise print its pending output twice. 127
        // is what a shell returns for a command it cannot run.
        _exit(127);
    }
    Outcome r;
    int ws = 0;
    if (pid > 0 && waitpid(pid, &ws, 0) == pid && WIFEXITED(ws)) r.status = WEXITSTATUS(ws);
    // The files are read after waitpid, when the child can write no more.
    r.out = Slurp(out);
    r.err = Slurp(err);
    fs::remove_all(dir);
    return r;
}

// One accepted command line, with a predicate over just the fields that this line should set.
struct Accepted {
    std::vector<std::string> args;
    std::function<bool(const app::Options&)> holds;
    const char* what;
};

}  // namespace

TEST(OptionsTest, ReadsEveryOptionAndCommand) {
    // Several rows fix rules that are easy to break: -1 stands for no panel and for no frame cap
    // given, so 0 remains a real value for both; a value may start with a single minus, as in
    // --drag -4000,250.5; options may come before or after the command words; and the last of a
    // repeated option counts.
    const std::vector<Accepted> cases = {
        {{}, [](auto& o) { return !o.headless && o.gameSeconds == 60 && o.openPanel == -1 && o.command.empty(); },
         "defaults"},
        {{"--headless", "--autoplay"}, [](auto& o) { return o.headless && o.autoplay; }, "flags"},
        {{"--game-seconds", "3600"}, [](auto& o) { return o.gameSeconds == 3600; }, "game seconds"},
        {{"--game-seconds", "0.5"}, [](auto& o) { return o.gameSeconds == 0.5; }, "fractional game seconds"},
        {{"--frame-step", "0.1"}, [](auto& o) { return o.frameStep == 0.1f; }, "frame step"},
        {{"--seed", "18446744073709551615"}, [](auto& o) { return o.seed == UINT64_MAX; }, "largest seed"},
        {{"--store", "/tmp/a b.db"}, [](auto& o) { return o.storePath == "/tmp/a b.db"; }, "store"},
        {{"--screenshot", "s.png", "--frames", "400"},
         [](auto& o) { return o.screenshot == "s.png" && o.frames == 400; }, "screenshot"},
        {{"--size", "720x1280"}, [](auto& o) { return o.width == 720 && o.height == 1280; }, "size"},
        {{"--open-panel", "0"}, [](auto& o) { return o.openPanel == 0; }, "first station's panel"},
        {{"--open-panel", "3"}, [](auto& o) { return o.openPanel == 3; }, "fourth station's panel"},
        {{"--open-shop", "1"}, [](auto& o) { return o.openShop == 1; }, "the shop's second tab"},
        {{"--open-conference"}, [](auto& o) { return o.openConference; }, "the press conference"},
        {{"--open-settings"}, [](auto& o) { return o.openSettings; }, "the settings panel"},
        {{"--drag", "-4000,250.5"}, [](auto& o) { return o.dragX == -4000 && o.dragY == 250.5f; }, "a drag of the view"},
        {{"--wait-for-car"}, [](auto& o) { return o.waitForCar; }, "a car being served"},
        {{"--seed", "1", "--seed", "9"}, [](auto& o) { return o.seed == 9; }, "the last of a repeat wins"},
        {{"save", "export", "--store", "x.db"},
         [](auto& o) { return o.command == std::vector<std::string>{"save", "export"} && o.storePath == "x.db"; },
         "save export"},
        {{"--store", "x.db", "save", "import", "in.xml"},
         [](auto& o) { return o.command == std::vector<std::string>{"save", "import", "in.xml"}; }, "save import"},
        {{"save", "show"}, [](auto& o) { return o.command.size() == 2; }, "save show"},
        {{"--help"}, [](auto& o) { return o.help; }, "help"},
        {{"-h"}, [](auto& o) { return o.help; }, "short help"},
        {{"--seed", "x", "--help"}, [](auto& o) { return o.help; }, "help wins over a bad value"},
        {{"frobnicate", "-h"}, [](auto& o) { return o.help; }, "help wins over a bad command"},
        {{"--version"}, [](auto& o) { return o.version && !o.help; }, "version"},
        {{"--clock-offset", "7200"}, [](auto& o) { return o.clockOffsetSeconds == 7200; }, "clock ahead"},
        {{"--clock-offset", "-90.5"}, [](auto& o) { return o.clockOffsetSeconds == -90.5; }, "clock behind"},
        {{"--version", "--seed", "x"}, [](auto& o) { return o.version; }, "version wins over a bad value"},
        {{}, [](auto& o) { return o.fps == -1 && o.quality.empty(); }, "the display's rate and the renderer's quality"},
        {{"--fps", "30"}, [](auto& o) { return o.fps == 30; }, "frame cap"},
        {{"--fps", "0"}, [](auto& o) { return o.fps == 0; }, "uncapped"},
        {{"--fps", "1000"}, [](auto& o) { return o.fps == 1000; }, "highest cap"},
        {{"--quality", "low"}, [](auto& o) { return o.quality == "low"; }, "low quality"},
        {{"--quality", "medium"}, [](auto& o) { return o.quality == "medium"; }, "medium quality"},
        {{"--quality", "high"}, [](auto& o) { return o.quality == "high"; }, "high quality"},
        {{}, [](auto& o) { return o.player == "greedy" && !o.clockStart && o.seeds == 1; }, "the greedy player by default"},
        {{"--headless", "--autoplay", "--player", "idle"}, [](auto& o) { return o.player == "idle"; }, "idle player"},
        {{"--clock-start", "1767603600"}, [](auto& o) { return o.clockStart == 1767603600.0; }, "a fixed clock start"},
        {{"simulate", "--game-seconds", "600", "--seeds", "8", "--out", "r", "--player", "casual"},
         [](auto& o) {
             return o.command == std::vector<std::string>{"simulate"} && o.seeds == 8 && o.outDir == "r" &&
                    o.player == "casual" && o.gameSeconds == 600;
         },
         "simulate"},
    };
    for (const auto& c : cases) {
        app::Options o = Parse(c.args);
        // This also holds for the rows where help or version stands beside bad input: the request
        // must clear or prevent the error, not just set its flag.
        EXPECT_EQ(o.error, "") << c.what;
        EXPECT_TRUE(c.holds(o)) << c.what;
    }
}

TEST(OptionsTest, RefusesBadInputWithOneLineSayingWhatIsWrong) {
    // The messages are compared whole, so a change of wording must be made here too. A word that
    // starts with two dashes is not taken as a value, so "--fps --headless" lacks one, while "-1"
    // and the empty string are taken and then refused. The twenty nines of the long seed exceed
    // the 64-bit maximum, 18446744073709551615, and must not wrap round. With two mistakes on a
    // line, the first is reported.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--seed", "x"}, "bad --seed 'x': expected a whole number, 0 or more"},
        {{"--seed", "-1"}, "bad --seed '-1': expected a whole number, 0 or more"},
        {{"--seed", "99999999999999999999"}, "bad --seed '99999999999999999999': expected a whole number, 0 or more"},
        {{"--game-seconds", "10s"}, "bad --game-seconds '10s': expected seconds, 0 or more"},
        {{"--game-seconds", "-5"}, "bad --game-seconds '-5': expected seconds, 0 or more"},
        {{"--game-seconds", "inf"}, "bad --game-seconds 'inf': expected seconds, 0 or more"},
        {{"--frame-step", "0"}, "bad --frame-step '0': expected seconds, more than 0"},
        {{"--frame-step", "nan"}, "bad --frame-step 'nan': expected seconds, more than 0"},
        {{"--frames", "many"}, "bad --frames 'many': expected a whole number, 0 or more"},
        {{"--open-panel", "-1"}, "bad --open-panel '-1': expected a station number, 0 or more"},
        {{"--open-shop", "x"}, "bad --open-shop 'x': expected a tab number, 0 or more"},
        {{"--open-panel", "first"}, "bad --open-panel 'first': expected a station number, 0 or more"},
        {{"--open-panel", "1.5"}, "bad --open-panel '1.5': expected a station number, 0 or more"},
        {{"--open-panel", ""}, "bad --open-panel '': expected a station number, 0 or more"},
        {{"--size", "720"}, "bad --size '720': expected WxH"},
        {{"--drag", "40"}, "bad --drag '40': expected DX,DY in pixels"},
        {{"--drag", "1,inf"}, "bad --drag '1,inf': expected DX,DY in pixels"},
        {{"--clock-offset", "2h"}, "bad --clock-offset '2h': expected seconds, negative allowed, within a century"},
        {{"--clock-offset", "1e12"}, "bad --clock-offset '1e12': expected seconds, negative allowed, within a century"},
        {{"--clock-offset", "nan"}, "bad --clock-offset 'nan': expected seconds, negative allowed, within a century"},
        {{"--size", "0x100"}, "bad --size '0x100': expected WxH"},
        {{"--fps", "-1"}, "bad --fps '-1': expected frames a second, 0 (uncapped) to 1000"},
        {{"--fps", "60.5"}, "bad --fps '60.5': expected frames a second, 0 (uncapped) to 1000"},
        {{"--fps", "1001"}, "bad --fps '1001': expected frames a second, 0 (uncapped) to 1000"},
        {{"--fps", "fast"}, "bad --fps 'fast': expected frames a second, 0 (uncapped) to 1000"},
        {{"--quality", "ultra"}, "bad --quality 'ultra': expected low, medium or high"},
        {{"--quality", "HIGH"}, "bad --quality 'HIGH': expected low, medium or high"},
        {{"--quality"}, "--quality needs a value"},
        {{"--fps", "--headless"}, "--fps needs a value"},
        {{"--seed"}, "--seed needs a value"},
        {{"--store", "--headless"}, "--store needs a value"},
        {{"--fast"}, "unknown option '--fast'"},
        {{"-x"}, "unknown option '-x'"},
        {{"--seed", "x", "--fast"}, "bad --seed 'x': expected a whole number, 0 or more"},
        {{"frobnicate"}, "unknown command 'frobnicate'"},
        {{"save"}, "save needs one of export, import FILE, show"},
        {{"save", "frobnicate"}, "unknown command 'save frobnicate'"},
        {{"save", "import"}, "save import needs a FILE"},
        {{"save", "show", "extra"}, "unexpected argument 'extra' after save show"},
        {{"--player", "lazy"}, "bad --player 'lazy': expected greedy, casual or idle"},
        {{"--clock-start", "-1"}, "bad --clock-start '-1': expected seconds after 1970-01-01 00:00, 0 or more"},
        {{"simulate", "--out", "r", "--seeds", "0"}, "bad --seeds '0': expected a whole number from 1 to 1000"},
        {{"simulate", "--seeds", "2"}, "simulate needs --out DIR"},
        {{"simulate", "now", "--out", "r"}, "unexpected argument 'now' after simulate"},
        {{"save", "import", "a.xml", "b.xml"}, "unexpected argument 'b.xml' after save import"},
    };
    for (const auto& [args, error] : cases) {
        app::Options o = Parse(args);
        EXPECT_EQ(o.error, error) << args[0];
        EXPECT_EQ(o.error.find('\n'), std::string::npos);
    }
    // Since -1 means no panel, a refused number must not reach the field, or later code that tests
    // for -1 would see -4 as a panel.
    EXPECT_EQ(Parse({"--open-panel", "-4"}).openPanel, -1) << "a refused panel is no panel";
}

// Help that was asked for is a normal result: it goes to standard output with status 0 and leaves
// standard error empty. A new option has to be added to this list by hand to be covered.
TEST(OptionsTest, HelpListsEveryOptionAndCommandAndExitsZero) {
    Outcome r = RunBinary({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    for (const char* item : {"--headless", "--autoplay", "--game-seconds", "--frame-step", "--seed", "--store",
                             "--screenshot", "--frames", "--size", "--open-panel", "--drag", "--wait-for-car", "--help", "--version",
                             "--clock-offset", "--fps", "--quality", "--player", "--clock-start", "--seeds", "--out",
                             "simulate --game-seconds N", "save export",
                             "save import FILE", "save show"}) {
        EXPECT_NE(r.out.find(item), std::string::npos) << item;
    }
    EXPECT_EQ(RunBinary({"-h"}).out, r.out);
    EXPECT_NE(r.out.find("--version"), std::string::npos);
    Outcome v = RunBinary({"--version"});
    EXPECT_EQ(v.status, 0);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(v.out.rfind("roadside ", 0), 0u) << v.out;
    // The first newline being the last character means one line, properly ended.
    EXPECT_EQ(v.out.find('\n'), v.out.size() - 1) << "one line";
}

// Refused input gives status 2, nothing on standard output and a single line on standard error
// that starts with the program's name and mentions --help. A script reading the output thus never
// gets an error mixed into it.
TEST(OptionsTest, BadValueExitsTwoWithOneHintedLine) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--headless", "--seed", "x"}, {"frobnicate"}, {"save", "frobnicate"}, {"--fps", "-5"},
          {"--quality", "ultra"}}) {
        Outcome r = RunBinary(args);
        EXPECT_EQ(r.status, 2) << args.back();
        EXPECT_EQ(r.out, "");
        // Must come before the newline check: for an empty string find returns npos, and size() -
        // 1 wraps round to that same value, so the check would pass.
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.rfind("roadside: ", 0), 0u) << r.err;
    }
    EXPECT_NE(RunBinary({"--seed", "x"}).err.find("bad --seed 'x'"), std::string::npos);
}
