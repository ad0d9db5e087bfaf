#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"

namespace engine {

// The objects of one loaded scene, and the templates that Instantiate copies from.
class Scene {
public:
    Scene(int buildIndex, std::string sceneName) : buildIndex_(buildIndex), name_(std::move(sceneName)) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    int buildIndex() const { return buildIndex_; }
    const std::string& name() const { return name_; }

    // A new live object; a child of a template is part of that template.
    GameObject& CreateObject(std::string objectName, Transform* parent = nullptr);
    // A template: never live, copied by Runtime::Instantiate.
    GameObject& CreateTemplate(std::string objectName);

    const std::vector<std::shared_ptr<GameObject>>& objects() const { return objects_; }
    // The first component of that type on an object of this scene, woken or not: while a
    // scene is built its components have not published themselves yet.
    template <class T>
    T* FindObjectOfType() const {
        for (const auto& go : objects_) {
            if (T* c = go->GetComponent<T>()) return c;
        }
        return nullptr;
    }

private:
    friend class Runtime;
    int buildIndex_;
    std::string name_;
    std::vector<std::shared_ptr<GameObject>> objects_;
    std::vector<std::shared_ptr<GameObject>> templates_;
};

}  // namespace engine
