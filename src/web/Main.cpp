// The browser front end: the same game, renderer and sound as the window, on a WebGL 2
// canvas, with touch and mouse from the page and the save in the page's local storage.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <string>

#include "app/Game.h"
#include "app/Options.h"
#include "engine/Input.h"
#include "render/Renderer.h"
#include "render/audio/OpenAlAudio.h"
#include "web/Page.h"

namespace web {

namespace {

constexpr const char* kCanvas = "#canvas";
// The game is laid out for portrait screens from 9:16 to taller; a wider page (a desktop,
// a phone on its side) gets a 9:16 column in its middle.
constexpr double kWidestAspect = 9.0 / 16.0;

struct PointerEvent {
    enum class Kind { Down, Move, Up } kind;
    glm::vec2 at;
};

class FrontEnd {
public:
    app::Game* game = nullptr;
    render::audio::OpenAlAudio* sound = nullptr;
    double lastMs = 0;
    // Since the page began to load (performance.now()): the first frame drawn, and the
    // first of the game scene.
    double firstFrameMs = -1, firstSceneFrameMs = -1;
    long frames = 0;
    double frameMs = 0;  // a running mean of the time Frame() takes

    // Keeps the canvas's backing store at its CSS size times the device pixel ratio.
    void FitCanvas() {
        const double innerW = EM_ASM_DOUBLE({ return window.innerWidth; });
        const double innerH = EM_ASM_DOUBLE({ return window.innerHeight; });
        const double cssH = std::max(innerH, 1.0);
        const double cssW = std::max(std::min(innerW, cssH * kWidestAspect), 1.0);
        const double ratio = emscripten_get_device_pixel_ratio();
        const int w = std::max(static_cast<int>(std::lround(cssW * ratio)), 1);
        const int h = std::max(static_cast<int>(std::lround(cssH * ratio)), 1);
        if (cssW != cssW_ || cssH != cssH_) {
            emscripten_set_element_css_size(kCanvas, cssW, cssH);
            cssW_ = cssW;
            cssH_ = cssH;
        }
        if (w != width_ || h != height_) {
            emscripten_set_canvas_element_size(kCanvas, w, h);
            width_ = w;
            height_ = h;
        }
        game->runtime().screen = {w, h};
        left_ = EM_ASM_DOUBLE({ return Module.canvas.getBoundingClientRect().left; });
        top_ = EM_ASM_DOUBLE({ return Module.canvas.getBoundingClientRect().top; });
    }

    // The page's CSS pixels (client coordinates) to the game's drawable pixels, origin
    // bottom left.
    glm::vec2 ToScreen(double clientX, double clientY) const {
        const double x = clientX - left_, y = clientY - top_;
        const double sx = cssW_ > 0 ? width_ / cssW_ : 1.0, sy = cssH_ > 0 ? height_ / cssH_ : 1.0;
        return {static_cast<float>((x + 0.5) * sx), static_cast<float>(height_ - (y + 0.5) * sy)};
    }
    glm::vec2 ToCss(glm::vec2 p) const {
        const double sx = cssW_ > 0 ? width_ / cssW_ : 1.0, sy = cssH_ > 0 ? height_ / cssH_ : 1.0;
        return {static_cast<float>(p.x / sx), static_cast<float>((height_ - p.y) / sy)};
    }

    void Push(PointerEvent::Kind kind, double x, double y) {
        pending_.push_back({kind, ToScreen(x, y)});
        if (kind != PointerEvent::Kind::Move) ++presses;
        lastPointer = pending_.back().at;
    }

    // One press or release a frame: a tap whose touchstart and touchend reach the page
    // before the same frame still shows the game a press, then a release.
    void FeedInput() {
        engine::Input& in = game->runtime().input;
        bool edge = false;
        while (!pending_.empty()) {
            const PointerEvent e = pending_.front();
            if (e.kind == PointerEvent::Kind::Move) {
                in.PointerMove(e.at);
            } else {
                if (edge) break;
                edge = true;
                if (e.kind == PointerEvent::Kind::Down) in.PointerDown(e.at);
                else in.PointerUp(e.at);
            }
            pending_.pop_front();
        }
    }

    void Focus(bool has) {
        if (has == focused_ || !game) return;
        focused_ = has;
        game->SetFocus(has);
        if (sound) sound->SetMuted(!has);
    }

    // Browsers start sound and full screen only from a user's gesture. Full screen is for
    // phones: a finger asks for it, a mouse or a key does not.
    void AfterGesture(bool touch) {
        ResumeAudio();
        if (touch && !askedFullscreen_) {
            askedFullscreen_ = true;
            RequestFullscreen();
        }
    }

    void Frame() {
        const double now = emscripten_performance_now();
        const double dt = std::min((now - lastMs) / 1000.0, 0.25);
        lastMs = now;
        FitCanvas();
        FeedInput();
        game->Frame(static_cast<float>(std::max(dt, 0.0)));
        // The page's own share of a frame (logic and GL calls), apart from the browser's.
        const double spent = emscripten_performance_now() - now;
        frameMs = frames == 0 ? spent : frameMs + (spent - frameMs) * 0.05;
        ++frames;
        if (firstFrameMs < 0) firstFrameMs = emscripten_performance_now();
        if (firstSceneFrameMs < 0 && game->inGameScene()) firstSceneFrameMs = emscripten_performance_now();
    }

    int touchId = -1;
    bool mouseHeld = false;
    long presses = 0;  // presses and releases taken from the page
    glm::vec2 lastPointer{0.0f};

private:
    std::deque<PointerEvent> pending_;
    double cssW_ = 0, cssH_ = 0;
    double left_ = 0, top_ = 0;  // the canvas's place on the page
    int width_ = 0, height_ = 0;
    bool focused_ = true;
    bool askedFullscreen_ = false;
};

FrontEnd* front = nullptr;

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART && front->touchId < 0) {
            // One finger is the pointer; others are ignored until it lifts.
            front->touchId = t.identifier;
            front->Push(PointerEvent::Kind::Down, t.clientX, t.clientY);
        } else if (t.identifier == front->touchId) {
            if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                front->Push(PointerEvent::Kind::Move, t.clientX, t.clientY);
            } else if (type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL) {
                front->Push(PointerEvent::Kind::Up, t.clientX, t.clientY);
                front->touchId = -1;
            }
        }
    }
    if (type == EMSCRIPTEN_EVENT_TOUCHEND) front->AfterGesture(true);
    return EM_TRUE;  // no scrolling, zooming or emulated mouse events
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        if (e->button != 0) return EM_FALSE;
        front->mouseHeld = true;
        front->Push(PointerEvent::Kind::Down, e->clientX, e->clientY);
        return EM_TRUE;
    }
    if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
        if (e->button != 0 || !front->mouseHeld) return EM_FALSE;
        front->mouseHeld = false;
        front->Push(PointerEvent::Kind::Up, e->clientX, e->clientY);
        front->AfterGesture(false);
        return EM_FALSE;
    }
    front->Push(PointerEvent::Kind::Move, e->clientX, e->clientY);
    return EM_FALSE;
}

// The desktop's keys, for a browser with a keyboard.
bool MapKey(const char* code, engine::Key& out) {
    const std::string c = code;
    if (c == "KeyA") out = engine::Key::A;
    else if (c == "KeyC") out = engine::Key::C;
    else if (c == "KeyD") out = engine::Key::D;
    else if (c == "KeyF") out = engine::Key::F;
    else if (c == "KeyS") out = engine::Key::S;
    else if (c == "Space") out = engine::Key::Space;
    else if (c == "Escape") out = engine::Key::Escape;
    else return false;
    return true;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    engine::Key k;
    if (!front->game || e->ctrlKey || e->metaKey || e->altKey || !MapKey(e->code, k)) return EM_FALSE;
    engine::Input& in = front->game->runtime().input;
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
        if (!e->repeat) in.KeyDown(k);
        front->AfterGesture(false);
    } else {
        in.KeyUp(k);
    }
    return EM_TRUE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    front->Focus(!e->hidden);
    return EM_FALSE;
}

// A phone may take the GPU from a page in the background. Asking to get it back
// (preventDefault) and then starting afresh is simplest: the game saved when it left.
EM_BOOL OnContextLost(int, const void*, void*) { return EM_TRUE; }
EM_BOOL OnContextRestored(int, const void*, void*) {
    EM_ASM({ location.reload(); });
    return EM_TRUE;
}

void MainLoop() { front->Frame(); }

}  // namespace

// Pointers for the page's hooks (the save buttons, the test driver).
app::Game* CurrentGame() { return front ? front->game : nullptr; }
double FirstFrameMs() { return front ? front->firstFrameMs : -1; }
double FirstSceneFrameMs() { return front ? front->firstSceneFrameMs : -1; }
long FramesDrawn() { return front ? front->frames : 0; }
double FrameMs() { return front ? front->frameMs : 0; }
long PointerEdges() { return front ? front->presses : 0; }
glm::vec2 LastPointer() { return front ? front->lastPointer : glm::vec2(0.0f); }
glm::vec2 ScreenToCss(glm::vec2 p) { return front ? front->ToCss(p) : p; }
void PageHidden(bool hidden) {
    if (front) front->Focus(!hidden);
}
void PageClosing() {
    if (!front || !front->game) return;
    front->Focus(false);
    front->game->Quit();
    emscripten_cancel_main_loop();
    front->game = nullptr;
}

}  // namespace web

int main() {
    using namespace web;
    static FrontEnd frontEnd;
    front = &frontEnd;
    ListenToPage();

    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;      // the page never shows through the scene
    attrs.antialias = EM_FALSE;  // the renderer resolves its own multisampled target
    attrs.depth = EM_TRUE;
    attrs.stencil = EM_FALSE;
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl = emscripten_webgl_create_context(kCanvas, &attrs);
    if (gl <= 0 || emscripten_webgl_make_context_current(gl) != EMSCRIPTEN_RESULT_SUCCESS) {
        ShowProblem("This browser has no WebGL 2.");
        return 1;
    }

    ApplyPendingImport();

    static render::Renderer renderer;
    std::string error;
    if (!renderer.Init(render::RendererOptions{}, error)) {
        ShowProblem("The renderer could not start: " + error);
        return 1;
    }
    // Declared before the game: sources stop on their way out when the scene goes.
    static std::unique_ptr<render::audio::OpenAlAudio> sound;
    app::Options options;
    static app::Game game(options);
    engine::Runtime& rt = game.runtime();
    sound = render::audio::OpenAlAudio::Open(game.device().log);
    rt.audio = sound.get();
    rt.render = [] { renderer.Render(CurrentGame()->runtime()); };
    frontEnd.game = &game;
    frontEnd.sound = sound.get();
    frontEnd.FitCanvas();

    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_FALSE, OnMouse);
    // Moves and the release on the whole page, so a drag may leave the canvas.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnKey);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
    emscripten_set_webglcontextlost_callback(kCanvas, nullptr, EM_FALSE, OnContextLost);
    emscripten_set_webglcontextrestored_callback(kCanvas, nullptr, EM_FALSE, OnContextRestored);

    frontEnd.lastMs = emscripten_performance_now();
    // The browser's frame rate; main() returns here and the page keeps the game alive.
    emscripten_set_main_loop(MainLoop, 0, EM_FALSE);
    return 0;
}
