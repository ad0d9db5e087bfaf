#pragma once
#include <memory>
#include <string>

#include "engine/Component.h"

namespace engine {

// A sound by name; the front end synthesises and plays it.
struct AudioClip {
    std::string name;
    float length = 0.5f;  // seconds
};

class AudioSource;

// Where playing sources go: the audio device of the front end. None when headless.
class AudioSink {
public:
    virtual ~AudioSink() = default;
    virtual void Play(AudioSource& source) = 0;
    virtual void Stop(AudioSource& source) = 0;
    virtual bool IsPlaying(const AudioSource& source) const = 0;
};

class AudioSource : public Behaviour<AudioSource> {
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;
    bool loop = false;
    bool playOnAwake = false;

    void Play();
    void Stop();
    bool isPlaying() const;
    int playCount() const { return plays_; }  // how often Play was called

    void Awake() override {
        if (playOnAwake) Play();
    }
    void OnDisable() override { Stop(); }

private:
    int plays_ = 0;
    double playedAt_ = -1;
    bool stopped_ = true;
};

}  // namespace engine
