#pragma once
#include <glm/vec2.hpp>
#include <string>

struct SDL_Window;

namespace render {

struct WindowOptions {
    std::string title = "Roadside";
    int width = 540, height = 960;  // window units; the drawable may be larger on HiDPI
    bool vsync = true;
    bool resizable = true;
};

// An SDL window with a current GL ES 3.0 context. Under SDL_VIDEODRIVER=offscreen it needs
// no display at all (EGL on Mesa).
class GlWindow {
public:
    GlWindow() = default;
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    bool Open(const WindowOptions& options, std::string& error);
    // What the log should hear of how the window was opened, when it was not the usual way.
    const std::string& note() const { return note_; }
    SDL_Window* sdl() const { return window_; }
    glm::ivec2 windowSize() const;
    glm::ivec2 drawableSize() const;
    void Swap();
    // Whether the swap interval asked for was taken (it may still not be honoured; see
    // app::VsyncHolds).
    bool vsyncRequested() const { return vsync_; }
    // The display's refresh rate in Hz; 60 when it does not say.
    int refreshRate() const;
    bool minimized() const;

private:
    bool OpenOnce(const WindowOptions& options, std::string& error);
    void Close();
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool sdlStarted_ = false;
    bool vsync_ = false;
    void* lastFrame_ = nullptr;  // the fence after the last frame presented
    std::string note_;
};

}  // namespace render
