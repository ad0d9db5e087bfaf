/*
 * Types a string onto a label over several frames. AddWriter or AddWriterTMP stores the target and
 * the text and rewinds charIndex; Update then calls Step on the target until it reports the end,
 * and the target is released. Both kinds of label share the same text, index and timer, so only
 * one can be typed at a time.
 */
#include "game/ui/TextWriterEffect.h"

#include "engine/Runtime.h"

namespace game {

TextWriterEffect* TextWriterEffect::instance = nullptr;

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx; any other byte begins a character.
bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

int CharCount(const std::string& text) {
    int n = 0;
    for (unsigned char c : text) n += Continuation(c) ? 0 : 1;
    return n;
}

std::string FirstChars(const std::string& text, int n) {
    if (n <= 0) return {};
    size_t i = 0;
    int seen = 0;
    while (i < text.size()) {
        // Stops at the first byte of character n+1, so trailing bytes stay with their character:
        // for "éa" and n = 1 the cut falls at byte 2. A larger n returns the whole text.
        if (!Continuation(static_cast<unsigned char>(text[i])) && seen++ == n) break;
        ++i;
    }
    return text.substr(0, i);
}

void TextWriterEffect::Awake() { instance = this; }

void TextWriterEffect::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void TextWriterEffect::AddWriter(engine::Text* _uiText, std::string _textToWrite, float _timerPerChar) {
    // One writer types one text: the new typing takes over from any other.
    uiTmpText.reset();
    uiText = engine::Ref<engine::Text>(_uiText);
    textToWrite = std::move(_textToWrite);
    timePerChar = _timerPerChar;
    charIndex = 0;
}

void TextWriterEffect::AddWriterTMP(engine::Text* _uiTmpText, std::string _textToWrite, float _timerPerChar) {
    uiText.reset();
    uiTmpText = engine::Ref<engine::Text>(_uiTmpText);
    textToWrite = std::move(_textToWrite);
    timePerChar = _timerPerChar;
    charIndex = 0;
}

bool TextWriterEffect::Step(engine::Text& label) {
    const int length = CharCount(textToWrite);
    if (length == 0) {
        // Nothing to type: the label is simply empty.
        label.text.clear();
        return true;
    }
    // The remainder carries over to keep the average pace. With 0.05 s per character and 0.02 s
    // frames, the timer goes from 0 to -0.02, shows a character and becomes 0.03; two frames later
    // it reaches -0.01 and shows the next.
    timer -= engine::Runtime::Current().time.deltaTime;
    if (timer > 0) return false;
    // At most one character a frame, however short the delay.
    timer += timePerChar;
    ++charIndex;
    label.text = FirstChars(textToWrite, charIndex);
    return charIndex >= length;
}

void TextWriterEffect::Update() {
    if (engine::Text* label = uiText.get()) {
        if (Step(*label)) {
            uiText.reset();
            return;
        }
    }
    if (engine::Text* label = uiTmpText.get()) {
        if (Step(*label)) uiTmpText.reset();
    }
}

void TextWriterEffect::RemapRefs(const engine::RefMap& m) {
    uiText.Remap(m);
    uiTmpText.Remap(m);
}

}  // namespace game
