/*
 * Creates interface elements as child objects, each with a rectangle and, mostly, something to
 * draw. Element makes the object and applies the Place; AddImage and AddText put a graphic on it;
 * AddButton and AddBar are put together from those. The components returned belong to their
 * objects, so callers may adjust them but do not free them.
 */
#include "game/scene/UiBuilder.h"

#include "engine/Scene.h"

namespace game::ui {

engine::GameObject& Element(engine::GameObject& parent, std::string name, const Place& place) {
    engine::GameObject& go = parent.scene()->CreateObject(std::move(name), &parent.transform);
    auto* r = go.AddComponent<engine::RectTransform>();
    r->anchorMin = place.anchorMin;
    r->anchorMax = place.anchorMax;
    r->pivot = place.pivot;
    r->sizeDelta = place.size;
    // Goes in last, once the anchors, pivot and size it relates to are set.
    r->SetAnchoredPosition(place.position);
    return go;
}

engine::Image& AddImage(engine::GameObject& parent, std::string name, const Place& place, glm::vec4 color,
                        std::string sprite) {
    auto* img = Element(parent, std::move(name), place).AddComponent<engine::Image>();
    img->color = color;
    img->sprite = std::move(sprite);
    return *img;
}

engine::Text& AddText(engine::GameObject& parent, std::string name, const Place& place, std::string text,
                      float fontSize, glm::vec4 color, engine::TextAnchor alignment) {
    auto* t = Element(parent, std::move(name), place).AddComponent<engine::Text>();
    t->text = std::move(text);
    t->fontSize = fontSize;
    t->color = color;
    t->alignment = alignment;
    return *t;
}

ButtonParts AddButton(engine::GameObject& parent, std::string name, const Place& place, std::string sprite,
                      std::string label, float fontSize, std::function<void()> onClick, glm::vec4 labelColor) {
    engine::Image& img = AddImage(parent, std::move(name), place, glm::vec4(1.0f), std::move(sprite));
    auto* button = img.gameObject().AddComponent<engine::Button>();
    button->disabledColor = glm::vec4(1.0f);
    // An empty function would throw when called, so it is not added as a listener.
    if (onClick) button->AddListener(std::move(onClick));
    engine::Text* text = nullptr;
    // Without a label no text object is made, and the returned pointer stays null.
    if (!label.empty()) {
        text = &AddText(img.gameObject(), "Label", Place::Stretch(), std::move(label), fontSize, labelColor);
    }
    return {button, &img, text};
}

BarParts AddBar(engine::GameObject& parent, std::string name, const Place& place, glm::vec4 trackColor, glm::vec4 fillColor,
                float cornerRadius) {
    engine::Image& track = AddImage(parent, std::move(name), place, trackColor);
    track.cornerRadius = cornerRadius;
    track.raycastTarget = false;
    // The fill covers the whole track; progress is shown by its fill amount, not by its width.
    engine::Image& fill = AddImage(track.gameObject(), "Fill", Place::Stretch(), fillColor);
    fill.cornerRadius = cornerRadius;
    fill.fillMethod = engine::FillMethod::Horizontal;
    fill.fillAmount = 0;
    fill.raycastTarget = false;
    return {&track, &fill};
}

}  // namespace game::ui
