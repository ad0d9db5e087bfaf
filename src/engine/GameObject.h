#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Ref.h"
#include "engine/Transform.h"

namespace engine {

class Component;
class RectTransform;
class Scene;

// A scene object: a name, a tag, an active flag, a transform and its components.
class GameObject : public Object {
public:
    explicit GameObject(std::string objectName = "GameObject");
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    Transform transform{this};

    bool activeSelf() const { return active_; }
    // Shown together with all its parents.
    bool activeInHierarchy() const;
    void SetActive(bool value);

    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }
    Scene* scene() const { return scene_; }
    bool isTemplate() const { return template_; }
    bool destroyPending() const { return destroyPending_; }
    // A view: a literal makes no string (the main camera is looked for by tag every frame).
    bool CompareTag(std::string_view t) const { return tag == t; }
    // Bumped whenever any object gains a component: what was found by a search up or down
    // the hierarchy is still right while this and Transform::hierarchyChanges() stay.
    static uint64_t componentsAdded() { return componentsAdded_; }
    // Bumped whenever any object is shown or hidden (its own flag) or made (it may take the
    // place of one gone): a flag read earlier at an address still holds while this stays.
    static uint64_t activeChanges() { return activeChanges_; }

private:
    friend class Scene;
    friend class Runtime;
    friend class Transform;
    void Attach(std::shared_ptr<Component> component);
    void SetActiveState(bool wasActive);

    std::vector<std::shared_ptr<Component>> components_;
    // The first of the components that is a RectTransform. Components are only ever added,
    // so it stays the first: the interface asks for it at every level of every layout and
    // hit test, and a search of the components is a cast for each.
    RectTransform* rect_ = nullptr;
    Scene* scene_ = nullptr;
    bool active_ = true;
    bool template_ = false;
    bool destroyPending_ = false;
    static inline uint64_t componentsAdded_ = 0;
    static inline uint64_t activeChanges_ = 0;
};

// Shows or hides the object a handle points at; nothing when it is empty.
inline void SetActive(const Ref<GameObject>& go, bool value) {
    if (GameObject* g = go.get()) g->SetActive(value);
}

}  // namespace engine

#include "engine/GameObject.inl"
