#pragma once
// Which parts of the interface changed since the last frame. Plain C++ with no GL, so the
// rules can be tested without a context.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace render {

// The window cut into square tiles. Each frame every quad of the interface is added with
// the pixels it may touch and a fingerprint of everything that decides its pixels; a tile's
// fingerprint is the ordered mix of those of the quads over it. A tile whose fingerprint is
// the same as last frame's holds the same pixels, so a picture of it kept from then is
// still right.
class UiTiles {
public:
    static constexpr int kTile = 8;  // pixels a side

    // Forgets everything: every covered tile is dirty next frame.
    void Resize(int width, int height);
    void Invalidate();

    void BeginFrame();
    // `box` is x0, y0, x1, y1 in pixels, the upper bounds excluded; cut to the window.
    void Add(glm::ivec4 box, uint64_t fingerprint);
    // Pixels (same form) that a quad of this frame leaves wholly opaque. Laid over with
    // "over", an opaque pixel stays opaque whatever comes after it, so every tile wholly
    // inside such a box is opaque in the kept picture.
    void AddOpaque(glm::ivec4 box);
    void EndFrame();

    int width() const { return width_; }
    int height() const { return height_; }
    // This frame draws every covered tile: nothing was kept, or it was forgotten.
    bool redrawingAll() const { return redrawAll_; }
    int columns() const { return cols_; }
    int rows() const { return rows_; }
    bool covered(int col, int row) const { return now_[Index(col, row)].count > 0; }
    bool opaque(int col, int row) const { return opaque_[Index(col, row)] != 0; }
    int opaqueCount() const { return opaqueCount_; }
    // Covered now and not holding last frame's pixels.
    bool dirty(int col, int row) const;
    int coveredCount() const { return covered_; }
    int dirtyCount() const { return dirty_; }
    // Covered tiles whose quads are not last frame's, whether or not those were kept.
    int changedCount() const { return changed_; }
    // Tiles whose quads are not last frame's, covered now or only then: where the
    // interface's pixels in the window may differ from last frame's.
    bool changedSinceLast(int col, int row) const;

    // Pixel rectangles (x0, y0, x1, y1) made of whole tiles: together exactly the dirty
    // tiles, or, when that takes more than `maxRects`, their bounding box.
    std::vector<glm::ivec4> DirtyRects(int maxRects) const;
    // Together exactly the covered tiles, cut to the window.
    std::vector<glm::ivec4> CoveredRects() const;
    // The opaque tiles, and the covered ones that are not, in the same form.
    std::vector<glm::ivec4> OpaqueRects() const;
    std::vector<glm::ivec4> TranslucentRects() const;
    std::vector<glm::ivec4> ChangedSinceLastRects() const;

private:
    struct Tile {
        uint64_t hash = 0;
        int count = 0;
    };
    int Index(int col, int row) const { return row * cols_ + col; }
    glm::ivec4 CutToWindow(const glm::ivec4& box) const;
    template <class F>
    std::vector<glm::ivec4> Rects(F&& take) const;

    int width_ = 0, height_ = 0, cols_ = 0, rows_ = 0;
    std::vector<Tile> now_, last_;
    std::vector<uint8_t> opaque_;  // this frame, by tile
    bool forgotten_ = true;   // nothing kept: the next frame draws every covered tile
    bool redrawAll_ = false;  // this frame does
    int covered_ = 0, dirty_ = 0, changed_ = 0, opaqueCount_ = 0;
};

// A fingerprint of raw bytes, for the quads' fields (FNV-1a, 64 bits).
uint64_t Fingerprint(const void* data, size_t size, uint64_t seed = 0xcbf29ce484222325ull);

}  // namespace render
