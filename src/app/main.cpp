/*
 * Parses the command line once and runs at most one mode, whose return value becomes the exit
 * code. The order of the tests decides: help and version win even over a parse error, and a parse
 * error returns 2 before a mode can start. A command in turn wins over the headless flag.
 */
#include <iostream>

#include "app/Headless.h"
#include "app/Options.h"
#include "app/SaveTool.h"
#include "app/Simulate.h"

#ifdef ROADSIDE_HAS_FRONTEND
#include "app/WindowFrontEnd.h"
#endif

int main(int argc, char** argv) {
    app::Options options = app::ParseOptions(argc, argv);
    if (options.help) {
        std::cout << app::UsageText();
        return 0;
    }
    if (options.version) {
        std::cout << app::VersionText() << "\n";
        return 0;
    }
    if (!options.error.empty()) {
        std::cerr << app::ErrorLine(options.error) << "\n";
        return 2;
    }
    if (!options.command.empty() && options.command[0] == "simulate") return app::RunSimulate(options, argv[0], std::cerr);
    // ParseOptions has checked the command: only the save verbs get here.
    if (!options.command.empty()) {
        return app::RunSaveTool(options.command, options.storePath, std::cout, std::cerr);
    }
    if (options.headless) return app::RunHeadless(options, std::cout);
#ifdef ROADSIDE_HAS_FRONTEND
    return app::RunWindow(options);
#else
    std::cerr << "roadside: built without the window front end; use --headless\n";
    return 2;
#endif
}
