#pragma once
#include <string>

#include "app/Taps.h"

namespace engine {
class Runtime;
}

namespace app {

// Opens a station's panel the way a player does, by tapping the station (and first
// dragging it into view): its upgrade panel when it works, its buy panel when it is for
// sale. For screenshots of a progressed game.
class PanelOpener {
public:
    explicit PanelOpener(int station) : station_(station) {}
    void BeforeFrame(engine::Runtime& rt);
    bool done() const { return done_; }

private:
    int station_;
    bool done_ = false;
    int waitFrames_ = 0;
    Tapper tapper_;
};

// Opens the shop on one of its tabs by tapping the SHOP button and then the tab.
class ShopOpener {
public:
    explicit ShopOpener(int tab) : tab_(tab) {}
    void BeforeFrame(engine::Runtime& rt);

private:
    int tab_;
    bool done_ = false;
    int waitFrames_ = 0;
    Tapper tapper_;
};

// Accepts the press conference's invitation as soon as it comes, by tapping it.
class ConferenceOpener {
public:
    void BeforeFrame(engine::Runtime& rt);

private:
    Tapper tapper_;
    int waitFrames_ = 0;
};

// Taps one named button once it can be tapped (the settings' gear for a screenshot).
class ButtonOpener {
public:
    explicit ButtonOpener(std::string name) : name_(std::move(name)) {}
    void BeforeFrame(engine::Runtime& rt);

private:
    std::string name_;
    bool done_ = false;
    Tapper tapper_;
};

// Drags the view by a distance in window pixels (x right, y down, as a finger moves), one
// stroke of at most a third of the screen at a time from its middle; the camera stops at
// its bounds, so a long drag shows the view there.
class ViewDragger {
public:
    ViewDragger(float dx, float dy) : left_(dx, -dy) {}
    void BeforeFrame(engine::Runtime& rt);
    bool done() const { return done_; }

private:
    glm::vec2 left_;  // still to drag, screen pixels with y up
    bool done_ = false;
    Tapper tapper_;
};

// True while a car stands in a slot with its service under way.
bool CarBeingServed();

}  // namespace app
