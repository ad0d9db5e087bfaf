/*
 * Keeps one grid of tile hashes for this frame and one for the last, and compares them to find
 * which parts of the interface must be drawn again. A frame runs BeginFrame, then Add and
 * AddOpaque for its quads, then EndFrame, which settles the counts and the redraw flag that the
 * dirty queries rely on. The rectangle queries each hand a per-tile test to one shared routine
 * that merges tiles into pixel rectangles.
 */
#include "render/UiRendererTiles.h"

#include <algorithm>

namespace render {

// A size of 0 returns the seed unchanged. Calls can be chained: one result passed as the next seed
// gives the same value as hashing both blocks in one go.
uint64_t Fingerprint(const void* data, size_t size, uint64_t seed) {
    const auto* p = static_cast<const unsigned char*>(data);
    uint64_t h = seed;
    for (size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

void UiTiles::Resize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    // Rounded up so that a partial tile at the right or bottom edge counts: a width of 100 gives
    // (100 + 7) / 8 = 13 columns, the last one 4 pixels wide.
    cols_ = (width_ + kTile - 1) / kTile;
    rows_ = (height_ + kTile - 1) / kTile;
    const size_t n = static_cast<size_t>(cols_) * static_cast<size_t>(rows_);
    now_.assign(n, Tile{});
    last_.assign(n, Tile{});
    opaque_.assign(n, 0);
    Invalidate();
}

void UiTiles::Invalidate() { forgotten_ = true; }

void UiTiles::BeginFrame() {
    // Swapping reuses both allocations; what lands in now_ is two frames old, hence the fill.
    now_.swap(last_);
    std::fill(now_.begin(), now_.end(), Tile{});
    std::fill(opaque_.begin(), opaque_.end(), 0);
}

glm::ivec4 UiTiles::CutToWindow(const glm::ivec4& box) const {
    return {std::max(box.x, 0), std::max(box.y, 0), std::min(box.z, width_), std::min(box.w, height_)};
}

void UiTiles::AddOpaque(glm::ivec4 box) {
    box = CutToWindow(box);
    if (box.x >= box.z || box.y >= box.w) return;
    // Whole tiles only; a tile cut by the window's edge counts whole when its part is.
    const int c0 = (box.x + kTile - 1) / kTile, r0 = (box.y + kTile - 1) / kTile;
    // Starts round up and ends round down, so x from 3 to 20 marks only column 1. In a window 100
    // wide, a box ending at 100 must take cols_ = 13, as 100 / 8 = 12 would drop the edge column.
    const int c1 = box.z == width_ ? cols_ : box.z / kTile, r1 = box.w == height_ ? rows_ : box.w / kTile;
    for (int r = r0; r < r1; ++r) {
        for (int c = c0; c < c1; ++c) opaque_[static_cast<size_t>(Index(c, r))] = 1;
    }
}

void UiTiles::Add(glm::ivec4 box, uint64_t fingerprint) {
    box = CutToWindow(box);
    if (box.x >= box.z || box.y >= box.w) return;
    // Here a tile counts if even one pixel is touched. The upper bound is excluded, hence the - 1:
    // x from 3 to 20 gives columns 0 to 2, and a box ending at 16 stops at column 1.
    const int c0 = box.x / kTile, c1 = (box.z - 1) / kTile;
    const int r0 = box.y / kTile, r1 = (box.w - 1) / kTile;
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            Tile& t = now_[static_cast<size_t>(Index(c, r))];
            // Ordered: the same quads in another order blend to other pixels.
            t.hash = (t.hash ^ fingerprint) * 0x9e3779b97f4a7c15ull + 0x632be59bd9b4e019ull;
            ++t.count;
        }
    }
}

bool UiTiles::dirty(int col, int row) const {
    const Tile& now = now_[static_cast<size_t>(Index(col, row))];
    if (now.count == 0) return false;
    // With the kept picture forgotten, a matching hash no longer means the pixels are there.
    if (redrawAll_) return true;
    const Tile& last = last_[static_cast<size_t>(Index(col, row))];
    return now.count != last.count || now.hash != last.hash;
}

bool UiTiles::changedSinceLast(int col, int row) const {
    const Tile& now = now_[static_cast<size_t>(Index(col, row))];
    const Tile& last = last_[static_cast<size_t>(Index(col, row))];
    return now.count != last.count || now.hash != last.hash;
}

void UiTiles::EndFrame() {
    covered_ = dirty_ = changed_ = opaqueCount_ = 0;
    for (size_t i = 0; i < now_.size(); ++i) {
        if (now_[i].count == 0) {
            // Opaque marks survive only under added quads, so the opaque tiles are a subset of the
            // covered ones.
            opaque_[i] = 0;
            continue;
        }
        ++covered_;
        opaqueCount_ += opaque_[i];
        const bool changed = now_[i].count != last_[i].count || now_[i].hash != last_[i].hash;
        changed_ += changed ? 1 : 0;
        dirty_ += changed || forgotten_ ? 1 : 0;
    }
    // What is drawn from now on is kept, so the next frame can compare with it.
    redrawAll_ = forgotten_;
    forgotten_ = false;
}

template <class F>
std::vector<glm::ivec4> UiTiles::Rects(F&& take) const {
    // Runs of tiles along each row; a run with the same ends as one of the row below
    // grows that rectangle instead of starting one.
    std::vector<glm::ivec4> done;     // in tiles: c0, r0, c1, r1 (exclusive)
    std::vector<glm::ivec4> open, next;
    for (int r = 0; r < rows_; ++r) {
        next.clear();
        for (int c = 0; c < cols_;) {
            if (!take(c, r)) {
                ++c;
                continue;
            }
            int e = c;
            while (e < cols_ && take(e, r)) ++e;
            auto it = std::find_if(open.begin(), open.end(), [&](const glm::ivec4& o) { return o.x == c && o.z == e; });
            if (it != open.end()) {
                // A run over columns 2 to 5 in rows 0 and 1 grows {2, 0, 5, 1} into {2, 0, 5, 2}.
                // Taking it out of open keeps the shorter version from being emitted as well.
                glm::ivec4 grown = *it;
                grown.w = r + 1;
                next.push_back(grown);
                open.erase(it);
            } else {
                next.push_back({c, r, e, r + 1});
            }
            c = e;
        }
        // Whatever is left in open was not continued by this row, so it is finished.
        done.insert(done.end(), open.begin(), open.end());
        open.swap(next);
    }
    done.insert(done.end(), open.begin(), open.end());
    std::vector<glm::ivec4> px;
    px.reserve(done.size());
    for (const glm::ivec4& t : done) {
        px.push_back({t.x * kTile, t.y * kTile, std::min(t.z * kTile, width_), std::min(t.w * kTile, height_)});
    }
    return px;
}

std::vector<glm::ivec4> UiTiles::DirtyRects(int maxRects) const {
    if (dirty_ == 0) return {};
    std::vector<glm::ivec4> rects = Rects([this](int c, int r) { return dirty(c, r); });
    if (static_cast<int>(rects.size()) <= maxRects) return rects;
    // There is at least one rectangle here, since dirty_ is not 0. The box may also take in clean
    // tiles between the dirty ones.
    glm::ivec4 box = rects.front();
    for (const glm::ivec4& b : rects) {
        box = {std::min(box.x, b.x), std::min(box.y, b.y), std::max(box.z, b.z), std::max(box.w, b.w)};
    }
    return {box};
}

std::vector<glm::ivec4> UiTiles::CoveredRects() const {
    if (covered_ == 0) return {};
    return Rects([this](int c, int r) { return covered(c, r); });
}

std::vector<glm::ivec4> UiTiles::OpaqueRects() const {
    if (opaqueCount_ == 0) return {};
    return Rects([this](int c, int r) { return opaque(c, r); });
}

std::vector<glm::ivec4> UiTiles::TranslucentRects() const {
    if (covered_ == 0) return {};
    return Rects([this](int c, int r) { return covered(c, r) && !opaque(c, r); });
}

std::vector<glm::ivec4> UiTiles::ChangedSinceLastRects() const {
    // There is no early return on changed_, because that count leaves out tiles that lost all
    // their quads.
    return Rects([this](int c, int r) { return changedSinceLast(c, r); });
}

}  // namespace render
