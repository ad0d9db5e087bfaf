#pragma once
#include <glm/vec4.hpp>
#include <string>

#include "engine/Component.h"

namespace engine {

// Anything drawn on a canvas; takes pointer hits when raycastTarget is on.
class RectTransform;

class Graphic : public Component {
public:
    Graphic() { graphic_ = true; }
    glm::vec4 color{1.0f};
    bool raycastTarget = true;
    RectTransform& rectTransform() const;  // every graphic sits on one

    void OnEnable() override;
    void OnDisable() override;
};

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

class Image final : public Behaviour<Image, Graphic> {
public:
    static constexpr uint8_t kKind = kImageKind;
    Image() { kinds_ |= kKind; }
    std::string sprite;  // picture name; empty draws a flat colour
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1.0f;
    bool preserveAspect = false;
    float cornerRadius = 0.0f;  // canvas units; rounded panels and buttons
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class Text final : public Behaviour<Text, Graphic> {
public:
    static constexpr uint8_t kKind = kTextKind;
    Text() {
        kinds_ |= kKind;
        raycastTarget = false;
    }
    std::string text;
    float fontSize = 48.0f;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 0.0f};
};

// Sets a label's text through a handle that may be empty.
inline void SetText(const Ref<Text>& label, const std::string& value) {
    if (Text* t = label.get()) t->text = value;
}

}  // namespace engine
