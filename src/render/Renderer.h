#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "render/Gl.h"
#include "render/Quality.h"
#include "render/RedrawAreas.h"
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
    // Unset: the default for this GL renderer (DefaultQualityFor).
    std::optional<Quality> quality;
    // Whether the picture is kept in a target of its own and copied into the window each
    // frame. Unset: on software rasterisers whose window does not keep its pixels, where
    // the copy costs less than drawing the frame whole.
    std::optional<bool> keepInTarget;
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
    // Into the default framebuffer, at the runtime's screen size: the 3D scene at the
    // level's scale and samples, then the interface at full resolution over it.
    void Render(engine::Runtime& rt);
    const FrameStats& stats() const { return stats_; }
    // Off: the interface is drawn straight into the window each frame instead of from the
    // pixels kept of it (to compare the two).
    void SetInterfaceCache(bool on);
    // Where the window keeps its pixels from one frame to the next (see WindowKeepsPixels),
    // only what moved or changed its look is drawn again, over last frame's picture; the
    // picture is the same. Off: every frame is drawn whole (to compare, or to rule it out),
    // still through the picture's own target when it has one.
    // ROADSIDE_FULL_REDRAW=1 in the environment turns it off from the start.
    void SetKeepPicture(bool on);
    bool keepsPicture() const { return keepPicture_ && (windowKeeps_ || keepInTarget_); }
    Quality quality() const { return quality_; }
    // What the level asked for, less what this context cannot do.
    const QualitySettings& settings() const { return settings_; }

private:
    // An offscreen target for the scene: `samples` > 1 multisampled renderbuffers, else a
    // colour texture that is scaled up into the window.
    struct Target {
        GLuint fbo = 0, color = 0, depth = 0;
        GLuint texture = 0;  // the colour when single sampled, instead of `color`
        int width = 0, height = 0, samples = 0;
        void Release();
    };
    bool EnsureTargets(int sceneW, int sceneH, int windowW, int windowH);
    bool MakeTarget(Target& t, int width, int height, int samples, bool withDepth);
    // The target the picture is kept in, at the window's size; false when it cannot be made.
    bool EnsureKept(int w, int h);
    // The kept picture into the window, when it is kept apart from it.
    void CopyKept(int w, int h);
    // The scaled scene over the whole window (bilinear), by a quad.
    void DrawScaled(int w, int h);
    GLuint scaleProgram_ = 0, scaleVao_ = 0;  // built the first time a scene is scaled
    bool scaleFailed_ = false;

    std::unique_ptr<Font> font_;
    std::unique_ptr<SpriteBatch> sprites_;
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<UiRenderer> ui_;
    FrameStats stats_;
    Quality quality_ = Quality::High;
    QualitySettings settings_;
    GLenum colorFormat_ = GL_RGBA8;  // the window's, so that a resolve can go straight to it
    Target msaa_;    // the scene, multisampled
    Target scaled_;  // the scene below window size, single sampled
    bool targetsFailed_ = false;
    bool ownTarget_ = false;  // the scene is drawn offscreen even at window size
    bool keepPicture_ = true;
    bool windowKeeps_ = false;  // the window's pixels outlast presenting them
    bool keepInTarget_ = false;  // else they are kept in `kept_` and copied in
    Target kept_;
    bool uiKeptLast_ = false;   // last frame's interface came from its kept pixels
    bool wholeLast_ = false;    // last frame was drawn whole, and the next likely is too
    RedrawAreas areas_;
};

// Whether the current context's window keeps its pixels when they are presented: a
// surface that is never shown (SDL's offscreen driver draws into an EGL pbuffer, whose
// presenting does nothing), a single-buffered one, or one set to keep them.
bool WindowKeepsPixels();

// Sets the current EGL window surface to keep its pixels when presented, where its
// configuration allows it; whether the surface now says it does. Renderer::Init asks only
// on software rasterisers, which present by copying anyway: a GPU's driver would keep
// them by copying the whole picture each frame.
bool AskWindowToKeepPixels();

// The pixels of the default framebuffer, top row first, opaque RGBA.
std::vector<uint8_t> ReadFrame(int width, int height);
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace render
