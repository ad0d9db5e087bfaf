#pragma once

namespace game {

// The one interface hit test that every tap on a scene object obeys: true when the
// pointer's current screen position is over any interface element that takes hits.
bool IsPointerOverUIObject();

}  // namespace game
