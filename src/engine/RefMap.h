#pragma once
#include <memory>
#include <unordered_map>

#include "engine/Ref.h"

namespace engine {

// From each object of an instantiated template to its copy, so that handles inside the
// copy that pointed into the template point into the copy instead.
class RefMap {
public:
    void Add(const Object* original, std::shared_ptr<Object> copy) { map_[original] = std::move(copy); }
    std::shared_ptr<Object> Find(const Object* original) const {
        auto it = map_.find(original);
        return it == map_.end() ? nullptr : it->second;
    }

private:
    std::unordered_map<const Object*, std::shared_ptr<Object>> map_;
};

template <class T>
void Ref<T>::Remap(const RefMap& map) {
    auto target = p_.lock();
    if (!target) return;
    if (auto copy = map.Find(target.get())) Set(std::static_pointer_cast<T>(copy));
}

}  // namespace engine
