#pragma once

namespace game {

// The one interface hit test that every tap on a scene object obeys: true when the
// pointer's current screen position is over any interface element that takes hits.
bool IsPointerOverUIObject();

// A tap on a scene object counts unless the pointer is over the interface or a drag of
// the camera is on.
bool SceneTapAllowed();

// While the conference quiz runs, the camera ignores the pointer and effects stay quiet.
bool ConferenceActive();

}  // namespace game
