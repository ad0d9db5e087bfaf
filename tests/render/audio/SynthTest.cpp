/*
 * Makes clips by name and measures their samples: the peak of each listed clip, and for the loops
 * also the join from last sample to first. The lists near the end decide which clip gets which
 * checks, so a new loop belongs in both. A name outside the known ones must still give samples but
 * be reported as unknown. With ROADSIDE_WAV_DIR set, the clips of the first list are also written
 * out as files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "render/audio/Synth.h"

namespace {

using render::audio::SynthesizeClip;

constexpr float kFull = 32767.0f;

struct ClipCase {
    const char* name;
    bool loops;
};

// GoogleTest finds this by argument-dependent lookup and prints the clip's name in failures
// instead of the raw bytes of the struct.
void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

// The range must lie within s and count must be above zero. The sum is a double because one square
// can reach 2^30 and a clip has many thousands of them.
float Rms(const std::vector<int16_t>& s, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count; ++i) sum += static_cast<double>(s[i]) * s[i];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(count)));
}

// The clip as a 16-bit mono WAV file, to listen to and look at.
void WriteWav(const std::filesystem::path& path, const std::vector<int16_t>& pcm, int rate) {
    std::ofstream out(path, std::ios::binary);
    // WAV numbers are little-endian and these bytes go out as they lie in memory, so this counts
    // on a little-endian machine.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<uint32_t>(pcm.size() * 2);
    out.write("RIFF", 4);
    // The size leaves out the 8 bytes up to and including itself: 1000 samples are 2000 bytes of
    // data, 2036 here, in a file of 2044.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * 2));
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(bytes));
}

class Clips : public ::testing::TestWithParam<ClipCase> {};

}  // namespace

TEST_P(Clips, AreKnownUnclippedAndAudible) {
    const ClipCase& c = GetParam();
    bool known = false;
    const render::audio::Clip clip = SynthesizeClip(c.name, &known);
    const std::vector<int16_t>& pcm = clip.pcm;
    EXPECT_TRUE(known);
    ASSERT_FALSE(pcm.empty());
    if (const char* dir = std::getenv("ROADSIDE_WAV_DIR")) WriteWav(std::filesystem::path(dir) / (std::string(c.name) + ".wav"), pcm, clip.rate);

    int peak = 0;
    for (int16_t v : pcm) peak = std::max(peak, std::abs(static_cast<int>(v)));
    // With full scale at 32767, the two limits let the peak lie between 9831 and 26213.
    EXPECT_LE(static_cast<float>(peak), 0.8f * kFull) << "headroom: never near full scale";
    EXPECT_GE(static_cast<float>(peak), 0.3f * kFull) << "not lost under the others";
}

// A loop's last sample runs into its first: no jump there beyond the clip's own motion,
// and no dip or swell of loudness either side of the seam.
class Loops : public ::testing::TestWithParam<ClipCase> {};

TEST_P(Loops, RunOnWithoutASeam) {
    const ClipCase& c = GetParam();
    const render::audio::Clip clip = SynthesizeClip(c.name);
    const std::vector<int16_t>& pcm = clip.pcm;
    const size_t n = pcm.size();
    // Stops the test here on a short clip, since the steps below divide by n - 1 and read the
    // first and last samples.
    ASSERT_GE(n, static_cast<size_t>(8 * clip.rate)) << "long enough not to nag";

    double sq = 0, mean = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        double d = pcm[i + 1] - pcm[i];
        sq += d * d;
        mean += pcm[i];
    }
    const double stepRms = std::sqrt(sq / static_cast<double>(n - 1));
    // The jump is judged against the clip's usual step, so a lively clip may jump further: a
    // stepRms of 200 allows 801.
    const double seam = std::abs(static_cast<double>(pcm[0]) - pcm[n - 1]);
    EXPECT_LE(seam, 4.0 * stepRms + 1.0) << "a click where the loop starts again";
    EXPECT_LE(std::abs(mean / static_cast<double>(n)), 0.01 * kFull) << "no offset to thump at start and stop";

    // Loudness in tenths of a second: from the last to the first no bigger a change than
    // from one to the next anywhere inside (a tune's downbeat is louder than its last beat).
    const size_t window = static_cast<size_t>(clip.rate / 10);
    std::vector<float> level;
    // Only whole windows are taken; what is left over at the end is covered by tail, which is
    // measured back from the last sample.
    for (size_t at = 0; at + window <= n; at += window) level.push_back(Rms(pcm, at, window));
    float inside = 1;
    for (size_t i = 0; i + 1 < level.size(); ++i) {
        // Larger over smaller, so a rise and a fall count alike: 2000 beside 3000 gives 1.5, and
        // the seam may then reach 1.65.
        inside = std::max(inside, std::max(level[i], level[i + 1]) / std::min(level[i], level[i + 1]));
    }
    const float tail = Rms(pcm, n - window, window), head = level.front();
    const float whole = Rms(pcm, 0, n);
    // Comparing head with tail alone would pass a loop that fades equally at both ends, so each is
    // also held against the whole clip.
    EXPECT_GT(head, 0.25f * whole) << "no fade-in at the start";
    EXPECT_GT(tail, 0.25f * whole) << "no fade-out at the end";
    EXPECT_LE(std::max(head, tail) / std::min(head, tail), inside * 1.1f) << "a change of loudness at the seam";
}

// The clip names become test names, so each must be unique in its list and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Synth, Clips,
                         ::testing::Values(ClipCase{"tap", false}, ClipCase{"click", false}, ClipCase{"coin", false},
                                           ClipCase{"horn", false}, ClipCase{"cheering", false},
                                           ClipCase{"levelup", false}, ClipCase{"unlock", false},
                                           ClipCase{"music", true}, ClipCase{"ambient", true}),
                         [](const auto& param) { return std::string(param.param.name); });
INSTANTIATE_TEST_SUITE_P(Synth, Loops, ::testing::Values(ClipCase{"music", true}, ClipCase{"ambient", true}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(Synth, AnUnknownNameIsABlipAndSaysSo) {
    // Starts as true so that the check passes only if SynthesizeClip itself writes false.
    bool known = true;
    const render::audio::Clip clip = SynthesizeClip("no such sound", &known);
    EXPECT_FALSE(known);
    EXPECT_FALSE(clip.pcm.empty());
}
