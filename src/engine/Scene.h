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

private:
    friend class Runtime;
    int buildIndex_;
    std::string name_;
    std::vector<std::shared_ptr<GameObject>> objects_;
    std::vector<std::shared_ptr<GameObject>> templates_;
};

}  // namespace engine
