#include "render/RedrawAreas.h"

#include <algorithm>

namespace render {

namespace {

long long Area(const glm::ivec4& b) {
    return b.z > b.x && b.w > b.y ? static_cast<long long>(b.z - b.x) * (b.w - b.y) : 0;
}

glm::ivec4 Union(const glm::ivec4& a, const glm::ivec4& b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.z, b.z), std::max(a.w, b.w)};
}

// Every box drawn again submits the whole scene once more; on a software rasteriser that
// costs about what filling this many pixels does, so two boxes closer than that go as one.
constexpr long long kBoxCost = 16384;

}  // namespace

void RedrawAreas::BeginFrame(int width, int height, uint64_t setting) {
    all_ = forgotten_ || width != width_ || height != height_ || setting != setting_;
    moved_ = all_ && !forgotten_ && width == width_ && height == height_;
    forgotten_ = false;
    width_ = width;
    height_ = height;
    setting_ = setting;
    now_.swap(last_);
    now_.clear();
    boxes_.clear();
}

glm::ivec4 RedrawAreas::Cut(const glm::ivec4& b) const {
    return {std::max(b.x, 0), std::max(b.y, 0), std::min(b.z, width_), std::min(b.w, height_)};
}

void RedrawAreas::Add(uint64_t fingerprint, const glm::ivec4& box) { now_.push_back({fingerprint, Cut(box)}); }

void RedrawAreas::AddChanged(const glm::ivec4& box) {
    const glm::ivec4 b = Cut(box);
    if (Area(b) > 0) boxes_.push_back(b);
}

long long RedrawAreas::area() const {
    long long sum = 0;
    for (const glm::ivec4& b : boxes_) sum += Area(b);
    return sum;
}

void RedrawAreas::EndFrame() {
    if (all_) {
        boxes_.clear();
        return;
    }
    // What is in one frame and not the other, counted as a multiset: the same thing drawn
    // twice and then once leaves one copy to take away.
    auto byPrint = [](const Drawn& a, const Drawn& b) { return a.fingerprint < b.fingerprint; };
    // Sorted in place: the order things were added in is not needed again, and the next
    // frame's sort of them as the last frame's then has little left to do.
    std::vector<Drawn>& now = now_;
    std::sort(now.begin(), now.end(), byPrint);
    std::sort(last_.begin(), last_.end(), byPrint);
    size_t i = 0, j = 0;
    while (i < now.size() || j < last_.size()) {
        if (j == last_.size() || (i < now.size() && now[i].fingerprint < last_[j].fingerprint)) {
            AddChanged(now[i++].box);
        } else if (i == now.size() || last_[j].fingerprint < now[i].fingerprint) {
            AddChanged(last_[j++].box);
        } else {
            ++i, ++j;
        }
    }
    Merge();
    if (static_cast<float>(area()) > kMaxShare * static_cast<float>(width_) * static_cast<float>(height_)) {
        all_ = true;
        moved_ = true;
        boxes_.clear();
    }
}

void RedrawAreas::Merge() {
    if (boxes_.size() > 256) {
        // Too many to weigh one against another: one box round them all.
        glm::ivec4 box = boxes_.front();
        for (const glm::ivec4& b : boxes_) box = Union(box, b);
        boxes_.assign(1, box);
        return;
    }
    // Boxes that overlap or lie close go as one, then the cheapest pairs until few are left.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t a = 0; a < boxes_.size() && !merged; ++a) {
            for (size_t b = a + 1; b < boxes_.size(); ++b) {
                const glm::ivec4 u = Union(boxes_[a], boxes_[b]);
                if (Area(u) <= Area(boxes_[a]) + Area(boxes_[b]) + kBoxCost) {
                    boxes_[a] = u;
                    boxes_.erase(boxes_.begin() + static_cast<long>(b));
                    merged = true;
                    break;
                }
            }
        }
    }
    while (boxes_.size() > static_cast<size_t>(kMaxBoxes)) {
        size_t bestA = 0, bestB = 1;
        long long best = -1;
        for (size_t a = 0; a < boxes_.size(); ++a) {
            for (size_t b = a + 1; b < boxes_.size(); ++b) {
                const long long growth = Area(Union(boxes_[a], boxes_[b])) - Area(boxes_[a]) - Area(boxes_[b]);
                if (best < 0 || growth < best) best = growth, bestA = a, bestB = b;
            }
        }
        boxes_[bestA] = Union(boxes_[bestA], boxes_[bestB]);
        boxes_.erase(boxes_.begin() + static_cast<long>(bestB));
    }
}

}  // namespace render
