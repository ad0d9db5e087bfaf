#pragma once
#include <cstdint>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>

#include "engine/Component.h"

namespace engine {

// A one-shot burst (coins popping, sparkle on a purchase). Play() records when and where;
// the renderer works out every particle from that, so the game only sets the look.
class ParticleSystem;
class GameObject;
// Shows an effect object and restarts its burst, which otherwise plays only the first
// time the object is shown.
void ShowEffect(GameObject& go);

class ParticleSystem : public Behaviour<ParticleSystem> {
public:
    int burstCount = 24;
    float lifetime = 1.0f;         // seconds of game time
    float startSpeed = 5.0f;       // world units per second
    float speedJitter = 0.35f;     // fraction of startSpeed varied per particle
    float spreadAngle = 40.0f;     // degrees around the object's up axis
    float startSize = 0.35f;
    float endSize = 0.12f;
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    glm::vec4 startColor{1.0f, 0.85f, 0.25f, 1.0f};
    glm::vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};
    std::string sprite = "circle";
    bool playOnAwake = false;

    void Play();
    void Stop() { playing_ = false; }
    bool isPlaying() const;

    // What the renderer needs: when (game time), from where and which burst it is.
    double playTime() const { return playTime_; }
    glm::vec3 origin() const { return origin_; }
    glm::vec3 direction() const { return direction_; }
    uint32_t burstSeed() const { return seed_; }
    bool played() const { return playing_; }

    void Awake() override {
        if (playOnAwake) Play();
    }

private:
    double playTime_ = 0;
    glm::vec3 origin_{0.0f};
    glm::vec3 direction_{0.0f, 1.0f, 0.0f};
    uint32_t seed_ = 0;
    bool playing_ = false;
};

}  // namespace engine
