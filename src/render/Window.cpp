/*
 * Runs the game in an SDL window, either live or for a fixed number of frames that end in a PNG.
 * Session stands between SDL and the game: it drains events into the runtime's input, passes focus
 * changes to the game and the sound, and copies the drawable size to the runtime. Both modes
 * repeat the same cycle of pumping events, syncing the screen size, advancing the game by a time
 * step and swapping. The live loop takes its step from the clock, the screenshot loop from the
 * options.
 */
#include "render/Window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <iostream>
#include <memory>

#include "app/Game.h"
#include "app/OpenPanel.h"
#include "app/Options.h"
#include "engine/Input.h"
#include "render/GlWindow.h"
#include "render/Renderer.h"
#include "render/audio/OpenAlAudio.h"

namespace render {

namespace {

// SDL window units, origin top left, to the runtime's drawable pixels, origin bottom left.
glm::vec2 ToScreen(const GlWindow& win, int x, int y) {
    // The half moves the point to the centre of its window unit before scaling. With an 800 by 600
    // window and a 1600 by 1200 drawable, (10, 0) becomes (21, 1199). A window side of 0 falls
    // back to a scale of 1 instead of dividing by zero.
    glm::ivec2 ws = win.windowSize(), ds = win.drawableSize();
    float sx = ws.x > 0 ? static_cast<float>(ds.x) / static_cast<float>(ws.x) : 1.0f;
    float sy = ws.y > 0 ? static_cast<float>(ds.y) / static_cast<float>(ws.y) : 1.0f;
    return {(static_cast<float>(x) + 0.5f) * sx, static_cast<float>(ds.y) - (static_cast<float>(y) + 0.5f) * sy};
}

// On false, `out` is left unset, so callers must test the result before reading it.
bool MapKey(SDL_Keycode k, engine::Key& out) {
    switch (k) {
        case SDLK_a: out = engine::Key::A; return true;
        case SDLK_c: out = engine::Key::C; return true;
        case SDLK_d: out = engine::Key::D; return true;
        case SDLK_f: out = engine::Key::F; return true;
        case SDLK_s: out = engine::Key::S; return true;
        case SDLK_SPACE: out = engine::Key::Space; return true;
        case SDLK_ESCAPE: out = engine::Key::Escape; return true;
        default: return false;
    }
}

// Borrows the window, the game and the sound, so it must not outlive them. The sound may be null
// when there is no output device.
class Session {
public:
    Session(GlWindow& win, app::Game& game, audio::OpenAlAudio* sound) : win_(win), game_(game), audio_(sound) {}

    // Returns false once the window is closed.
    bool Pump(bool takeInput) {
        // Drains the whole queue each call, except that a quit event returns at once. With
        // takeInput false, pointer events and key presses are dropped, while focus changes and
        // quitting still work.
        engine::Input& in = game_.runtime().input;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    return false;
                case SDL_MOUSEBUTTONDOWN:
                    if (takeInput && e.button.button == SDL_BUTTON_LEFT) in.PointerDown(ToScreen(win_, e.button.x, e.button.y));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (takeInput && e.button.button == SDL_BUTTON_LEFT) in.PointerUp(ToScreen(win_, e.button.x, e.button.y));
                    break;
                case SDL_MOUSEMOTION:
                    if (takeInput) in.PointerMove(ToScreen(win_, e.motion.x, e.motion.y));
                    break;
                case SDL_KEYDOWN: {
                    engine::Key k;
                    // SDL keeps sending key-down events while a key is held; the repeat test lets
                    // only the first one through.
                    if (takeInput && !e.key.repeat && MapKey(e.key.keysym.sym, k)) in.KeyDown(k);
                    break;
                }
                case SDL_KEYUP: {
                    engine::Key k;
                    // Releases pass even when input is not taken, so a key that is already down
                    // cannot stay stuck.
                    if (MapKey(e.key.keysym.sym, k)) in.KeyUp(k);
                    break;
                }
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Focus(false);
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Focus(true);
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
        return true;
    }

    void Focus(bool has) {
        // A window event and an app event can both report the same change, and this lets only real
        // transitions through. As focused_ starts true, a first focus-gained event does nothing.
        if (has == focused_) return;
        focused_ = has;
        game_.SetFocus(has);
        if (audio_) audio_->SetMuted(!has);
    }

    void SyncScreen() {
        glm::ivec2 d = win_.drawableSize();
        // Each side is at least 1, so a drawable with no area never reaches the game as an empty
        // screen.
        game_.runtime().screen = {std::max(d.x, 1), std::max(d.y, 1)};
    }

private:
    GlWindow& win_;
    app::Game& game_;
    audio::OpenAlAudio* audio_;
    bool focused_ = true;
};

}  // namespace

int RunWindow(const app::Options& options) {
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
        GlWindow win;
        WindowOptions wo;
        wo.width = options.width;
        wo.height = options.height;
        // Screenshot frames advance by a fixed step, so waiting for the display would only slow
        // the run down.
        wo.vsync = !screenshot;
        std::string error;
        if (!win.Open(wo, error)) {
            std::cerr << "roadside: " << error << "\n";
            SDL_Quit();
            return 1;
        }
        Renderer renderer;
        if (!renderer.Init(RendererOptions{}, error)) {
            std::cerr << "roadside: renderer: " << error << "\n";
            SDL_Quit();
            return 1;
        }
        // Declared before the game: sources stop on their way out when the scene goes.
        std::unique_ptr<audio::OpenAlAudio> sound;
        app::Game game(options);
        engine::Runtime& rt = game.runtime();
        // Opened after the game because it needs the game's log. Null is a normal result and means
        // running silent; the runtime and the session only borrow the pointer.
        sound = audio::OpenAlAudio::Open(game.device().log);
        rt.audio = sound.get();
        rt.render = [&] { renderer.Render(rt); };
        Session session(win, game, sound.get());
        session.SyncScreen();

        if (screenshot) {
            // Fixed steps of game time, so the same frame count gives the same picture.
            int frames = std::max(options.frames, 1);
            bool open = true;
            app::PanelOpener opener(options.openPanel);
            app::ShopOpener shop(options.openShop);
            app::ConferenceOpener conference;
            app::ButtonOpener settings("SettingsButton");
            app::ViewDragger drag(options.dragX, options.dragY);
            const bool dragging = options.dragX != 0 || options.dragY != 0;
            for (int i = 0; i < frames && open; ++i) {
                open = session.Pump(false);
                session.SyncScreen();
                // The last second before the shot opens the asked-for panel by tapping.
                if (options.openPanel >= 0 && game.inGameScene() && i + 60 >= frames) opener.BeforeFrame(rt);
                // With 300 frames this holds from i = 240 on, which is the last 60 frames; with 60
                // or fewer it holds from the start.
                if (options.openShop >= 0 && game.inGameScene() && i + 60 >= frames) shop.BeforeFrame(rt);
                if (options.openConference && game.inGameScene()) conference.BeforeFrame(rt);
                if (options.openSettings && game.inGameScene() && i + 60 >= frames) settings.BeforeFrame(rt);
                // Dragging gets 90 frames, so in a long enough run it begins 30 frames before the
                // panel and shop openers.
                if (dragging && game.inGameScene() && i + 90 >= frames) drag.BeforeFrame(rt);
                game.Frame(options.frameStep);
                // The last frame is left unswapped, because a back buffer's contents are undefined
                // after a swap and the picture is read next.
                if (i + 1 < frames) win.Swap();
            }
            // A minute more at most, until a car stands at a pump with its ring filling.
            for (int extra = 0; options.waitForCar && open && extra < 3600 && !app::CarBeingServed(); ++extra) {
                // Swapping comes first here to show the frame left over from before, so this loop
                // also ends on a drawn, unswapped frame.
                win.Swap();
                open = session.Pump(false);
                game.Frame(options.frameStep);
            }
            glm::ivec2 d = win.drawableSize();
            std::vector<uint8_t> px = ReadFrame(d.x, d.y);
            if (!WritePng(options.screenshot, d.x, d.y, px)) {
                std::cerr << "roadside: cannot write " << options.screenshot << "\n";
                // A failed write changes only the exit code; the game is still closed and torn
                // down as usual.
                rc = 1;
            }
            game.Close();
        } else {
            const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
            Uint64 last = SDL_GetPerformanceCounter();
            const double frameBudget = 1.0 / 60.0;
            while (session.Pump(true)) {
                Uint64 now = SDL_GetPerformanceCounter();
                double dt = static_cast<double>(now - last) / freq;
                last = now;
                session.SyncScreen();
                // Caps the step after a stall: a pause of 3 seconds advances the game by 0.25
                // seconds, not by one huge jump.
                game.Frame(static_cast<float>(std::min(dt, 0.25)));
                win.Swap();
                // Without a working vsync, hold a steady 60 frames a second anyway.
                double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / freq;
                // If a frame took 5 ms of the 16.67 ms budget, this sleeps for 11 ms, the fraction
                // being cut off. With less than 2 ms left it does not sleep, as SDL_Delay may
                // overrun.
                if (spent < frameBudget - 0.002) SDL_Delay(static_cast<Uint32>((frameBudget - spent) * 1000.0));
            }
            game.Close();
        }
        // The callback refers to locals of this block, so it is dropped before they go.
        rt.render = nullptr;
    }
    // The block above has ended, so the game, sound, renderer and window are destroyed before SDL
    // shuts down.
    SDL_Quit();
    return rc;
}

}  // namespace render
