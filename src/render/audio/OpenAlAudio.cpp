#include "render/audio/OpenAlAudio.h"

#include <AL/al.h>
#include <AL/alc.h>
#ifndef __EMSCRIPTEN__
#include <AL/efx.h>
#endif
#include <chrono>
#include <system_error>
#include <fcntl.h>
#include <unistd.h>

#include "platform/Log.h"
#include "render/audio/Synth.h"

namespace render::audio {

namespace {

// Sound back ends that find no card say so on stderr, several lines each; the game says
// it once, in its own log.
ALCdevice* OpenQuietly() {
    int saved = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY);
    if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    ALCdevice* device = alcOpenDevice(nullptr);
    if (saved >= 0) {
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
    if (null >= 0) close(null);
    return device;
}

}  // namespace

std::unique_ptr<OpenAlAudio> OpenAlAudio::Open(platform::Log* log) {
    ALCdevice* device = OpenQuietly();
    if (!device) {
        if (log) log->Write("audio: no output device, running silent");
        return nullptr;
    }
#ifndef __EMSCRIPTEN__
    // No effect slots are ever made, so no voice needs sends to them: OpenAL Soft keeps
    // each of its 256 voices' send state whether used or not (0.7 MB for its default two).
    const ALCint noSends[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
    ALCcontext* context = alcCreateContext(device, noSends);
    if (!context) context = alcCreateContext(device, nullptr);
#else
    ALCcontext* context = alcCreateContext(device, nullptr);
#endif
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        if (log) log->Write("audio: the output device would not start, running silent");
        return nullptr;
    }
    std::unique_ptr<OpenAlAudio> a(new OpenAlAudio());
    a->device_ = device;
    a->context_ = context;
    a->log_ = log;
    return a;
}

OpenAlAudio::~OpenAlAudio() {
    for (auto& [key, v] : voices_) {
        alSourceStop(v.source);
        alDeleteSources(1, &v.source);
    }
    for (auto& [name, b] : buffers_) alDeleteBuffers(1, &b);
    alcMakeContextCurrent(nullptr);
    if (context_) alcDestroyContext(static_cast<ALCcontext*>(context_));
    if (device_) alcCloseDevice(static_cast<ALCdevice*>(device_));
}

unsigned OpenAlAudio::Upload(const std::string& clip, const Clip& sound, bool known) {
    if (!known && log_) log_->Write("audio: no sound named \"" + clip + "\", playing a blip");
    ALuint b = 0;
    alGenBuffers(1, &b);
    alBufferData(b, AL_FORMAT_MONO16, sound.pcm.data(), static_cast<ALsizei>(sound.pcm.size() * sizeof(int16_t)),
                 sound.rate);
    buffers_[clip] = b;
    return b;
}

unsigned OpenAlAudio::Buffer(const std::string& clip, bool inBackground) {
    auto it = buffers_.find(clip);
    if (it != buffers_.end()) return it->second;
#ifndef __EMSCRIPTEN__  // the page has one thread: it makes every sound at once
    if (inBackground) {
        if (making_.count(clip)) return 0;
        try {
            making_[clip] = std::async(std::launch::async, [this, clip] {
                // One loop at a time: making one needs a few times its own size.
                std::lock_guard<std::mutex> one(makingOne_);
                Made m;
                m.clip = SynthesizeClip(clip, &m.known);
                return m;
            });
            return 0;
        } catch (const std::system_error&) {
            making_.erase(clip);  // no thread to be had: made here and now instead
        }
    }
#else
    (void)inBackground;
#endif
    bool known = true;
    const Clip sound = SynthesizeClip(clip, &known);
    return Upload(clip, sound, known);
}

void OpenAlAudio::Update() {
    bool made = false;
    for (auto it = making_.begin(); it != making_.end();) {
        if (it->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ++it;
            continue;
        }
        const Made m = it->second.get();
        Upload(it->first, m.clip, m.known);
        it = making_.erase(it);
        made = true;
    }
    if (!made) return;
    Reap();
    for (auto& [source, v] : voices_) {
        if (v.waitingFor.empty()) continue;
        auto b = buffers_.find(v.waitingFor);
        if (b != buffers_.end()) Start(*source, v, b->second);
    }
}

void OpenAlAudio::Reap() {
    // Sources of destroyed objects give their OpenAL source back.
    for (auto it = voices_.begin(); it != voices_.end();) {
        if (it->second.owner.expired()) {
            alSourceStop(it->second.source);
            alDeleteSources(1, &it->second.source);
            it = voices_.erase(it);
        } else {
            ++it;
        }
    }
}

void OpenAlAudio::Play(engine::AudioSource& source) {
    if (!source.clip) return;
    Reap();
    Voice& v = voices_[&source];
    if (!v.source) alGenSources(1, &v.source);
    v.owner = source.weak_from_this();
    alSourceStop(v.source);
    v.waitingFor.clear();
    const unsigned buffer = Buffer(source.clip->name, source.loop);
    if (buffer) {
        Start(source, v, buffer);
    } else {
        v.waitingFor = source.clip->name;
    }
}

void OpenAlAudio::Start(const engine::AudioSource& source, Voice& v, unsigned buffer) {
    v.waitingFor.clear();
    alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(v.source, AL_LOOPING, source.loop ? AL_TRUE : AL_FALSE);
    alSourcef(v.source, AL_GAIN, source.volume);
    alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcePlay(v.source);
}

void OpenAlAudio::Stop(engine::AudioSource& source) {
    auto it = voices_.find(&source);
    if (it == voices_.end()) return;
    it->second.waitingFor.clear();
    alSourceStop(it->second.source);
}

bool OpenAlAudio::IsPlaying(const engine::AudioSource& source) const {
    auto it = voices_.find(&source);
    if (it == voices_.end()) return false;
    if (!it->second.waitingFor.empty()) return true;  // it starts as soon as it is made
    ALint state = 0;
    alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void OpenAlAudio::SetMuted(bool muted) { alListenerf(AL_GAIN, muted ? 0.0f : 1.0f); }

}  // namespace render::audio
