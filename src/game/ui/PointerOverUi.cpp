#include "game/ui/PointerOverUi.h"

#include "engine/Runtime.h"
#include "engine/ui/UiSystem.h"

namespace game {

bool IsPointerOverUIObject() {
    engine::Runtime& rt = engine::Runtime::Current();
    return rt.ui().IsPointerOver(rt.input.mousePosition);
}

}  // namespace game
