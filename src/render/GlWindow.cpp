#include "render/GlWindow.h"

#include <SDL2/SDL.h>

#include <cstring>

#include "render/Gl.h"

namespace render {

GlWindow::~GlWindow() {
    if (lastFrame_) glDeleteSync(static_cast<GLsync>(lastFrame_));
    Close();
}

bool GlWindow::Open(const WindowOptions& o, std::string& error) {
    // On X11, EGL rather than GLX: through EGL a window can be asked to keep its pixels
    // after presenting them, so that a software rasteriser draws only what changed over
    // them instead of keeping the picture apart and copying it in whole every frame (see
    // Renderer::Init). GLX here offers neither that nor the age of a buffer. The
    // environment's SDL_VIDEO_X11_FORCE_EGL=0 still picks GLX.
    const bool chosen = SDL_getenv(SDL_HINT_VIDEO_X11_FORCE_EGL) != nullptr;
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (OpenOnce(o, error)) return true;
    // An X server whose EGL gives no GL ES 3 context may still give one through GLX, as
    // the game opened before it asked for EGL.
    const char* driver = sdlStarted_ ? SDL_GetCurrentVideoDriver() : nullptr;
    if (chosen || !driver || std::strcmp(driver, "x11") != 0) return false;
    Close();
    const std::string throughEgl = error;
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "0");
    if (OpenOnce(o, error)) {
        note_ = "window: through GLX, as EGL failed (" + throughEgl + ")";
        return true;
    }
    error = throughEgl + "; through GLX: " + error;
    return false;
}

void GlWindow::Close() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    context_ = nullptr;
    window_ = nullptr;
    sdlStarted_ = false;
}

bool GlWindow::OpenOnce(const WindowOptions& o, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("video: ") + SDL_GetError();
        return false;
    }
    sdlStarted_ = true;
    // Phones and browsers stop at ES 3.0, so that is all we ask for.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);  // ground shadows; packed with the depth
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!window_) {
        error = std::string("window: ") + SDL_GetError();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string("GL ES 3.0 context: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    vsync_ = o.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!vsync_) SDL_GL_SetSwapInterval(0);
    return true;
}

glm::ivec2 GlWindow::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

glm::ivec2 GlWindow::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

void GlWindow::Swap() {
    // Presenting to a surface with no display (SDL's offscreen driver) does not flush, and
    // llvmpipe then keeps every queued frame's vertex uploads: 60 MB more at 540x960.
    glFlush();
    SDL_GL_SwapWindow(window_);
    // At most one frame queued behind the one being drawn. Uncapped, the game outruns a
    // software rasteriser, which then holds dozens of frames' draw data and keeps the
    // memory: 185 MB at 540x960 instead of 123.
    if (lastFrame_) {
        glClientWaitSync(static_cast<GLsync>(lastFrame_), GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000);
        glDeleteSync(static_cast<GLsync>(lastFrame_));
    }
    lastFrame_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

int GlWindow::refreshRate() const {
    SDL_DisplayMode mode{};
    int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
    return 60;
}

bool GlWindow::minimized() const {
    Uint32 f = window_ ? SDL_GetWindowFlags(window_) : 0;
    return (f & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

}  // namespace render
