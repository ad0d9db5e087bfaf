/*
 * Checks the rules that choose and describe drawing quality, with no window or GL context: plain
 * strings and levels go in, and the results are compared. One test maps renderer names to a
 * default level; the other takes the levels through their names and compares their settings in
 * rising order.
 */
#include <gtest/gtest.h>

#include "render/Quality.h"

using render::Quality;

TEST(QualityTest, DefaultFollowsTheGlRenderer) {
    // The AMD row holds "LLVM" yet expects High, so matching that word alone would wrongly put it
    // with llvmpipe at Low.
    const struct {
        const char* renderer;
        Quality expected;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", Quality::Low},
        {"softpipe", Quality::Low},
        {"Google SwiftShader", Quality::Low},
        {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)), SwiftShader driver)", Quality::Low},
        {"Microsoft Basic Render Driver", Quality::Low},
        {"", Quality::Low},
        {"Mali-G57 MC2", Quality::Medium},
        {"WebKit WebGL", Quality::Medium},
        {"Adreno (TM) 640", Quality::Medium},
        {"PowerVR Rogue GE8320", Quality::Medium},
        {"Apple GPU", Quality::Medium},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", Quality::High},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", Quality::High},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", Quality::High},
    };
    for (const auto& c : cases) EXPECT_EQ(render::DefaultQualityFor(c.renderer), c.expected) << c.renderer;
}

TEST(QualityTest, NamesRoundTripAndLevelsGrowInCost) {
    for (Quality q : {Quality::Low, Quality::Medium, Quality::High}) {
        // Must stop the test here on failure, since the next line dereferences the optional.
        ASSERT_TRUE(render::ParseQuality(render::QualityName(q)).has_value());
        EXPECT_EQ(*render::ParseQuality(render::QualityName(q)), q);
    }
    EXPECT_FALSE(render::ParseQuality("ultra").has_value());
    // Parsing is case-sensitive.
    EXPECT_FALSE(render::ParseQuality("Low").has_value());
    // Each level costs at least as much as the one below it in every respect.
    const Quality order[] = {Quality::Low, Quality::Medium, Quality::High};
    // Comparing neighbours is enough: Low ≤ Medium and Medium ≤ High give Low ≤ High.
    for (int i = 0; i + 1 < 3; ++i) {
        render::QualitySettings a = render::SettingsFor(order[i]), b = render::SettingsFor(order[i + 1]);
        EXPECT_LE(a.msaaSamples, b.msaaSamples);
        EXPECT_LE(a.shadowMapSize, b.shadowMapSize);
        EXPECT_LE(a.shadowTaps, b.shadowTaps);
        EXPECT_LE(a.sceneScale, b.sceneScale);
        EXPECT_LE(a.pixelLighting, b.pixelLighting);
    }
    // With the ordering above, this also caps the lower levels' scale at 1.
    EXPECT_EQ(render::SettingsFor(Quality::High).sceneScale, 1.0f) << "high draws at full resolution";
}
