/*
 * A source records its own plays and stops, and passes them on to the runtime's audio sink if
 * there is one.
 */
#include "engine/Audio.h"

#include "engine/Runtime.h"

namespace engine {

void AudioSource::Play() {
    ++plays_;
    stopped_ = false;
    Runtime& rt = Runtime::Current();
    playedAt_ = rt.time.unscaledTime;
    if (rt.audio) rt.audio->Play(*this);
}

void AudioSource::Stop() {
    if (stopped_) return;
    stopped_ = true;
    Runtime& rt = Runtime::Current();
    if (rt.audio) rt.audio->Stop(*this);
}

bool AudioSource::isPlaying() const {
    if (stopped_ || !clip) return false;
    Runtime& rt = Runtime::Current();
    if (rt.audio) return rt.audio->IsPlaying(*this);
    // Without a sink, a 0.5 s clip played at 10.0 counts as playing until 10.5.
    return loop || rt.time.unscaledTime - playedAt_ < clip->length;
}

}  // namespace engine
