// Which tiles of the interface are drawn again and which are laid over the scene.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "render/UiRendererTiles.h"

namespace {

using render::UiTiles;
constexpr int T = UiTiles::kTile;

struct Quad {
    glm::ivec4 box;
    uint64_t fingerprint;
};

// One frame of quads; the tiles left as they are after it.
void Frame(UiTiles& tiles, const std::vector<Quad>& quads) {
    tiles.BeginFrame();
    for (const Quad& q : quads) tiles.Add(q.box, q.fingerprint);
    tiles.EndFrame();
}

std::set<std::pair<int, int>> Dirty(const UiTiles& tiles) {
    std::set<std::pair<int, int>> out;
    for (int r = 0; r < tiles.rows(); ++r) {
        for (int c = 0; c < tiles.columns(); ++c) {
            if (tiles.dirty(c, r)) out.insert({c, r});
        }
    }
    return out;
}

// The tiles a set of pixel rectangles covers; each tile at most once.
std::set<std::pair<int, int>> TilesOf(const std::vector<glm::ivec4>& rects) {
    std::set<std::pair<int, int>> out;
    for (const glm::ivec4& r : rects) {
        for (int y = r.y; y < r.w; y += T) {
            for (int x = r.x; x < r.z; x += T) EXPECT_TRUE(out.insert({x / T, y / T}).second) << "tile drawn twice";
        }
    }
    return out;
}

// A panel over tiles 1..7 across and 1..4 up with a counter on tiles 2..3 of row 2, in a
// window of 25 x 15 tiles.
constexpr int kW = 25 * T, kH = 15 * T;
const Quad kPanel{{T + 4, T + 4, 7 * T + 8, 5 * T}, 1};
const Quad kCounter{{2 * T + 4, 2 * T + 4, 4 * T - 4, 3 * T - 2}, 2};

TEST(UiTiles, AnUnchangedFrameDrawsNothingAgain) {
    UiTiles tiles;
    tiles.Resize(kW, kH);
    Frame(tiles, {kPanel, kCounter});
    EXPECT_EQ(tiles.dirtyCount(), tiles.coveredCount()) << "a new cache holds nothing";
    Frame(tiles, {kPanel, kCounter});
    EXPECT_EQ(tiles.dirtyCount(), 0);
    EXPECT_TRUE(tiles.DirtyRects(8).empty());
    EXPECT_EQ(tiles.coveredCount(), 7 * 4);
}

TEST(UiTiles, ChangedQuadsDirtyTheTilesTheyTouchedAndTouch) {
    struct Case {
        const char* what;
        std::vector<Quad> next;
        std::set<std::pair<int, int>> dirty;
    };
    const std::vector<Case> cases = {
        {"the counter changes", {kPanel, {kCounter.box, 3}}, {{2, 2}, {3, 2}}},
        // Its old place shows the panel alone now, its new one has it over the panel.
        {"the counter moves", {kPanel, {{4 * T + 4, 2 * T + 4, 6 * T - 4, 3 * T - 2}, 2}}, {{2, 2}, {3, 2}, {4, 2}, {5, 2}}},
        {"the counter goes", {kPanel}, {{2, 2}, {3, 2}}},
        {"the order changes", {kCounter, kPanel}, {{2, 2}, {3, 2}}},
        // Nothing covers where it went: that tile is not drawn, nor laid over the scene.
        {"the counter leaves the panel", {kPanel, {{9 * T + 2, 6 * T + 2, 10 * T - 2, 7 * T - 2}, 2}}, {{2, 2}, {3, 2}, {9, 6}}},
    };
    for (const Case& c : cases) {
        UiTiles tiles;
        tiles.Resize(kW, kH);
        Frame(tiles, {kPanel, kCounter});
        Frame(tiles, c.next);
        EXPECT_EQ(Dirty(tiles), c.dirty) << c.what;
        EXPECT_EQ(TilesOf(tiles.DirtyRects(64)), c.dirty) << c.what;
    }
}

TEST(UiTiles, ForgettingOrResizingDrawsEverythingAgain) {
    UiTiles tiles;
    tiles.Resize(kW, kH);
    Frame(tiles, {kPanel, kCounter});
    const std::set<std::pair<int, int>> covered = Dirty(tiles);  // all, in a new cache
    ASSERT_EQ(covered.size(), 7u * 4u);
    Frame(tiles, {kPanel, kCounter});
    tiles.Invalidate();
    Frame(tiles, {kPanel, kCounter});
    EXPECT_EQ(tiles.dirtyCount(), tiles.coveredCount());
    EXPECT_EQ(Dirty(tiles), covered);
    EXPECT_EQ(TilesOf(tiles.DirtyRects(64)), covered);
    EXPECT_EQ(tiles.changedCount(), 0) << "the quads themselves are last frame's";
    Frame(tiles, {kPanel, kCounter});
    EXPECT_TRUE(tiles.DirtyRects(64).empty()) << "kept again after one frame";
    tiles.Resize(kW + 3 * T, kH);
    Frame(tiles, {kPanel, kCounter});
    EXPECT_EQ(Dirty(tiles), covered);
}

TEST(UiTiles, RectanglesCoverExactlyTheirTilesWithinTheWindow) {
    // A window that is no whole number of tiles, an L-shaped cover and scattered bits.
    UiTiles tiles;
    tiles.Resize(100, 70);
    const std::vector<Quad> quads = {{{-20, -5, 90, 20}, 1}, {{0, 0, 30, 200}, 2}, {{70, 50, 75, 55}, 3}, {{95, 65, 140, 90}, 4}};
    Frame(tiles, quads);
    std::set<std::pair<int, int>> covered;
    for (int r = 0; r < tiles.rows(); ++r) {
        for (int c = 0; c < tiles.columns(); ++c) {
            if (tiles.covered(c, r)) covered.insert({c, r});
        }
    }
    const std::vector<glm::ivec4> rects = tiles.CoveredRects();
    EXPECT_EQ(TilesOf(rects), covered);
    for (const glm::ivec4& r : rects) {
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.z, 100);
        EXPECT_LE(r.w, 70);
    }
    EXPECT_EQ(Dirty(tiles), covered);
    EXPECT_EQ(TilesOf(tiles.DirtyRects(64)), covered);
    // Too many pieces: one box around them instead.
    const std::vector<glm::ivec4> one = tiles.DirtyRects(1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], glm::ivec4(0, 0, 100, 70));
}

// Opaque tiles go under the scene and are not laid over it again, so a tile may count as
// opaque only when an opaque box holds all of its pixels; the rest of what is covered is
// laid over as before.
TEST(UiTiles, OnlyTilesWhollyInsideAnOpaqueBoxAreOpaque) {
    UiTiles tiles;
    tiles.Resize(100, 70);  // the last column is 4 pixels wide, the last row 6
    struct Case {
        glm::ivec4 box;
        std::set<std::pair<int, int>> opaque;
    };
    const std::vector<Case> cases = {
        {{8, 8, 24, 16}, {{1, 1}, {2, 1}}},          // exactly two tiles
        {{9, 8, 24, 16}, {{2, 1}}},                  // a pixel short of the first
        {{8, 8, 23, 16}, {{1, 1}}},                  // and of the second
        {{8, 8, 15, 15}, {}},                        // less than a tile
        {{88, 56, 100, 70}, {{11, 7}, {12, 7}, {11, 8}, {12, 8}}},  // to the window's edge: its cut tiles count
        {{88, 56, 99, 70}, {{11, 7}, {11, 8}}},      // a pixel short of the edge
        {{-10, -10, 8, 8}, {{0, 0}}},                // reaching past the window
    };
    for (const Case& c : cases) {
        tiles.BeginFrame();
        tiles.Add({0, 0, 100, 70}, 1);
        tiles.AddOpaque(c.box);
        tiles.EndFrame();
        std::set<std::pair<int, int>> opaque;
        for (int r = 0; r < tiles.rows(); ++r) {
            for (int col = 0; col < tiles.columns(); ++col) {
                if (tiles.opaque(col, r)) opaque.insert({col, r});
            }
        }
        EXPECT_EQ(opaque, c.opaque) << c.box.x << "," << c.box.y << " to " << c.box.z << "," << c.box.w;
        EXPECT_EQ(tiles.opaqueCount(), static_cast<int>(c.opaque.size()));
        EXPECT_EQ(TilesOf(tiles.OpaqueRects()), c.opaque);
        // Together the opaque and the translucent rectangles are the covered ones, each tile once.
        std::set<std::pair<int, int>> both = TilesOf(tiles.TranslucentRects());
        for (const auto& t : c.opaque) EXPECT_TRUE(both.insert(t).second);
        EXPECT_EQ(both, TilesOf(tiles.CoveredRects()));
    }
    // An opaque box over tiles no quad covers marks nothing: there is nothing kept there.
    tiles.BeginFrame();
    tiles.Add({0, 0, 16, 16}, 1);
    tiles.AddOpaque({0, 0, 100, 70});
    tiles.EndFrame();
    EXPECT_EQ(tiles.opaqueCount(), 4);
    EXPECT_EQ(TilesOf(tiles.OpaqueRects()), TilesOf(tiles.CoveredRects()));
    EXPECT_TRUE(tiles.TranslucentRects().empty());
}

}  // namespace
