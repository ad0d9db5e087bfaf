#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/Gl.h"
#include "render/SceneRenderer.h"

namespace engine {
class Runtime;
}

namespace render {

class Font;
class SpriteBatch;
class UiRenderer;

struct RendererOptions {
    std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    int msaaSamples = 4;  // 0 draws straight into the window
};

// Draws one frame of a runtime: the 3D scene for every camera, then the interface.
// Needs a current GL ES 3.0 context for its whole life.
class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    bool Init(const RendererOptions& options, std::string& error);
    // Into the default framebuffer, at the runtime's screen size.
    void Render(engine::Runtime& rt);
    const FrameStats& stats() const { return stats_; }

private:
    void EnsureTarget(int width, int height);

    std::unique_ptr<Font> font_;
    std::unique_ptr<SpriteBatch> sprites_;
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<UiRenderer> ui_;
    FrameStats stats_;
    int samples_ = 0;
    GLuint fbo_ = 0, colorRb_ = 0, depthRb_ = 0;
    int targetW_ = 0, targetH_ = 0;
};

// The pixels of the default framebuffer, top row first, opaque RGBA.
std::vector<uint8_t> ReadFrame(int width, int height);
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace render
