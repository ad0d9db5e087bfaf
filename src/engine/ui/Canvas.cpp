/*
 * Registers a canvas with the UI system on Awake, removes it on destruction, and builds ready-made
 * root objects.
 */
#include "engine/ui/Canvas.h"

#include "engine/Runtime.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void Canvas::Awake() {
    Runtime& rt = Runtime::Current();
    rt.ui().AddCanvas(this);
    // The layout sets scaleFactor, which would otherwise keep its default of 1 until a later
    // layout.
    rt.ui().Layout(rt.screen);
}

GameObject& CreateCanvas(Scene& scene, std::string name, int sortingOrder) {
    GameObject& go = scene.CreateObject(std::move(name));
    auto* rect = go.AddComponent<RectTransform>();
    auto* canvas = go.AddComponent<Canvas>();
    canvas->sortingOrder = sortingOrder;
    canvas->shrinkToFit = true;
    rect->isRoot = true;
    rect->rootSize = canvas->referenceResolution;
    return go;
}

void Canvas::OnDestroy() { Runtime::Current().ui().RemoveCanvas(this); }

}  // namespace engine
