/*
 * Builds a scene's objects and puts them on the live or the template list, a child taking its side
 * from its parent.
 */
#include "engine/Scene.h"

namespace engine {

Scene::~Scene() = default;

GameObject& Scene::CreateObject(std::string objectName, Transform* parent) {
    auto go = std::make_shared<GameObject>(std::move(objectName));
    go->scene_ = this;
    if (parent) {
        go->template_ = parent->gameObject().isTemplate();
        go->transform.SetParent(parent, false);
    }
    // Taken before the pointer is moved away; the object stays put on the heap when the list
    // grows.
    GameObject& ref = *go;
    (go->template_ ? templates_ : objects_).push_back(std::move(go));
    return ref;
}

GameObject& Scene::CreateTemplate(std::string objectName) {
    auto go = std::make_shared<GameObject>(std::move(objectName));
    go->scene_ = this;
    go->template_ = true;
    GameObject& ref = *go;
    templates_.push_back(std::move(go));
    return ref;
}

}  // namespace engine
