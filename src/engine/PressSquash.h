#pragma once
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace engine {

// A quick squash under a finger: while pressed the target eases to `pressedScale` times
// its rest scale, and on release it springs back (out-back) to exactly where it was.
//
// On a scene object with a collider it follows the pointer by itself (press and release);
// the UI system drives the one of a pressed button. The squash rides on top of whatever
// else moves or scales the target, and hit tests (UI and scene picks) see every squashed
// object at rest, so a squash never turns a tap near an edge into a miss.
class PressSquash : public Behaviour<PressSquash> {
public:
    // What squashes: the visible model. Empty: this object.
    Ref<GameObject> target;
    // Factor on the rest scale while held: a button shrinks, a model squats (kModel).
    glm::vec3 pressedScale{0.9f, 0.9f, 1.0f};
    static constexpr glm::vec3 kModel{1.05f, 0.86f, 1.05f};
    // The point (in the target's own space) that stays put: a model's base centre, a
    // button's middle.
    glm::vec3 pivot{0.0f};
    float pressSeconds = 0.06f;
    float releaseSeconds = 0.12f;

    PressSquash() { SetStepIdle(kLateUpdate, true); }
    PressSquash(const PressSquash& other);
    ~PressSquash() override;

    // Held down by the pointer until Release (or until the pointer lets go or moves off).
    void Press();
    void Release();
    // Out to `factor` and straight back: a pulse that needs no pointer.
    void Punch(glm::vec3 factor);
    // Away from its rest scale (pressed, springing back or punched).
    bool moving() const { return phase_ != Phase::Rest; }
    bool held() const { return held_; }

    void OnPointerDown() override;
    void OnPointerUp() override;
    void LateUpdate() override;
    void OnDisable() override;
    void RemapRefs(const RefMap& m) override;

    // While one lives, every squashed object stands at its rest scale and place; hit
    // tests open one. Nests.
    class AtRest {
    public:
        AtRest();
        ~AtRest();
        AtRest(const AtRest&) = delete;
        AtRest& operator=(const AtRest&) = delete;
    };

private:
    enum class Phase { Rest, Pressing, Releasing };
    GameObject& Target() const;
    void Begin(glm::vec3 toward, Phase phase, float seconds);
    void Apply(glm::vec3 factor);
    void Settle();
    void Track(bool on);

    Phase phase_ = Phase::Rest;
    bool held_ = false;
    bool punch_ = false;  // goes straight back when the way out ends
    float t_ = 0, seconds_ = 0;
    glm::vec3 from_{1.0f}, to_{1.0f}, factor_{1.0f};
    // The target at rest, and what this wrote last: a value that differs was written by
    // someone else (a tween, a layout) and becomes the new rest.
    glm::vec3 restScale_{1.0f}, restPos_{0.0f}, wroteScale_{0.0f}, wrotePos_{0.0f};
    glm::vec2 pressAt_{0.0f};
    bool tracked_ = false;
    bool swappedScale_ = false, swappedPos_ = false;  // stood at rest by an AtRest
};

}  // namespace engine
