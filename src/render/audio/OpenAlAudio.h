#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/Audio.h"

namespace platform {
class Log;
}

namespace render::audio {

// The game's audio sources played through the OpenAL device, one OpenAL source per game
// source and one buffer per clip name, synthesised the first time it plays.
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

private:
    OpenAlAudio() = default;
    unsigned Buffer(const std::string& clip);
    void Reap();

    struct Voice {
        unsigned source = 0;
        std::weak_ptr<engine::Object> owner;
    };
    void* device_ = nullptr;
    void* context_ = nullptr;
    platform::Log* log_ = nullptr;
    std::unordered_map<std::string, unsigned> buffers_;
    std::map<const engine::AudioSource*, Voice> voices_;
};

}  // namespace render::audio
