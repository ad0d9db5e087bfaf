#include "render/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace render::audio {

namespace {

constexpr float kTau = 6.28318530718f;

float NoteHz(int semitonesFromA4) { return 440.0f * std::pow(2.0f, static_cast<float>(semitonesFromA4) / 12.0f); }

struct Buffer {
    float rate;
    std::vector<float> s;
    explicit Buffer(float seconds, int samplesPerSecond = kSampleRate)
        : rate(static_cast<float>(samplesPerSecond)), s(static_cast<size_t>(seconds * rate), 0.0f) {}
    size_t At(float t) const { return static_cast<size_t>(std::max(0.0f, t) * rate); }
};

// Soft-edged tone: a few harmonics under an attack / exponential decay envelope. With
// wrap set, the tail runs round to the start (for loops).
void Tone(Buffer& b, float start, float length, float hz, float gain, float decay, float bright = 0.3f,
          float attack = 0.004f, bool wrap = false, float slideTo = 0.0f) {
    size_t n = static_cast<size_t>(length * b.rate);
    size_t first = b.At(start);
    float phase = 0;
    for (size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / b.rate;
        float f = slideTo > 0 ? hz + (slideTo - hz) * std::min(1.0f, t / length) : hz;
        phase += kTau * f / b.rate;
        float env = std::min(1.0f, t / attack) * std::exp(-t * decay);
        float release = std::min(1.0f, (length - t) / 0.01f);
        float v = std::sin(phase) + bright * std::sin(2 * phase) * 0.5f + bright * bright * std::sin(3 * phase) * 0.33f;
        size_t k = first + i;
        if (k >= b.s.size()) {
            if (!wrap) break;
            k %= b.s.size();
        }
        b.s[k] += v * env * release * gain;
    }
}

struct Noise {
    uint32_t state = 0x12345678u;
    float Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }
};

std::vector<int16_t> Finish(Buffer& b, float peak) {
    float m = 1e-6f;
    for (float v : b.s) m = std::max(m, std::abs(v));
    std::vector<int16_t> out(b.s.size());
    float g = peak / m;
    for (size_t i = 0; i < b.s.size(); ++i) {
        out[i] = static_cast<int16_t>(std::clamp(b.s[i] * g, -1.0f, 1.0f) * 32000.0f);
    }
    return out;
}

std::vector<int16_t> Tap() {
    Buffer b(0.09f);
    Tone(b, 0, 0.09f, 900, 1.0f, 55, 0.2f, 0.002f, false, 600);
    return Finish(b, 0.6f);
}

std::vector<int16_t> Click() {
    Buffer b(0.05f);
    Tone(b, 0, 0.05f, 1900, 1.0f, 120, 0.1f, 0.001f);
    Noise n;
    for (size_t i = 0; i < 200 && i < b.s.size(); ++i) b.s[i] += n.Next() * 0.3f * (1.0f - static_cast<float>(i) / 200.0f);
    return Finish(b, 0.5f);
}

std::vector<int16_t> Coin() {
    Buffer b(0.5f);
    Tone(b, 0.0f, 0.08f, NoteHz(14), 0.7f, 10, 0.6f);   // B5
    Tone(b, 0.07f, 0.43f, NoteHz(19), 0.8f, 7, 0.6f);  // E6
    return Finish(b, 0.7f);
}

std::vector<int16_t> Horn() {
    Buffer b(0.5f);
    for (float hz : {370.0f, 466.0f}) {
        float phase = 0;
        for (size_t i = 0; i < b.s.size(); ++i) {
            float t = static_cast<float>(i) / b.rate;
            phase += kTau * hz * (1.0f + 0.004f * std::sin(kTau * 6 * t)) / b.rate;
            // A clipped saw gives the reedy honk.
            float saw = 2.0f * (phase / kTau - std::floor(phase / kTau + 0.5f));
            float v = std::tanh(saw * 2.5f);
            float env = std::min(1.0f, t / 0.02f) * std::min(1.0f, (0.5f - t) / 0.06f);
            b.s[i] += v * env * 0.5f;
        }
    }
    // Take the edge off with a one-pole low pass.
    float y = 0;
    for (float& v : b.s) v = y += (v - y) * 0.25f;
    return Finish(b, 0.6f);
}

std::vector<int16_t> Cheering() {
    Buffer b(2.0f);
    Noise n;
    float lp = 0, lp2 = 0;
    for (size_t i = 0; i < b.s.size(); ++i) {
        float t = static_cast<float>(i) / b.rate;
        float x = n.Next();
        lp += (x - lp) * 0.12f;
        lp2 += (lp - lp2) * 0.5f;
        float band = lp - lp2 * 0.6f;  // a rough voice band
        float swell = 0.6f + 0.25f * std::sin(kTau * 1.7f * t) + 0.15f * std::sin(kTau * 3.1f * t + 1.0f);
        float env = std::min(1.0f, t / 0.15f) * std::min(1.0f, (2.0f - t) / 0.6f);
        b.s[i] = band * swell * env;
    }
    // Claps: short bright noise bursts.
    Noise c{0xabcdef01u};
    for (int k = 0; k < 26; ++k) {
        float at = 0.1f + 1.6f * (static_cast<float>((k * 37) % 26) / 26.0f);
        size_t s0 = b.At(at);
        for (size_t i = 0; i < 900 && s0 + i < b.s.size(); ++i) {
            b.s[s0 + i] += c.Next() * 0.35f * std::exp(-static_cast<float>(i) / 180.0f);
        }
    }
    // A couple of whistles.
    Tone(b, 0.3f, 0.35f, 1800, 0.18f, 2, 0.0f, 0.03f, false, 2500);
    Tone(b, 1.0f, 0.4f, 2100, 0.14f, 2, 0.0f, 0.03f, false, 1600);
    return Finish(b, 0.6f);
}

std::vector<int16_t> LevelUp() {
    Buffer b(1.1f);
    const int notes[] = {3, 7, 10, 15};  // C5 E5 G5 C6
    for (int i = 0; i < 4; ++i) Tone(b, 0.09f * static_cast<float>(i), 0.3f, NoteHz(notes[i]), 0.6f, 8, 0.5f);
    for (int n : {3, 7, 10, 15}) Tone(b, 0.38f, 0.7f, NoteHz(n), 0.35f, 4, 0.4f, 0.01f);
    return Finish(b, 0.7f);
}

std::vector<int16_t> Unlock() {
    Buffer b(0.9f);
    const int notes[] = {10, 14, 17, 22};  // G5 B5 D6 G6
    for (int i = 0; i < 4; ++i) Tone(b, 0.06f * static_cast<float>(i), 0.5f, NoteHz(notes[i]), 0.5f, 6, 0.3f);
    for (int i = 0; i < 6; ++i) {
        Tone(b, 0.25f + 0.08f * static_cast<float>(i), 0.2f, NoteHz(26 + (i * 5) % 9), 0.15f, 14, 0.0f);
    }
    return Finish(b, 0.65f);
}

// Writes v(t) for t in [0, length) from `start` on, running round to the start of the
// buffer past its end, so what rings over the end of a loop is heard at its beginning.
template <class F>
void Wrapped(Buffer& b, float start, float length, F&& v) {
    const size_t n = static_cast<size_t>(length * b.rate);
    const float loop = static_cast<float>(b.s.size()) / b.rate;
    float from = std::fmod(start, loop);
    if (from < 0) from += loop;  // a note leaning in before the start sounds at the end
    const size_t first = b.At(from);
    for (size_t i = 0; i < n; ++i) b.s[(first + i) % b.s.size()] += v(static_cast<float>(i) / b.rate);
}

// A fade-in over `attack` and a cosine fade-out over the last `release` of `length`.
float Envelope(float t, float length, float attack, float release) {
    float in = std::min(1.0f, t / attack);
    float left = length - t;
    float out = left >= release ? 1.0f : 0.5f - 0.5f * std::cos(3.14159265f * std::max(left, 0.0f) / release);
    return in * in * (3.0f - 2.0f * in) * out;
}

// A sine by rotation, sin and cos together: the loops' hundreds of long notes would spend
// most of their making in std::sin.
struct Osc {
    double s = 0, c = 1, ws, wc;
    Osc(float hz, float rate) : ws(std::sin(kTau * hz / rate)), wc(std::cos(kTau * hz / rate)) {}
    void Next() {
        const double ns = s * wc + c * ws;
        c = c * wc - s * ws;
        s = ns;
    }
    float Sin() const { return static_cast<float>(s); }
    float Sin2() const { return static_cast<float>(2 * s * c); }
    float Sin3() const { return static_cast<float>(s * (3 - 4 * s * s)); }
};

// A warm pad note: two sines a few cents apart (a slow beating chorus) and a soft octave.
void Pad(Buffer& b, float start, float length, float hz, float gain) {
    Osc a(hz, b.rate), d(hz * std::pow(2.0f, 4.0f / 1200.0f), b.rate);
    Wrapped(b, start, length, [&](float t) {
        a.Next();
        d.Next();
        float v = 0.5f * a.Sin() + 0.5f * d.Sin() + 0.12f * a.Sin2();
        return v * Envelope(t, length, 0.6f, 1.0f) * gain;
    });
}

// A plucked, bell-like note: fast attack, a brighter start that mellows as it rings.
void Pluck(Buffer& b, float start, float length, float hz, float gain, float decay) {
    Osc o(hz, b.rate);
    const float fall = std::exp(-decay / b.rate), mellow = std::exp(-decay * 2.5f / b.rate);
    float level = 1, bright = 1;
    Wrapped(b, start, length, [&](float t) {
        o.Next();
        float v = o.Sin() + 0.35f * bright * o.Sin2() + 0.12f * bright * o.Sin3();
        float out = v * level * Envelope(t, length, 0.004f, 0.2f) * gain;
        level *= fall;
        bright *= mellow;
        return out;
    });
}

// A one-pole low pass run round the loop twice, so that its end flows into its start.
void LowPassLoop(Buffer& b, float cutoffHz) {
    const float a = 1.0f - std::exp(-kTau * cutoffHz / b.rate);
    float y = 0;
    for (float v : b.s) y += (v - y) * a;
    for (float& v : b.s) v = y += (v - y) * a;
}

// A feedback echo over a loop: what would ring past the end comes round at the start.
// The echo of sample i is fed by sample i - d and its echo, run round the loop three
// times so that the echoes over the seam settle. Taken as one run over the three rounds,
// each step reads the step d before it, so rings of the delay's length stand in for a
// second loop-long buffer.
void EchoLoop(Buffer& b, float delaySeconds, float feedback, float mix) {
    const size_t d = b.At(delaySeconds);
    const size_t n = b.s.size();
    if (d == 0 || d >= n) return;
    // The echoes of the last d steps, and in the last round the dry samples under them,
    // which the echoes d later still read once they have been mixed over.
    std::vector<float> wet(d, 0.0f), dry(d, 0.0f);
    for (size_t pass = 0; pass < 3; ++pass) {
        const bool last = pass == 2;
        for (size_t i = 0; i < n; ++i) {
            const size_t k = (pass * n + i) % d;
            const float source = last && i >= d ? dry[k] : b.s[(i + n - d) % n];
            const float w = (source + wet[k]) * feedback;
            wet[k] = w;
            if (last) {
                dry[k] = b.s[i];
                b.s[i] += w * mix;
            }
        }
    }
}

// Eight bars at 80 beats a minute, Cmaj7 Am7 Fmaj7 G6 | Cmaj7 Em7 Fmaj7 G7: a slow pad,
// a round bass walking root and fifth, a soft shaker and a sparse pentatonic bell tune
// with a gentle echo. Everything that rings past the end comes round to the start, so
// the loop has no seam.
std::vector<int16_t> Music() {
    const float beat = 60.0f / 80.0f;
    const float bar = beat * 4;
    // The tune goes first, echoed on its own, and its buffer then takes the rest of the
    // band: two loop-long buffers at most at once instead of four.
    Buffer b(bar * 8, kLoopSampleRate);
    {
        // The tune, on C D E G A over two octaves; -1 rests.
        const int pent[] = {3, 5, 7, 10, 12, 15, 17, 19};
        const int melody[64] = {2, 3, -1, 4, 3, -1, 2, -1,  0, -1, 2, -1, 1, 0, -1, -1,
                                4, -1, 3, -1, 2, -1, 3, 4,  3, -1, -1, -1, 1, -1, 2, -1,
                                2, 3, 4, 5, -1, 4, 3, -1,   3, -1, 2, -1, 1, -1, 2, -1,
                                0, -1, 1, 2, -1, 3, -1, 4,  3, -1, -1, -1, -1, -1, -1, -1};
        for (int i = 0; i < 64; ++i) {
            if (melody[i] < 0) continue;
            Pluck(b, beat * 0.5f * static_cast<float>(i), 1.6f, NoteHz(pent[melody[i]]), 0.17f, 2.6f);
        }
        EchoLoop(b, beat * 0.75f, 0.35f, 0.6f);
    }
    const int chords[8][4] = {{-9, -5, -2, 2},    {-12, -9, -5, -2}, {-16, -12, -9, -5}, {-14, -10, -7, -5},
                              {-9, -5, -2, 2},    {-17, -14, -10, -7}, {-16, -12, -9, -5}, {-14, -10, -7, -4}};
    const int bass[8] = {-33, -36, -40, -38, -33, -41, -40, -38};  // C2 A1 F1 G1 C2 E1 F1 G1
    for (int c = 0; c < 8; ++c) {
        const float t0 = bar * static_cast<float>(c);
        for (int n : chords[c]) Pad(b, t0 - 0.15f, bar + 0.9f, NoteHz(n + 12), 0.09f);
        Tone(b, t0, beat * 2.2f, NoteHz(bass[c] + 12), 0.34f, 1.1f, 0.25f, 0.02f, true);
        Tone(b, t0 + beat * 2.5f, beat * 1.5f, NoteHz(bass[c] + 19), 0.2f, 1.6f, 0.2f, 0.02f, true);
    }

    // Shaker: high noise on the eighths, leaning on the off-beats.
    Noise n{0x5eed1234u};
    const float bite = 1.0f - std::exp(-kTau * 3000.0f / b.rate);  // the shaker's noise above 3 kHz
    const float accents[8] = {0.35f, 0.7f, 0.3f, 1.0f, 0.35f, 0.7f, 0.3f, 0.9f};
    for (int e = 0; e < 64; ++e) {
        float g = 0.035f * accents[e % 8];
        float lp = 0;
        Wrapped(b, beat * 0.5f * static_cast<float>(e), 0.09f, [&](float t) {
            float x = n.Next();
            lp += (x - lp) * bite;
            return (x - lp) * std::exp(-t * 45.0f) * Envelope(t, 0.09f, 0.002f, 0.02f) * g;
        });
    }

    LowPassLoop(b, 5200.0f);
    return Finish(b, 0.5f);
}

// The bed under everything: distant traffic (a low rumble that swells as cars go by on
// the far road) and now and then a bird. The noise is made a second longer than the loop
// and its tail faded into its head, so the loop has no seam; the rest wraps round.
std::vector<int16_t> Ambient() {
    const float seconds = 20.0f;
    const float fade = 1.0f;
    Buffer raw(seconds + fade, kLoopSampleRate);
    // Two bands of one noise: a low rumble and the brighter band over it.
    struct Bands {
        Noise n{0xa3b1e7u};
        float lo1 = 0, lo2 = 0, mid1 = 0, mid2 = 0;
        float aLo, aMid;
        float low = 0, mid = 0;
        explicit Bands(float rate)
            : aLo(1.0f - std::exp(-kTau * 160.0f / rate)), aMid(1.0f - std::exp(-kTau * 700.0f / rate)) {}
        void Next() {
            float x = n.Next();
            lo1 += (x - lo1) * aLo;
            lo2 += (lo1 - lo2) * aLo;
            mid1 += (x - mid1) * aMid;
            mid2 += (mid1 - mid2) * aMid;
            low = lo2 * 9.0f;
            mid = (mid2 - lo2) * 1.4f;
        }
    };
    const size_t len = static_cast<size_t>(seconds * raw.rate);
    // The rumble is kept whole; of the brighter band only the extra second, as the loop
    // below runs the same noise again for the rest: a loop-long buffer fewer.
    std::vector<float> midTail(raw.s.size() - len);
    {
        Bands bands(raw.rate);
        for (size_t i = 0; i < raw.s.size(); ++i) {
            bands.Next();
            raw.s[i] = bands.low;
            if (i >= len) midTail[i - len] = bands.mid;
        }
    }
    // The loop is written over the noise it is made of: sample i reads only i and len + i.
    Buffer& b = raw;
    const size_t f = b.At(fade);
    // Cars going by: swells of the brighter band, each a few seconds long.
    const float passAt[] = {1.5f, 6.0f, 9.5f, 14.0f, 17.5f};
    const float passLen[] = {5.0f, 4.0f, 6.0f, 4.5f, 5.0f};
    auto swell = [&](float t) {
        float s = 0;
        for (int k = 0; k < 5; ++k) {
            float d = t - passAt[k];
            d -= seconds * std::round(d / seconds);  // round the loop
            float w = passLen[k] * 0.35f;
            s += std::exp(-d * d / (2 * w * w));
        }
        return s;
    };
    float sw = 0;
    Bands bands(raw.rate);
    for (size_t i = 0; i < len; ++i) {
        bands.Next();
        float t = static_cast<float>(i) / raw.rate;
        if (i % 32 == 0) sw = swell(t);  // seconds long: a step every 32 samples is inaudible
        // Slow breathing of the rumble, whole cycles per loop.
        float breathe = 0.8f + 0.12f * std::sin(kTau * 2.0f * t / seconds) + 0.08f * std::sin(kTau * 5.0f * t / seconds + 1.3f);
        float hum = raw.s[i] * breathe, hiss = bands.mid;
        if (i < f) {
            // Equal-power crossfade of the extra second over the first.
            float u = static_cast<float>(i) / static_cast<float>(f);
            float in = std::sin(1.5707963f * u), out = std::cos(1.5707963f * u);
            hum = hum * in + raw.s[len + i] * breathe * out;
            hiss = hiss * in + midTail[i] * out;
        }
        b.s[i] = hum * (0.7f + 0.5f * sw) + hiss * 0.5f * sw;
    }
    std::vector<float>().swap(midTail);
    b.s.resize(len);

    // Birds: short falling and rising whistles in little runs, far off.
    struct Call {
        float at, hz, step;
        int chirps;
        float gain;
    };
    const Call calls[] = {{0.8f, 3600, 0.11f, 3, 0.08f}, {4.3f, 4200, 0.09f, 4, 0.06f}, {7.9f, 3100, 0.16f, 2, 0.08f},
                          {11.2f, 3900, 0.1f, 5, 0.05f}, {15.1f, 3400, 0.13f, 3, 0.07f}, {18.6f, 4500, 0.08f, 2, 0.05f}};
    for (const Call& c : calls) {
        for (int k = 0; k < c.chirps; ++k) {
            const float len1 = 0.07f + 0.02f * static_cast<float>(k % 2);
            const float top = c.hz * (1.0f + 0.06f * static_cast<float>((k * 3) % 4));
            const bool rising = k % 2 == 1;
            float phase = 0;
            Wrapped(b, c.at + c.step * static_cast<float>(k), len1, [&](float t) {
                float u = t / len1;
                float hz = rising ? top * (0.75f + 0.25f * u) : top * (1.0f - 0.3f * u);
                hz *= 1.0f + 0.03f * std::sin(kTau * 38.0f * t);  // a warble
                phase += kTau * hz / raw.rate;
                float env = std::sin(3.14159265f * u);
                return std::sin(phase) * env * env * c.gain;
            });
        }
    }
    return Finish(b, 0.5f);
}

}  // namespace

Clip SynthesizeClip(std::string_view name, bool* known) {
    if (known) *known = true;
    if (name == "tap") return {Tap()};
    if (name == "click") return {Click()};
    if (name == "coin") return {Coin()};
    if (name == "horn") return {Horn()};
    if (name == "cheering") return {Cheering()};
    if (name == "levelup") return {LevelUp()};
    if (name == "unlock") return {Unlock()};
    if (name == "music") return {Music(), kLoopSampleRate};
    if (name == "ambient") return {Ambient(), kLoopSampleRate};
    if (known) *known = false;
    return {Tap()};
}

}  // namespace render::audio
