/*
 * Plays the game once for each seed in child processes of this same executable, then boils their
 * results down to a report. RunSimulate starts the children through Spawn, no more at a time than
 * there are cores, and each writes a JSON summary to its standard output, which Spawn sends to a
 * file. Once all have ended, the summaries are parsed into one vector, and the Markdown, CSV and
 * plot script writers read from it. The CSV files must be complete before gnuplot runs, because
 * the script holds only their names and column numbers.
 */
#include "app/Simulate.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "game/scene/Content.h"
#include "platform/Ticks.h"

// POSIX leaves this declaration to the program. Spawn passes it on so that the children inherit
// the environment.
extern char** environ;

namespace app {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Every run starts on the same Monday morning, so that a seed replays exactly and the idle
// player's sessions fall at 09:00 and 21:00.
double StartClockSeconds() {
    // The platform's ticks have their own epoch, so the Unix epoch is subtracted before the
    // division turns the rest into seconds since 1970.
    return static_cast<double>(platform::TicksFromCivil(2026, 1, 5, 9) - platform::kUnixEpochTicks) /
           static_cast<double>(platform::kTicksPerSecond);
}

// The link gives the full path of the running executable. That matters because posix_spawn does
// not search PATH, so a bare command name in argv0 would not be found from another folder. argv0
// is only the fallback when the link cannot be read.
std::string SelfPath(const char* argv0) {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(argv0) : p.string();
}

// Fixed point, never an exponent, so the text suits command line arguments as well as tables. Text
// beyond 63 characters is cut, and a NaN comes out as letters.
std::string Num(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// One child process a seed: the real game, headless, isolated from the others.
struct Run {
    // Seeds count from 1, and the names of the run's files are built from this number.
    int seed = 0;
    // Stays -1 when no process was started, a value that the wait loop never matches.
    pid_t pid = -1;
    fs::path summary, log;
    // The raw status from wait, to be read with WIFEXITED and WEXITSTATUS. On Linux the initial -1
    // does not read as a normal exit, so a run that was never collected counts as failed.
    int status = -1;
};

// Fills in the run's file paths and process id, and returns without waiting for the child. The
// scratch folder `work` must exist already, since the child's output files are opened inside it.
bool Spawn(Run& r, const std::string& self, const Options& o, const fs::path& work) {
    r.summary = work / ("seed-" + std::to_string(r.seed) + ".json");
    r.log = work / ("seed-" + std::to_string(r.seed) + ".log");
    char step[32];
    // Nine significant digits bring a float back unchanged. Num with three decimals would turn a
    // step of 1/60 into 0.017 and change the simulation.
    std::snprintf(step, sizeof step, "%.9g", static_cast<double>(o.frameStep));
    std::vector<std::string> args = {self,
                                     "--headless",
                                     "--autoplay",
                                     "--player",
                                     o.player,
                                     "--game-seconds",
                                     Num(o.gameSeconds, 3),
                                     "--frame-step",
                                     step,
                                     "--seed",
                                     std::to_string(r.seed),
                                     "--clock-start",
                                     Num(StartClockSeconds(), 0),
                                     "--store",
                                     (work / ("seed-" + std::to_string(r.seed) + ".db")).string()};
    // The pointers lead into the strings of args, so args must be complete before this loop and
    // stay alive until posix_spawn returns. The null pointer after them marks the end of the list.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // Standard output becomes the summary file, which is later parsed as one JSON value, so the
    // child may print nothing else there. Messages belong on standard error, which goes to the
    // log.
    posix_spawn_file_actions_addopen(&files, 1, r.summary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, r.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // posix_spawn returns the error number itself instead of setting errno, so zero is the only
    // success.
    int rc = posix_spawn(&r.pid, self.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    return rc == 0;
}

// Takes a copy because it sorts. An even count gives the mean of the middle two: 1, 2, 3, 10 gives
// 2.5. An empty list gives NaN, and that test has to come before the indexing.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.empty()) return NAN;
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Game seconds as the table shows them.
std::string Time(double seconds) {
    // Minutes are kept up to 100 of them: 5940 s shows as 99.0 min, 6000 s as 1.7 h.
    if (seconds < 6000) return Num(seconds / 60, 1) + " min";
    return Num(seconds / 3600, 1) + " h";
}

std::string Coins(double v) {
    // The larger limit is tested first. 2500000 shows as 2.50 M, 12345 as 12.3 k, and 9999 is
    // still written out in full.
    if (v >= 1e6) return Num(v / 1e6, 2) + " M";
    if (v >= 1e4) return Num(v / 1e3, 1) + " k";
    return Num(v, 0);
}

struct Row {
    std::string what;
    std::vector<double> values;  // seeds that reached it
    // A plain function pointer, so a lambda given here cannot capture anything.
    std::string (*format)(double);
};

// A table row: min, median, max over the seeds that got there, and how many did.
std::string TableLine(const Row& r, int seeds) {
    std::string line = "| " + r.what + " | ";
    // minmax_element on an empty list would give end iterators that must not be dereferenced, so a
    // goal no seed reached gets its own line, with the same number of cells.
    if (r.values.empty()) return line + "never | | | 0 of " + std::to_string(seeds) + " |";
    auto [lo, hi] = std::minmax_element(r.values.begin(), r.values.end());
    line += r.format(*lo) + " | " + r.format(Median(r.values)) + " | " + r.format(*hi) + " | ";
    return line + std::to_string(r.values.size()) + " of " + std::to_string(seeds) + " |";
}

// The order is a contract with PlotScript, which picks columns by position counted from 1: $2 is
// coins, $3 income, $9 stations and $10 levels. WriteMedianTimeline also relies on the minute
// being first. Insert a column in the middle and the plots silently show the wrong data.
const char* kColumns[] = {"minute", "coins", "income", "earned", "coinsSpent", "carsServed", "stars", "diamonds",
                          "stations", "levels", "listEntries", "coinSteps", "looks", "items", "savePoints"};

void WriteTimeline(const fs::path& path, const json& timeline) {
    std::ofstream out(path);
    for (size_t c = 0; c < std::size(kColumns); ++c) out << (c ? "," : "") << kColumns[c];
    out << "\n";
    for (const auto& row : timeline) {
        for (size_t c = 0; c < std::size(kColumns); ++c) {
            // A key missing from a row counts as 0. A key that is present must hold a number, or
            // the conversion below throws.
            const json& v = row.value(kColumns[c], json(0));
            // Counts are written without decimals and other numbers with two, so 12 stays 12 while
            // 12.5 becomes 12.50.
            const bool whole = v.is_number_integer() || v.is_number_unsigned();
            out << (c ? "," : "") << (whole ? std::to_string(v.get<long long>()) : Num(v.get<double>(), 2));
        }
        out << "\n";
    }
}

// Coins earned per minute over the five minutes to `minute`, as the timeline has them.
std::optional<double> IncomeAt(const json& timeline, int minute) {
    // Entry minute - 1 holds the running total at that minute, so a run that ended sooner has no
    // answer. For minute 10 with 500 earned at minute 5 and 1500 at minute 10, the result is (1500
    // - 500) / 5 = 200. A window that would begin before the start is shortened and counts from
    // zero.
    if (static_cast<int>(timeline.size()) < minute) return std::nullopt;
    const int from = std::max(0, minute - 5);
    const double start = from == 0 ? 0.0 : timeline[static_cast<size_t>(from - 1)].value("earned", 0.0);
    const double end = timeline[static_cast<size_t>(minute - 1)].value("earned", 0.0);
    return (end - start) / (minute - from);
}

// Names in content order, so that an index into stationsBoughtAt also finds the name. Without a
// station array the list is empty and the callers write "station" and the index instead.
std::vector<std::string> StationNames() {
    std::vector<std::string> names;
    const json content = game::LoadContent("stations");
    if (content.contains("stations") && content["stations"].is_array()) {
        for (const auto& s : content["stations"]) names.push_back(s.value("name", std::string("station")));
    }
    return names;
}

std::string Markdown(const std::vector<json>& summaries, const Options& o) {
    const int seeds = static_cast<int>(summaries.size());
    const auto names = StationNames();
    std::vector<Row> rows;
    // `get` maps a summary to a value or to nothing, and seeds without a value are left out of
    // min, median and max. It is called before add returns, so the lambdas below may capture loop
    // variables by reference.
    auto add = [&](std::string what, auto get, std::string (*format)(double)) {
        Row r{std::move(what), {}, format};
        for (const auto& s : summaries) {
            if (std::optional<double> v = get(s)) r.values.push_back(*v);
        }
        rows.push_back(std::move(r));
    };
    // Anything but a number, such as null, means that the seed did not get there.
    auto number = [](const json& v) { return v.is_number() ? std::optional<double>(v.get<double>()) : std::nullopt; };
    add("first star", [&](const json& s) { return number(s["firstStarAt"]); }, Time);
    // The arrays can differ in length from seed to seed. The longest sets the number of rows, and
    // the getters check the bounds for the shorter ones.
    size_t stations = 0, stars = 0;
    for (const auto& s : summaries) {
        stations = std::max(stations, s["stationsBoughtAt"].size());
        stars = std::max(stars, s["starsAt"].size());
    }
    // Index 0 gets no row. WriteStations and the anyStation test in PlotScript start at 1 too, so
    // change all three together.
    for (size_t i = 1; i < stations; ++i) {
        const std::string name = i < names.size() ? names[i] : "station " + std::to_string(i);
        add(name + " bought", [&](const json& s) { return i < s["stationsBoughtAt"].size() ? number(s["stationsBoughtAt"][i]) : std::nullopt; },
            Time);
    }
    for (size_t n = 1; n <= stars; ++n) {
        add(std::to_string(n) + (n == 1 ? " star" : " stars"),
            [&](const json& s) { return n <= s["starsAt"].size() ? number(s["starsAt"][n - 1]) : std::nullopt; }, Time);
    }
    add("last purchase", [&](const json& s) { return number(s["lastPurchaseAt"]); }, Time);
    add("longest wait with nothing affordable (first 2 h)", [&](const json& s) { return number(s["longestWaitSeconds"]); },
        [](double v) { return Num(v, 0) + " s"; });
    for (int minute : {10, 30, 60, 120}) {
        // A run of 3600 s gets the rows for 10, 30 and 60 minutes but not the one for 120.
        if (minute * 60 > o.gameSeconds) continue;
        add("coins per minute at " + std::to_string(minute) + " min",
            [&](const json& s) { return IncomeAt(s["timeline"], minute); }, Coins);
    }
    std::ostringstream md;
    md << "# Simulated play: " << o.player << " player, " << seeds << (seeds == 1 ? " seed" : " seeds") << ", "
       << Time(o.gameSeconds) << " on the clock\n\n";
    md << "Times are the player's clock since the first launch (under SPEED UP a minute of it plays 1.7 of "
          "the game). Coins per minute: what came in (cars, tasks, conferences, "
          "time away), averaged over the five minutes to that point.\n\n";
    md << "| | min | median | max | seeds |\n|---|---|---|---|---|\n";
    for (const auto& r : rows) md << TableLine(r, seeds) << "\n";
    return md.str();
}

// The median of every column over the seeds, minute by minute, for the plots of all seeds at once.
void WriteMedianTimeline(const fs::path& path, const std::vector<json>& summaries) {
    // Goes on to the end of the longest timeline. A seed that has ended drops out of the later
    // medians, so the last rows may rest on fewer seeds. At least one value is always left for
    // each row.
    size_t minutes = 0;
    for (const auto& s : summaries) minutes = std::max(minutes, s["timeline"].size());
    std::ofstream out(path);
    for (size_t c = 0; c < std::size(kColumns); ++c) out << (c ? "," : "") << kColumns[c];
    out << "\n";
    for (size_t m = 0; m < minutes; ++m) {
        out << m + 1;
        for (size_t c = 1; c < std::size(kColumns); ++c) {
            std::vector<double> v;
            for (const auto& s : summaries) {
                if (m < s["timeline"].size()) v.push_back(s["timeline"][m].value(kColumns[c], 0.0));
            }
            // Two decimals even for counts, since the median of an even number of seeds can fall
            // between them: 3 and 4 levels give 3.50.
            out << "," << Num(Median(v), 2);
        }
        out << "\n";
    }
}

void WriteStations(const fs::path& path, const std::vector<json>& summaries) {
    const auto names = StationNames();
    std::ofstream out(path);
    out << "station,name,min,median,max,seeds\n";
    size_t stations = 0;
    for (const auto& s : summaries) stations = std::max(stations, s["stationsBoughtAt"].size());
    for (size_t i = 1; i < stations; ++i) {
        std::vector<double> v;
        for (const auto& s : summaries) {
            if (i < s["stationsBoughtAt"].size() && s["stationsBoughtAt"][i].is_number())
                v.push_back(s["stationsBoughtAt"][i].get<double>() / 60);
        }
        const std::string name = i < names.size() ? names[i] : "station " + std::to_string(i);
        if (v.empty()) {
            // A station no seed bought keeps its row, with NaN, which gnuplot treats as a missing
            // point. The name is quoted so that a comma in it does not split the field.
            out << i << ",\"" << name << "\",NaN,NaN,NaN,0\n";
            continue;
        }
        auto [lo, hi] = std::minmax_element(v.begin(), v.end());
        out << i << ",\"" << name << "\"," << Num(*lo, 2) << "," << Num(Median(v), 2) << "," << Num(*hi, 2) << ","
            << v.size() << "\n";
    }
}

// Each purchase's wait since the one before it, one block a seed.
void WriteWaits(const fs::path& path, const std::vector<json>& summaries) {
    std::ofstream out(path);
    out << "minute,waitSeconds\n";
    for (const auto& s : summaries) {
        // The first wait counts from the start of the clock. Purchases at 30, 45 and 105 s give
        // waits of 30, 15 and 60 s.
        double last = 0;
        for (const auto& p : s["purchases"]) {
            const double t = p.value("t", 0.0);
            out << Num(t / 60, 3) << "," << Num(t - last, 2) << "\n";
            last = t;
        }
        // Gnuplot begins a new `index` block only after two blank lines. With a single one, the
        // waits plot could not tell the seeds apart.
        out << "\n\n";
    }
}

// An empty frame with a note, where a run has nothing to draw: gnuplot refuses a plot of no points.
std::string NothingToPlot(const char* note) {
    // The dummy line at -1 lies below the y range, so only the note shows, and the range from 1 up
    // is also valid on a log axis. The label is removed afterwards or it would appear on the next
    // plot. The note sits in single quotes and must not contain one.
    return std::string("set label 1 '") + note + "' at graph 0.5, 0.5 center\nplot [0:1][1:10] -1 notitle\nunset label 1\n";
}

// Builds one script for four images. Gnuplot settings last until they are changed, so a range, log
// scale or key set for one plot carries over to the next unless it is reset; keep this in mind
// when moving or adding a plot.
std::string PlotScript(const std::vector<json>& summaries, const Options& o) {
    const int seeds = static_cast<int>(summaries.size());
    bool anyStation = false, anyPurchase = false;
    for (const auto& s : summaries) {
        for (size_t i = 1; i < s["stationsBoughtAt"].size(); ++i) anyStation |= s["stationsBoughtAt"][i].is_number();
        anyPurchase |= !s["purchases"].empty();
    }
    // The CSV files hold minutes, so xdiv is 60 for an axis in hours: minute 90 is drawn at 1.5. A
    // run of exactly three hours still uses minutes.
    const bool hours = o.gameSeconds > 3 * 3600;
    const std::string xdiv = hours ? "60.0" : "1.0", xunit = hours ? "hours" : "minutes";
    std::ostringstream g;
    g << "set terminal pngcairo size 960,640 font 'DejaVu Sans,11'\n"
         "set datafile separator ','\n"
         "set datafile columnheaders\n"
         "set grid\n"
         "set key outside right top\n"
         "seeds = "
      << seeds << "\nxdiv = " << xdiv << "\nwho = '" << o.player << " player'\n";
    // A log axis has no place for zero, so zero counts become NaN and are not drawn.
    g << "positive(v) = v > 0 ? v : NaN\n";
    // Coins and income: one line a seed, log scale since both grow by orders of magnitude.
    g << "set output 'coins.png'\n"
         "set multiplot layout 2,1 title 'Coins over time, '.who\n"
         "set logscale y\nset format y '10^{%L}'\n"
         "set xlabel 'clock time ("
      << xunit
      << ")'\n"
         "set ylabel 'coins in hand (coins)'\n"
         "set title 'Coins in hand'\n"
         "plot for [s=1:seeds] sprintf('timeline-%d.csv', s) using ($1/xdiv):(positive($2)) with lines lw 1.5 title sprintf('seed %d', s)\n"
         "set ylabel 'income (coins per minute)'\n"
         "set title 'Income: coins earned in each minute'\n"
         "plot for [s=1:seeds] sprintf('timeline-%d.csv', s) using ($1/xdiv):(positive($3)) with lines lw 1 title sprintf('seed %d', s)\n"
         "unset multiplot\n"
         "set format y '%g'\n";
    // Purchases by kind: the median seed's counts, log scale since levels run to hundreds.
    g << "set output 'purchases.png'\n"
         "set title sprintf('Purchases so far by kind, median of %d seeds, ', seeds).who\n"
         "set ylabel 'purchases (count, cumulative)'\n"
         "set key inside right bottom opaque box\n"
         "set yrange [0.8:*]\n"
         "plot 'timeline-median.csv' using ($1/xdiv):(positive($10)) with lines lw 2 title 'station levels', "
         "'' using ($1/xdiv):(positive($9)) with lines lw 2 title 'stations owned', "
         "'' using ($1/xdiv):(positive($11)) with lines lw 2 title 'upgrade-list entries', "
         "'' using ($1/xdiv):(positive($12)) with lines lw 2 title 'shop coin steps', "
         "'' using ($1/xdiv):(positive($13)) with lines lw 2 title 'looks (diamonds)', "
         "'' using ($1/xdiv):(positive($14)) with lines lw 2 title 'decorations (diamonds)'\n";
    // When each station was bought: median bar, min-max whiskers.
    g << "set output 'stations.png'\n"
         "set yrange [*:*]\n"
         "set key noopaque nobox\n"
         "unset logscale y\n"
         "set title sprintf('Time to buy each station, %d seeds, ', seeds).who\n"
         "set xlabel 'station'\n"
         "set ylabel 'bought at (clock time, "
      << xunit
      << ")'\n"
         "set yrange [0:*]\n"
         "set offsets 0, 0, graph 0.08, 0\n"
         "set style fill solid 0.5 border -1\n"
         "set boxwidth 0.6\n"
         "set key inside left top\n"
      << (anyStation ? "plot 'stations.csv' using 1:($4/xdiv):xtic(2) with boxes title 'median', "
                       "'' using 1:($4/xdiv):($3/xdiv):($5/xdiv) with yerrorbars lw 2 pt 7 title 'min to max'\n"
                     : NothingToPlot("no station bought yet"))
      << "set yrange [*:*]\n"
         "set offsets 0, 0, 0, 0\n";
    // Waits between purchases: every purchase, log scale, with the two-minute mark.
    g << "set output 'waits.png'\n"
         "set title sprintf('Wait since the previous purchase (levels, stations, upgrades), %d seeds, ', seeds).who\n"
         "set xlabel 'clock time of the purchase ("
      << xunit
      << ")'\n"
         "set ylabel 'wait (seconds)'\n"
         "set logscale y\n"
         "set key outside right top\n"
      << (anyPurchase ? "plot for [s=0:seeds-1] 'waits.csv' index s using ($1/xdiv):(positive($2)) with points pt 7 "
                        "ps 0.5 title sprintf('seed %d', s+1), 120 with lines dt 2 lw 2 lc rgb 'red' title '2 minutes'\n"
                      : NothingToPlot("nothing bought yet"));
    return g.str();
}

// Looks through PATH for an executable file, without starting a shell. Empty entries are skipped,
// and an unset PATH falls back to two usual folders.
bool HaveGnuplot() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (!dir.empty() && access((fs::path(dir) / "gnuplot").c_str(), X_OK) == 0) return true;
    }
    return false;
}

}  // namespace

// Returns 1 if a folder cannot be made or any run fails. Missing or failing gnuplot is only logged
// and still returns 0, because the data files are complete by then.
int RunSimulate(const Options& o, const char* argv0, std::ostream& log) {
    const fs::path outDir = o.outDir;
    std::error_code ec;
    fs::create_directories(outDir, ec);
    if (ec || !fs::is_directory(outDir)) {
        log << "roadside: cannot write the report folder " << outDir.string() << "\n";
        return 1;
    }
    // The seeds' stores are thrown away after the run: memory is the place for them where
    // there is a memory file system, since every served car is a save point.
    const fs::path scratch = access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string work = (scratch / "roadside-simulate-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so from here on `work` holds the real folder
    // name.
    if (!mkdtemp(work.data())) {
        log << "roadside: cannot make a scratch folder\n";
        return 1;
    }
    const std::string self = SelfPath(argv0);
    const auto wallStart = std::chrono::steady_clock::now();

    std::vector<Run> runs(static_cast<size_t>(o.seeds));
    // hardware_concurrency may return 0 when the count is unknown, and with no lanes no run would
    // ever start.
    const size_t lanes = std::max(1u, std::thread::hardware_concurrency());
    size_t next = 0, running = 0;
    bool spawnFailed = false;
    for (size_t i = 0; i < runs.size(); ++i) runs[i].seed = static_cast<int>(i) + 1;
    // Fills the free lanes, then blocks until a child ends. With ten seeds and four lanes, seeds 1
    // to 4 start together and seed 5 follows as soon as one of them is done.
    while (next < runs.size() || running > 0) {
        while (next < runs.size() && running < lanes) {
            if (!Spawn(runs[next], self, o, work)) {
                spawnFailed = true;
                runs[next].pid = -1;
            } else {
                ++running;
            }
            ++next;
        }
        // Reached with nothing running when the remaining starts failed; there is no child left to
        // wait for.
        if (running == 0) break;
        int status = 0;
        pid_t done = wait(&status);
        if (done < 0) break;
        for (auto& r : runs) {
            if (r.pid == done) {
                r.status = status;
                --running;
            }
        }
    }

    std::vector<json> summaries;
    for (const auto& r : runs) {
        std::ifstream in(r.summary);
        // With exceptions off, unreadable text gives a discarded value, which fails the is_object
        // test below.
        json j = json::parse(in, nullptr, false);
        // A single failed run stops the report, so its medians cover every requested seed.
        // Returning here skips the removal of the scratch folder, and the log named in the message
        // can still be read.
        if (spawnFailed || !WIFEXITED(r.status) || WEXITSTATUS(r.status) != 0 || !j.is_object()) {
            log << "roadside: the run of seed " << r.seed << " failed (its log: " << r.log.string() << ")\n";
            return 1;
        }
        j["seed"] = r.seed;
        summaries.push_back(std::move(j));
    }

    json list = json::array();
    for (const auto& s : summaries) {
        WriteTimeline(outDir / ("timeline-" + std::to_string(s["seed"].get<int>()) + ".csv"), s["timeline"]);
        json copy = s;
        // The timeline already has its own CSV file, so summary.json leaves it out.
        copy.erase("timeline");
        list.push_back(std::move(copy));
    }
    // The temporary stream is closed at the end of the statement, so the file is written out
    // before gnuplot starts.
    std::ofstream(outDir / "summary.json") << list.dump(2) << "\n";
    std::ofstream(outDir / "summary.md") << Markdown(summaries, o);
    WriteMedianTimeline(outDir / "timeline-median.csv", summaries);
    WriteStations(outDir / "stations.csv", summaries);
    WriteWaits(outDir / "waits.csv", summaries);
    std::ofstream(outDir / "plots.gp") << PlotScript(summaries, o);
    // The summaries are in memory by now, so the children's files can go. A failed removal does
    // not affect the result.
    fs::remove_all(work, ec);

    if (!HaveGnuplot()) {
        log << "roadside: gnuplot not found (apt-get install gnuplot-nox): wrote the CSV, JSON and Markdown, no plots\n";
    } else {
        // The script names its CSV files and images without a folder, so gnuplot has to run inside
        // the report folder.
        const std::string cmd = "cd '" + outDir.string() + "' && gnuplot plots.gp 2>gnuplot.log";
        if (std::system(cmd.c_str()) != 0) log << "roadside: gnuplot failed; see " << (outDir / "gnuplot.log").string() << "\n";
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    log << "simulate: " << o.seeds << (o.seeds == 1 ? " seed" : " seeds") << " of " << Num(o.gameSeconds, 0)
        << " game seconds, " << o.player << " player, in " << Num(wall, 1) << " s; report in " << outDir.string() << "\n";
    return 0;
}

}  // namespace app
