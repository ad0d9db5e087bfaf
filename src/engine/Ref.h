#pragma once
#include <cassert>
#include <memory>
#include <type_traits>

namespace engine {

// The common base of scene objects and components: what a weak handle can point at.
class Object : public std::enable_shared_from_this<Object> {
public:
    Object() = default;
    Object(const Object&) : std::enable_shared_from_this<Object>() {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() = default;
};

class RefMap;

// A weak handle to a scene object or component. It reads as empty once its target has
// been destroyed, so queues and sensors may outlive the cars they point at.
//
// The game runs on one thread, so a read checks that the target is still alive and hands
// out the pointer kept beside the weak one, instead of locking (two atomic counts a read,
// and the game reads handles by the thousand a frame).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) Set(std::static_pointer_cast<T>(target->shared_from_this()));
    }
    Ref(T& target) : Ref(&target) {}
    Ref(const std::shared_ptr<T>& target) { Set(target); }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : p_(other.weak()), raw_(other.get()) {}

    T* get() const { return p_.expired() ? nullptr : raw_; }
    T* operator->() const {
        T* t = get();
        assert(t && "dereferencing an empty Ref");
        return t;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return !p_.expired(); }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    // As get() == other, reading the target's count only when the pointers match.
    bool operator==(const T* other) const {
        if (raw_ != other) return !other && p_.expired();
        return !other || !p_.expired();
    }
    void reset() {
        p_.reset();
        raw_ = nullptr;
    }
    const std::weak_ptr<T>& weak() const { return p_; }
    // The address the handle was last pointed at, alive or not: for comparing with a pointer
    // known to be alive, never for reading through.
    const T* address() const { return raw_; }

    // Points the handle at the copy of its target when a template is instantiated.
    void Remap(const RefMap& map);

private:
    void Set(const std::shared_ptr<T>& target) {
        p_ = target;
        raw_ = target.get();
    }
    std::weak_ptr<T> p_;
    T* raw_ = nullptr;  // valid while p_ has not expired
};

}  // namespace engine
