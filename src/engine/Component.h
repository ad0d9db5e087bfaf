#pragma once
#include <cstdint>
#include <type_traits>
#include <functional>
#include <memory>

#include "engine/Ref.h"
#include "engine/RefMap.h"
#include "engine/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;

// A behaviour attached to a scene object. The runtime calls the virtual steps in the
// frame order; the game's code lives in them.
class Component : public Object {
public:
    Component() = default;
    // A copy (Instantiate) takes the fields, not the attachment or running sequences.
    Component(const Component& other) : Object(other), graphic_(other.graphic_), kinds_(other.kinds_), enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    GameObject& gameObject() const { return *owner_; }
    // Inline (defined in GameObject.h): the frame's code asks for it thousands of times.
    inline Transform& transform() const;
    bool hasOwner() const { return owner_ != nullptr; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    // Inline: the physics asks it before every trigger call.
    bool isActiveAndEnabled() const { return live_; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnPointerDown() {}
    virtual void OnPointerUp() {}
    virtual void OnPointerUpAsButton() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnDestroy() {}

    // Deep copy for Instantiate; see Behaviour below.
    virtual std::shared_ptr<Component> Clone() const = 0;
    // After a copy, point handles that referred into the template at the copy.
    virtual void RemapRefs(const RefMap&) {}

    // Timed sequences and delayed calls. They end with the component, and when its
    // object is deactivated; an inactive object starts none.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    void Invoke(std::function<void()> fn, float delaySeconds);
    void CancelInvoke();
    bool IsInvoking() const;

    // The per-frame steps a component's class has its own code for; the frame loop calls
    // only those, since most components of a scene do nothing per frame.
    enum Phase : uint8_t { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4, kAllPhases = 7 };
    virtual uint8_t Phases() const { return kAllPhases; }
    // Likewise the trigger calls it has code for: the physics skips the others, as most
    // components of a car or a walker hear every contact and do nothing with it.
    enum TriggerEvent : uint8_t { kTriggerEnter = 1, kTriggerStay = 2, kTriggerExit = 4, kAllTriggerEvents = 7 };
    virtual uint8_t TriggerEvents() const { return kAllTriggerEvents; }
    // TriggerEvents(), as read when the runtime took the component in (all until then).
    uint8_t triggerEvents() const { return triggers_; }
    // A Graphic: the interface's hit test walks every component of its canvases each time,
    // and a flag is far cheaper than a dynamic_cast.
    bool isGraphic() const { return graphic_; }
    // Classes the interface and the bot look for on every object up a branch, many times a
    // frame: each sets its bit in its constructor (a copy keeps it) and names it as kKind,
    // and GetComponent<T> then reads the bit instead of a dynamic_cast per component. Such a
    // class is final: its bit must name exactly it.
    enum Kind : uint8_t { kCanvasGroupKind = 1, kScrollRectKind = 2, kButtonKind = 4, kImageKind = 8, kTextKind = 16, kCanvasKind = 32 };
    bool hasKind(uint8_t kind) const { return (kinds_ & kind) != 0; }

protected:
    bool graphic_ = false;
    uint8_t kinds_ = 0;
    // Takes the component off the frame's list for `step`, or puts it back in its place: for a
    // class whose step has nothing to do for long stretches (a press squash at rest), as the
    // pass reads every listed component. An idle step is not called. Starts not idle, also in
    // a copy.
    void SetStepIdle(Phase step, bool idle);

public:

private:
    friend class GameObject;
    friend class Runtime;
    uint8_t phases_ = kAllPhases;  // Phases(), read once when the runtime takes it in
    uint8_t triggers_ = kAllTriggerEvents;
    uint8_t idle_ = 0;  // steps of phases_ taken off the lists by SetStepIdle
    bool listed_ = false;  // in the runtime's phase lists
    bool awaitsStart_ = false;  // in the runtime's list of those to start
    uint64_t order_ = 0;   // when the runtime took it in: its place in the phase lists
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;  // OnEnable has run and OnDisable has not
    bool destroyed_ = false;
    // live_ && started_ && !destroyed_, made again whenever one of them changes: what the
    // frame's passes ask of every component they walk, in one byte.
    bool stepping_ = false;
    void Restep() { stepping_ = live_ && started_ && !destroyed_; }
};

// Base for concrete components: gives them a copy for Instantiate.
template <class Derived, class Base = Component>
class Behaviour : public Base {
public:
    using Base::Base;
    std::shared_ptr<Component> Clone() const override {
        return std::make_shared<Derived>(static_cast<const Derived&>(*this));
    }
    // A step not declared below Component names Component's own, empty one.
    uint8_t Phases() const override {
        using Empty = void (Component::*)();
        return (std::is_same_v<decltype(&Derived::FixedUpdate), Empty> ? 0 : Component::kFixedUpdate) |
               (std::is_same_v<decltype(&Derived::Update), Empty> ? 0 : Component::kUpdate) |
               (std::is_same_v<decltype(&Derived::LateUpdate), Empty> ? 0 : Component::kLateUpdate);
    }
    uint8_t TriggerEvents() const override {
        using Empty = void (Component::*)(Collider&);
        return (std::is_same_v<decltype(&Derived::OnTriggerEnter), Empty> ? 0 : Component::kTriggerEnter) |
               (std::is_same_v<decltype(&Derived::OnTriggerStay), Empty> ? 0 : Component::kTriggerStay) |
               (std::is_same_v<decltype(&Derived::OnTriggerExit), Empty> ? 0 : Component::kTriggerExit);
    }
};

}  // namespace engine
