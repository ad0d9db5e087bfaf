#pragma once
#include <type_traits>

#include "engine/Component.h"

namespace engine {

inline Transform& Component::transform() const { return owner_->transform; }

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    auto c = std::make_shared<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
}

template <class T>
T* GameObject::GetComponent() const {
    if constexpr (std::is_same_v<T, RectTransform>) {
        return rect_;
    } else if constexpr (requires { T::kKind; } && std::is_final_v<T>) {
        // A class with a kind bit is final, so the bit names exactly it: a subclass, which
        // would share its base's bit, cannot exist to be mistaken for it.
        for (const auto& c : components_) {
            if (c->hasKind(T::kKind)) return static_cast<T*>(c.get());
        }
        return nullptr;
    } else {
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : transform.children()) {
        if (auto* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = &transform; t; t = t->parent()) {
        if (auto* c = t->gameObject().GetComponent<T>()) return c;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy()) return out;
    for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    for (Transform* child : transform.children()) {
        auto sub = child->gameObject().GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

}  // namespace engine
