#pragma once
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Audio.h"
#include "render/audio/Synth.h"

namespace platform {
class Log;
}

namespace render::audio {

// The game's audio sources played through the OpenAL device, one OpenAL source per game
// source and one buffer per clip name, synthesised the first time it plays. Loops (the
// music, the ambient bed) take a fraction of a second to make, so they are made on a
// thread of their own and start once ready; a short sound is made at once, as it is heard.
class OpenAlAudio : public engine::AudioSink {
public:
    // None when there is no output device: the game then runs silent. Says so once.
    static std::unique_ptr<OpenAlAudio> Open(platform::Log* log);
    ~OpenAlAudio() override;

    void Play(engine::AudioSource& source) override;
    void Stop(engine::AudioSource& source) override;
    bool IsPlaying(const engine::AudioSource& source) const override;
    // Everything goes quiet while the window is in the background.
    void SetMuted(bool muted);
    // Starts the loops whose sound has been made since; call once a frame.
    void Update();
    bool makingLoops() const { return !making_.empty(); }

private:
    OpenAlAudio() = default;
    struct Voice {
        unsigned source = 0;
        std::weak_ptr<engine::Object> owner;
        std::string waitingFor;  // the clip a loop waits for while it is being made
    };
    // The clip's buffer, or 0 while it is still being made in the background.
    unsigned Buffer(const std::string& clip, bool inBackground);
    unsigned Upload(const std::string& clip, const Clip& sound, bool known);
    void Start(const engine::AudioSource& source, Voice& v, unsigned buffer);
    void Reap();

    void* device_ = nullptr;
    void* context_ = nullptr;
    platform::Log* log_ = nullptr;
    std::unordered_map<std::string, unsigned> buffers_;
    std::map<const engine::AudioSource*, Voice> voices_;
    struct Made {
        Clip clip;
        bool known = true;
    };
    std::mutex makingOne_;  // before making_: outlives the threads that hold it
    std::unordered_map<std::string, std::future<Made>> making_;
};

}  // namespace render::audio
