#pragma once
#include "engine/Component.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// A vertical scroll view: its content moves inside the object's own rectangle.
class ScrollRect final : public Behaviour<ScrollRect> {
public:
    static constexpr uint8_t kKind = kScrollRectKind;
    ScrollRect() { kinds_ |= kKind; }
    Ref<RectTransform> content;
    bool vertical = true;

    // 1 shows the top of the content, 0 its bottom.
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float v);
    void ScrollBy(float canvasUnits);

    void RemapRefs(const RefMap& map) override { content.Remap(map); }

private:
    float Overflow() const;
};

}  // namespace engine
