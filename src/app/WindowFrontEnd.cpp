#include "app/WindowFrontEnd.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <thread>

#include "app/FramePacing.h"
#include "app/Game.h"
#include "app/OpenPanel.h"
#include "app/Options.h"
#include "engine/Input.h"
#include "render/GlWindow.h"
#include "render/Quality.h"
#include "render/Renderer.h"
#include "render/SdlInput.h"
#include "render/audio/OpenAlAudio.h"

namespace app {

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

class Session {
public:
    Session(render::GlWindow& win, Game& game, render::audio::OpenAlAudio* sound)
        : win_(win), game_(game), audio_(sound), lastInput_(Clock::now()) {}

    // Returns false once the window is closed.
    bool Pump(bool takeInput) {
        engine::Input& in = game_.runtime().input;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    return false;
                case SDL_MOUSEBUTTONDOWN:
                    Touched();
                    if (takeInput && e.button.button == SDL_BUTTON_LEFT) in.PointerDown(render::ToScreen(win_, e.button.x, e.button.y));
                    break;
                case SDL_MOUSEBUTTONUP:
                    Touched();
                    if (takeInput && e.button.button == SDL_BUTTON_LEFT) in.PointerUp(render::ToScreen(win_, e.button.x, e.button.y));
                    break;
                case SDL_MOUSEMOTION:
                    Touched();
                    if (takeInput) in.PointerMove(render::ToScreen(win_, e.motion.x, e.motion.y));
                    break;
                case SDL_MOUSEWHEEL:
                    Touched();
                    break;
                case SDL_KEYDOWN: {
                    Touched();
                    engine::Key k;
                    if (takeInput && !e.key.repeat && render::MapKey(e.key.keysym.sym, k)) in.KeyDown(k);
                    break;
                }
                case SDL_KEYUP: {
                    engine::Key k;
                    if (render::MapKey(e.key.keysym.sym, k)) in.KeyUp(k);
                    break;
                }
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Focus(false);
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Focus(true);
                    // Anything that changes what the window shows counts as being looked at.
                    if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                        e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                        Touched();
                    }
                    break;
                case SDL_APP_WILLENTERBACKGROUND:
                    Focus(false);
                    break;
                case SDL_APP_DIDENTERFOREGROUND:
                    Focus(true);
                    break;
                default:
                    // Fingers arrive as the mouse (the first finger only), so the game
                    // sees one pointer whatever the device.
                    break;
            }
        }
        if (audio_) audio_->Update();
        return true;
    }

    void Focus(bool has) {
        Touched();
        if (has == focused_) return;
        focused_ = has;
        game_.SetFocus(has);
        if (audio_) audio_->SetMuted(!has);
    }

    void SyncScreen() {
        glm::ivec2 d = win_.drawableSize();
        game_.runtime().screen = {std::max(d.x, 1), std::max(d.y, 1)};
    }

    bool focused() const { return focused_; }
    double secondsSinceInput(Clock::time_point now) const { return Seconds(now - lastInput_); }

private:
    void Touched() { lastInput_ = Clock::now(); }

    render::GlWindow& win_;
    Game& game_;
    render::audio::OpenAlAudio* audio_;
    bool focused_ = true;
    Clock::time_point lastInput_;
};

// Waits until `until` without spinning: on the event queue while there is time to spare,
// so that a tap or a focus change ends the wait at once, then a plain sleep for the last
// couple of milliseconds, which the event wait cannot time finely.
void WaitUntil(Clock::time_point until) {
    for (;;) {
        double left = Seconds(until - Clock::now());
        if (left <= 0) return;
        if (left > 0.004) {
            if (SDL_WaitEventTimeout(nullptr, static_cast<int>((left - 0.002) * 1000.0)) == 1) return;
            continue;
        }
        std::this_thread::sleep_until(until);
        return;
    }
}

int RunScreenshot(const Options& options, render::GlWindow& win, Game& game, Session& session) {
    engine::Runtime& rt = game.runtime();
    // Fixed steps of game time, so the same frame count gives the same picture.
    int frames = std::max(options.frames, 1);
    bool open = true;
    PanelOpener opener(options.openPanel);
    ShopOpener shop(options.openShop);
    ConferenceOpener conference;
    ButtonOpener settings("SettingsButton");
    ViewDragger drag(options.dragX, options.dragY);
    const bool dragging = options.dragX != 0 || options.dragY != 0;
    for (int i = 0; i < frames && open; ++i) {
        open = session.Pump(false);
        session.SyncScreen();
        // The last second before the shot opens the asked-for panel by tapping.
        if (options.openPanel >= 0 && game.inGameScene() && i + 60 >= frames) opener.BeforeFrame(rt);
        if (options.openShop >= 0 && game.inGameScene() && i + 60 >= frames) shop.BeforeFrame(rt);
        if (options.openConference && game.inGameScene()) conference.BeforeFrame(rt);
        if (options.openSettings && game.inGameScene() && i + 60 >= frames) settings.BeforeFrame(rt);
        if (dragging && game.inGameScene() && i + 90 >= frames) drag.BeforeFrame(rt);
        game.Frame(options.frameStep);
        if (i + 1 < frames) win.Swap();
    }
    // A minute more at most, until a car stands at a pump with its ring filling.
    for (int extra = 0; options.waitForCar && open && extra < 3600 && !CarBeingServed(); ++extra) {
        win.Swap();
        open = session.Pump(false);
        game.Frame(options.frameStep);
    }
    int rc = 0;
    glm::ivec2 d = win.drawableSize();
    std::vector<uint8_t> px = render::ReadFrame(d.x, d.y);
    if (!render::WritePng(options.screenshot, d.x, d.y, px)) {
        std::cerr << "roadside: cannot write " << options.screenshot << "\n";
        rc = 1;
    }
    game.Close();
    return rc;
}

void RunLoop(const Options& options, render::GlWindow& win, Game& game, Session& session, bool& drawing) {
    const int refresh = win.refreshRate();
    const int cap = options.fps >= 0 ? options.fps : refresh;
    const double refreshPeriod = 1.0 / refresh;
    // Until shown otherwise, vsync is not trusted: the first frames run unslept to see.
    bool vsync = false;
    bool probing = win.vsyncRequested() && cap > 0;
    std::vector<double> probe;
    constexpr size_t kProbeFrames = 20;

    Clock::time_point last = Clock::now();
    while (session.Pump(true)) {
        const Clock::time_point start = Clock::now();
        PaceState ps;
        ps.visible = !win.minimized();
        ps.focused = session.focused();
        ps.secondsSinceInput = session.secondsSinceInput(start);
        ps.fpsCap = cap;
        const Pace pace = PaceFor(ps);

        // The game keeps its time however seldom it is drawn: the whole gap since the last
        // frame is stepped, only the last step drawn.
        std::vector<float> steps = StepsFor(Seconds(start - last));
        if (steps.empty()) steps.push_back(0.0f);
        last = start;
        session.SyncScreen();
        for (size_t i = 0; i < steps.size(); ++i) {
            drawing = pace.draw && i + 1 == steps.size();
            game.Frame(steps[i]);
        }
        drawing = true;
        if (pace.draw) win.Swap();

        if (probing) {
            probe.push_back(Seconds(Clock::now() - start));
            if (probe.size() >= kProbeFrames) {
                vsync = VsyncHolds(probe, refreshPeriod);
                probing = false;
                game.device().log->Write(vsync ? "frame pacing: vsync" : "frame pacing: vsync not in force, capped by sleeping");
            }
            continue;
        }
        // With vsync in force at the display's rate the swap has already waited; sleeping
        // as well would only risk missing the next refresh.
        if (vsync && pace.draw && pace.interval <= refreshPeriod * 1.01) continue;
        if (pace.interval > 0) WaitUntil(start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(pace.interval)));
    }
    game.Close();
}

}  // namespace

int RunWindow(const Options& options) {
    const bool screenshot = !options.screenshot.empty();
    // One pointer: touches become the mouse, the mouse never becomes a touch.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        std::cerr << "roadside: " << SDL_GetError() << "\n";
        return 1;
    }
    int rc = 0;
    {
        render::GlWindow win;
        render::WindowOptions wo;
        wo.width = options.width;
        wo.height = options.height;
        wo.vsync = !screenshot && options.fps != 0;
        std::string error;
        if (!win.Open(wo, error)) {
            std::cerr << "roadside: " << error << "\n";
            SDL_Quit();
            return 1;
        }
        render::Renderer renderer;
        render::RendererOptions ro;
        if (!options.quality.empty()) ro.quality = render::ParseQuality(options.quality);
        if (!renderer.Init(ro, error)) {
            std::cerr << "roadside: renderer: " << error << "\n";
            SDL_Quit();
            return 1;
        }
        // Declared before the game: sources stop on their way out when the scene goes.
        std::unique_ptr<render::audio::OpenAlAudio> sound;
        Game game(options);
        engine::Runtime& rt = game.runtime();
        game.device().log->Write(std::string("quality: ") + render::QualityName(renderer.quality()));
        if (!win.note().empty()) game.device().log->Write(win.note());
        sound = render::audio::OpenAlAudio::Open(game.device().log);
        rt.audio = sound.get();
        bool drawing = true;
        rt.render = [&] {
            if (drawing) renderer.Render(rt);
        };
        Session session(win, game, sound.get());
        session.SyncScreen();
        if (screenshot) {
            rc = RunScreenshot(options, win, game, session);
        } else {
            RunLoop(options, win, game, session, drawing);
        }
        rt.render = nullptr;
    }
    SDL_Quit();
    return rc;
}

}  // namespace app
