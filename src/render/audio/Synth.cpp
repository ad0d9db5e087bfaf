#include "render/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace render::audio {

namespace {

constexpr float kTau = 6.28318530718f;
constexpr float kRate = static_cast<float>(kSampleRate);

float NoteHz(int semitonesFromA4) { return 440.0f * std::pow(2.0f, static_cast<float>(semitonesFromA4) / 12.0f); }

struct Buffer {
    std::vector<float> s;
    explicit Buffer(float seconds) : s(static_cast<size_t>(seconds * kRate), 0.0f) {}
    size_t At(float t) const { return static_cast<size_t>(std::max(0.0f, t) * kRate); }
};

// Soft-edged tone: a few harmonics under an attack / exponential decay envelope. With
// wrap set, the tail runs round to the start (for loops).
void Tone(Buffer& b, float start, float length, float hz, float gain, float decay, float bright = 0.3f,
          float attack = 0.004f, bool wrap = false, float slideTo = 0.0f) {
    size_t n = static_cast<size_t>(length * kRate);
    size_t first = b.At(start);
    float phase = 0;
    for (size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        float f = slideTo > 0 ? hz + (slideTo - hz) * std::min(1.0f, t / length) : hz;
        phase += kTau * f / kRate;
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
            float t = static_cast<float>(i) / kRate;
            phase += kTau * hz * (1.0f + 0.004f * std::sin(kTau * 6 * t)) / kRate;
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
        float t = static_cast<float>(i) / kRate;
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

// Four bars, C - Am - F - G at 80 beats a minute: a soft pad, a round bass and a plucked
// pentatonic melody. Every tail wraps round so the loop has no seam.
std::vector<int16_t> Music() {
    const float beat = 60.0f / 80.0f;
    const float bar = beat * 4;
    Buffer b(bar * 4);
    const int chords[4][3] = {{-9, -5, -2}, {-12, -9, -5}, {-16, -12, -9}, {-14, -10, -7}};  // C4 E4 G4 etc.
    const int bass[4] = {-21, -24, -28, -26};
    for (int c = 0; c < 4; ++c) {
        float t0 = bar * static_cast<float>(c);
        for (int n : chords[c]) Tone(b, t0, bar * 1.1f, NoteHz(n), 0.12f, 0.6f, 0.15f, 0.35f, true);
        Tone(b, t0, beat * 1.8f, NoteHz(bass[c]), 0.3f, 1.6f, 0.2f, 0.01f, true);
        Tone(b, t0 + beat * 2, beat * 1.8f, NoteHz(bass[c] + 7), 0.22f, 1.6f, 0.2f, 0.01f, true);
    }
    const int pent[] = {3, 5, 7, 10, 12, 15, 17};  // C D E G A C D
    const int melody[] = {2, -1, 3, 4, 3, -1, 2, 1, 0, -1, 1, 2, 4, -1, 3, 2,
                          1, -1, 2, 3, 5, -1, 4, 3, 2, -1, 1, 0, 1, -1, -1, -1};
    for (int i = 0; i < 32; ++i) {
        if (melody[i] < 0) continue;
        Tone(b, beat * 0.5f * static_cast<float>(i), beat * 1.5f, NoteHz(pent[melody[i]]), 0.16f, 3.5f, 0.35f, 0.005f, true);
    }
    return Finish(b, 0.45f);
}

}  // namespace

std::vector<int16_t> SynthesizeClip(std::string_view name, bool* known) {
    if (known) *known = true;
    if (name == "tap") return Tap();
    if (name == "click") return Click();
    if (name == "coin") return Coin();
    if (name == "horn") return Horn();
    if (name == "cheering") return Cheering();
    if (name == "levelup") return LevelUp();
    if (name == "unlock") return Unlock();
    if (name == "music") return Music();
    if (known) *known = false;
    return Tap();
}

}  // namespace render::audio
