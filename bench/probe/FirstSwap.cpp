// Preloaded into the game by scripts/budgets.sh: on the first SDL_GL_SwapWindow it prints
// how long after $ROADSIDE_T0_NS (CLOCK_REALTIME, taken just before the launch) the first
// frame was presented, and with ROADSIDE_EXIT_AFTER_SWAP=1 ends the process there. Works on
// any build of the game, so a start-up figure needs no change to the game itself.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

struct SDL_Window;

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
    using Swap = void (*)(SDL_Window*);
    static Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    static bool first = true;
    real(window);
    if (!first) return;
    first = false;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    const char* t0 = std::getenv("ROADSIDE_T0_NS");
    if (t0) {
        long long now = static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
        std::fprintf(stderr, "first-swap-ms %.1f\n", static_cast<double>(now - std::atoll(t0)) / 1e6);
    }
    const char* quit = std::getenv("ROADSIDE_EXIT_AFTER_SWAP");
    if (quit && quit[0] == '1') _exit(0);
}
