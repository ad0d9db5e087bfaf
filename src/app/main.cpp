#include <iostream>

#include "app/Headless.h"
#include "app/Options.h"
#include "app/SaveTool.h"

#ifdef ROADSIDE_HAS_FRONTEND
#include "render/Window.h"
#endif

int main(int argc, char** argv) {
    app::Options options = app::ParseOptions(argc, argv);
    if (!options.error.empty()) {
        std::cerr << "roadside: " << options.error << "\n";
        return 2;
    }
    if (!options.command.empty() && options.command[0] == "save") {
        return app::RunSaveTool(options.command, options.storePath, std::cout, std::cerr);
    }
    if (!options.command.empty()) {
        std::cerr << "roadside: unknown command " << options.command[0] << "\n";
        return 2;
    }
    if (options.headless) return app::RunHeadless(options, std::cout);
#ifdef ROADSIDE_HAS_FRONTEND
    return render::RunWindow(options);
#else
    std::cerr << "roadside: built without the window front end; use --headless\n";
    return 2;
#endif
}
