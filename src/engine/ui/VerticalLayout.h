#pragma once
#include "engine/Component.h"

namespace engine {

// Stacks the shown children of its object from the top down and sizes the object to
// hold them, so a list closes up when an entry is hidden (the content of a scroll view).
class VerticalLayout : public Behaviour<VerticalLayout> {
public:
    float spacing = 20.0f;
    float paddingTop = 20.0f;
    float paddingBottom = 20.0f;

    // Also when shown, so the first frame of an opened list is already in order.
    void OnEnable() override { Arrange(); }
    void LateUpdate() override { Arrange(); }
    void Arrange();
};

}  // namespace engine
