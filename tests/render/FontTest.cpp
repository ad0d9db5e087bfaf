#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "render/Font.h"

namespace {

const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct Texels {
    float x0, y0, x1, y1;
};

Texels TexelsOf(const render::Font& font, const render::Font::Glyph& g) {
    const auto w = static_cast<float>(font.atlasWidth()), h = static_cast<float>(font.atlasHeight());
    return {g.u0 * w, g.v0 * h, g.u1 * w, g.v1 * h};
}

}  // namespace

// The atlas starts small and doubles as letters beyond the first ones come. Letters
// handed out before it grew must sample the very texels they did (the interface lays
// them out again once the generation moves), or a kept interface would change its
// pixels when a new letter shows up.
TEST(Font, GrowingTheAtlasKeepsEveryLettersTexels) {
    render::Font font;
    std::string error;
    if (!font.Load(kFontPath, error)) GTEST_SKIP() << error;
    const int startHeight = font.atlasHeight();
    EXPECT_LT(startHeight, font.atlasWidth()) << "the letters baked up front fit a strip";
    const uint64_t generation = font.generation();
    const std::string probe = "Ag$@W";
    Texels before[5];
    for (size_t i = 0; i < probe.size(); ++i) before[i] = TexelsOf(font, font.Get(static_cast<uint32_t>(probe[i])));

    // Latin-1, Latin Extended, Greek and Cyrillic: more than the strip holds.
    for (uint32_t c = 0xA0; c < 0x530 && font.atlasHeight() == startHeight; ++c) font.Get(c);
    ASSERT_GT(font.atlasHeight(), startHeight);
    EXPECT_NE(font.generation(), generation) << "letters laid out before must be laid out again";

    for (size_t i = 0; i < probe.size(); ++i) {
        const Texels now = TexelsOf(font, font.Get(static_cast<uint32_t>(probe[i])));
        EXPECT_EQ(now.x0, before[i].x0) << probe[i];
        EXPECT_EQ(now.y0, before[i].y0) << probe[i];
        EXPECT_EQ(now.x1, before[i].x1) << probe[i];
        EXPECT_EQ(now.y1, before[i].y1) << probe[i];
        EXPECT_EQ(now.y0, std::floor(now.y0)) << "on a texel edge";
    }
}

TEST(Font, AMissingFileIsAnError) {
    render::Font font;
    std::string error;
    EXPECT_FALSE(font.Load("/nonexistent/font.ttf", error));
    EXPECT_NE(error.find("cannot open font"), std::string::npos);
}
