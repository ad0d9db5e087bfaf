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
    SDL_Window* sdl() const { return window_; }
    glm::ivec2 windowSize() const;
    glm::ivec2 drawableSize() const;
    void Swap();

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool sdlStarted_ = false;
};

}  // namespace render
