#include "engine/GameObject.h"

#include <algorithm>

#include "engine/Runtime.h"
#include "engine/ui/RectTransform.h"

namespace engine {

GameObject::GameObject(std::string objectName) : name(std::move(objectName)) { ++activeChanges_; }

GameObject::~GameObject() {
    // Normally the whole subtree goes at once; unhook anything left so no pointer dangles.
    if (transform.parent_) {
        auto& s = transform.parent_->children_;
        s.erase(std::remove(s.begin(), s.end(), &transform), s.end());
    }
    for (Transform* c : transform.children_) c->parent_ = nullptr;
    for (auto& c : components_) c->owner_ = nullptr;
}

bool GameObject::activeInHierarchy() const {
    if (template_ || !scene_) return false;
    for (const Transform* t = &transform; t; t = t->parent()) {
        if (!t->gameObject().active_) return false;
    }
    return true;
}

void GameObject::SetActive(bool value) {
    if (active_ == value) return;
    bool was = activeInHierarchy();
    active_ = value;
    ++activeChanges_;
    SetActiveState(was);
}

void GameObject::SetActiveState(bool wasActive) {
    bool now = activeInHierarchy();
    if (now == wasActive || !Runtime::HasCurrent()) return;
    Runtime& rt = Runtime::Current();
    std::vector<GameObject*> stack{this};
    // Parents before children, components in order.
    std::vector<GameObject*> order;
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        if (g != this && !g->active_) continue;
        order.push_back(g);
        auto& ch = g->transform.children_;
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
    for (GameObject* g : order) {
        // A callback may add components, which see to themselves: the ones there at the
        // start are the first ones still (components are only ever added), so they are
        // visited by place, with no copy of the list and its counts.
        const size_t n = g->components_.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = g->components_[i].get();
            if (now) {
                rt.Activate(c);
            } else {
                rt.Deactivate(c);
            }
        }
    }
}

void GameObject::Attach(std::shared_ptr<Component> component) {
    component->owner_ = this;
    ++componentsAdded_;
    Component* raw = component.get();
    if (!rect_) rect_ = dynamic_cast<RectTransform*>(raw);
    components_.push_back(std::move(component));
    if (scene_ && !template_ && Runtime::HasCurrent()) Runtime::Current().Register(raw);
}

}  // namespace engine
