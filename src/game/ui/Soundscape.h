#pragma once
#include "engine/Audio.h"
#include "engine/Component.h"

namespace game {

// The sound under the game: the music loop, which follows the music switch, and a quiet
// ambient loop (distant traffic, birds), which follows the sound switch as the effects do.
// A switch takes effect in the frame it changes, and at start the saved switches decide.
class Soundscape : public engine::Behaviour<Soundscape> {
public:
    static Soundscape* instance;

    engine::Ref<engine::AudioSource> music;
    engine::Ref<engine::AudioSource> ambient;

    void Awake() override;
    void OnDestroy() override;
    void OnEnable() override;
    void Start() override { Apply(); }
    // Watched every frame: a switch may change from anywhere (the settings, a restored save).
    void Update() override { Apply(); }
    // Starts or stops each loop to match the switches now.
    void Apply();

private:
    bool musicOn_ = false, ambientOn_ = false;
};

}  // namespace game
