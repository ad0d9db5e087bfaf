/*
 * Bridges the C++ front end and the browser page in both directions. Small JavaScript bodies do
 * the browser work, and thin C++ wrappers let the rest of the program call them. Page lifecycle
 * events come back through the exported function at the end, which passes them on to the front
 * end. A pending save import goes from session storage through a temporary file to the save tool,
 * and its result returns to the page.
 */
#include "web/Page.h"

#include <emscripten.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "app/SaveTool.h"

namespace web {

namespace {

EM_JS(void, roadside_listen_to_page, (), {
    // A page kept for the back button (persisted) may come back; any other is closing.
    window.addEventListener('pagehide', function(e) { Module._roadside_page_hidden(1, e.persisted ? 0 : 1); });
    window.addEventListener('pageshow', function() { Module._roadside_page_hidden(document.hidden ? 1 : 0, 0); });
});

EM_JS(void, roadside_show_problem, (const char* text), {
    if (Module.showProblem) Module.showProblem(UTF8ToString(text));
});

// Does nothing until OpenAL has a current context; a later gesture tries again.
EM_JS(void, roadside_resume_audio, (), {
    if (typeof AL === 'undefined' || !AL.currentCtx || !AL.currentCtx.audioCtx) return;
    var ctx = AL.currentCtx.audioCtx;
    if (ctx.state !== 'running') ctx.resume().catch(function() {});
});

EM_JS(void, roadside_request_fullscreen, (), {
    var el = document.documentElement;
    var ask = el.requestFullscreen || el.webkitRequestFullscreen;
    if (!ask) return;
    try {
        var p = ask.call(el, {navigationUI: 'hide'});
        // The prefixed call may return no promise; a refusal is swallowed, and the caller does not
        // ask again.
        if (p && p.catch) p.catch(function() {});
    } catch (e) {
    }
});

// Moves a pending import (its bytes, base64, in session storage) to a file; 1 if there was one.
EM_JS(int, roadside_take_import, (const char* path), {
    var text;
    try {
        text = window.sessionStorage.getItem('roadside-import');
        if (text === null) return 0;
        // Removed before decoding, so a reload cannot apply the same import twice.
        window.sessionStorage.removeItem('roadside-import');
    } catch (e) {
        // Storage that throws when read counts as no import.
        return 0;
    }
    var bin = atob(text);
    var bytes = new Uint8Array(bin.length);
    for (var i = 0; i < bin.length; ++i) bytes[i] = bin.charCodeAt(i);
    FS.mkdirTree('/tmp');
    FS.writeFile(UTF8ToString(path), bytes);
    return 1;
});

EM_JS(void, roadside_import_done, (int status, const char* message), {
    if (Module.importDone) Module.importDone(status, UTF8ToString(message));
});

}  // namespace

void ListenToPage() { roadside_listen_to_page(); }
void ShowProblem(const std::string& text) { roadside_show_problem(text.c_str()); }
void ResumeAudio() { roadside_resume_audio(); }
void RequestFullscreen() { roadside_request_fullscreen(); }

// main() runs this before it constructs the game.
void ApplyPendingImport() {
    const std::string path = "/tmp/import.xml";
    if (!roadside_take_import(path.c_str())) return;
    std::ostringstream out, err;
    const int status = app::RunSaveTool({"save", "import", path}, "", out, err);
    std::remove(path.c_str());
    // The temporary string outlives the call, and the script copies it at once.
    roadside_import_done(status, (status == 0 ? out.str() : err.str()).c_str());
}

}  // namespace web

extern "C" {

// `closing` wins over `hidden`: it quits the game and stops the main loop, while `hidden` only
// changes focus.
EMSCRIPTEN_KEEPALIVE void roadside_page_hidden(int hidden, int closing) {
    if (closing) web::PageClosing();
    else web::PageHidden(hidden != 0);
}

}
