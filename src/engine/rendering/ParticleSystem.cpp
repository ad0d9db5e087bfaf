/*
 * Play stores the start time, origin and up axis; whether the burst still runs is worked out from
 * the game clock.
 */
#include "engine/rendering/ParticleSystem.h"

#include "engine/GameObject.h"
#include "engine/Runtime.h"

namespace engine {

void ParticleSystem::Play() {
    playTime_ = Runtime::Current().time.time;
    origin_ = transform().position();
    direction_ = transform().up();
    ++seed_;  // a new burst scatters differently from the last
    playing_ = true;
}

bool ParticleSystem::isPlaying() const {
    // The flag stays set after the lifetime runs out, so played() can outlast this.
    return playing_ && Runtime::Current().time.time - playTime_ < lifetime;
}

void ShowEffect(GameObject& go) {
    go.SetActive(true);
    if (auto* burst = go.GetComponent<ParticleSystem>()) burst->Play();
}

}  // namespace engine
