// Preloaded (LD_PRELOAD) into the sanitizer test run only; built without sanitizers so that
// any process of the run can load it. Mesa unloads its GL driver when the game closes its
// display, and LeakSanitizer then finds the blocks the driver's globals held with no library
// left to name them by ("<unknown module>"), which LLVM 14's suppressions cannot match.
// Keeping the driver mapped lets LeakSanitizer follow the driver's own references and name
// its frames, so lsan.supp can name it.
#include <dlfcn.h>
#include <link.h>

#include <cstring>

extern "C" int dlclose(void* handle) {
    using Close = int (*)(void*);
    static const auto next = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "dlclose"));
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name &&
        std::strstr(map->l_name, "_dri.so")) {
        return 0;
    }
    return next(handle);
}
