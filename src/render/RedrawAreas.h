#pragma once
// Which parts of the window must be drawn again when it keeps last frame's picture. Plain
// C++ with no GL, so the rules can be tested without a context.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace render {

// Each frame everything drawn is added with a fingerprint of all that decides its pixels
// and the window box it may touch. What was drawn last frame and not this one, or this
// frame and not the last, is what moved or changed its look: its old and new boxes are all
// that can differ from last frame's picture. A change of what every pixel depends on (the
// view, the light, the window's size) is the frame's `setting`, and redraws everything.
class RedrawAreas {
public:
    // Boxes are x0, y0, x1, y1 in window pixels (GL's, from the bottom left), the upper
    // bounds excluded.
    void BeginFrame(int width, int height, uint64_t setting);
    void Add(uint64_t fingerprint, const glm::ivec4& box);
    // Pixels known to have changed whatever was drawn there (the interface's tiles).
    void AddChanged(const glm::ivec4& box);
    void EndFrame();
    // The next frame redraws everything (the window's pixels are not the last frame's).
    void Forget() { forgotten_ = true; }

    // This frame: everything, or exactly `boxes()` (maybe none).
    bool all() const { return all_; }
    // Everything, because the setting changed or most of the window moved (not because
    // the last frame was forgotten or the window's size changed): likely so again next frame.
    bool moved() const { return moved_; }
    // Few boxes, each cut to the window; they may overlap.
    const std::vector<glm::ivec4>& boxes() const { return boxes_; }
    // Pixels inside the boxes, overlaps counted once per box.
    long long area() const;

    // Past this many boxes to redraw, the nearest are merged.
    static constexpr int kMaxBoxes = 6;
    // Past this share of the window, drawing it all costs no more.
    static constexpr float kMaxShare = 0.6f;

private:
    struct Drawn {
        uint64_t fingerprint;
        glm::ivec4 box;
    };
    glm::ivec4 Cut(const glm::ivec4& box) const;
    void Merge();

    int width_ = 0, height_ = 0;
    uint64_t setting_ = 0;
    bool forgotten_ = true;
    bool all_ = true;
    bool moved_ = false;
    std::vector<Drawn> now_, last_;
    std::vector<glm::ivec4> boxes_;
};

}  // namespace render
