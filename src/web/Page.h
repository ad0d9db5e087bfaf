#pragma once
#include <glm/vec2.hpp>
#include <string>

namespace app {
class Game;
}

namespace web {

// The running game and the front end's figures, for the page's hooks (Main.cpp).
app::Game* CurrentGame();
double FirstFrameMs();
double FirstSceneFrameMs();
long FramesDrawn();
double FrameMs();  // a running mean of the page's own time in a frame
long PointerEdges();  // presses and releases taken from the page
glm::vec2 LastPointer();  // drawable pixels, origin bottom left
glm::vec2 ScreenToCss(glm::vec2 drawable);
void PageHidden(bool hidden);
// The tab closes or reloads: the session ends as closing the game on a phone does.
void PageClosing();

// The page around the canvas (Page.cpp).
void ListenToPage();   // pagehide / pageshow, which a tab closing or reloading sends
void ShowProblem(const std::string& text);
void ResumeAudio();
void RequestFullscreen();
// A save file chosen with the page's import button is imported here, before the game
// reads the store, exactly as `roadside save import` does; the page shows the outcome.
void ApplyPendingImport();

}  // namespace web
