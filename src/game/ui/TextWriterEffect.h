#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"

namespace game {

// The typewriter: reveals a text on a label one character at a time.
class TextWriterEffect : public engine::Behaviour<TextWriterEffect> {
public:
    static TextWriterEffect* instance;

    engine::Ref<engine::Text> uiText;     // target of a typing in progress (plain label)
    engine::Ref<engine::Text> uiTmpText;  // target of a typing in progress (rich label)
    std::string textToWrite;
    int charIndex = 0;         // characters shown so far
    float timePerChar = 0.01f;  // seconds
    float timer = 0;           // time left before the next character; may go negative

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    // Starts typing the text into the label; a typing still running is replaced.
    void AddWriter(engine::Text* _uiText, std::string _textToWrite, float _timerPerChar);
    void AddWriterTMP(engine::Text* _uiTmpText, std::string _textToWrite, float _timerPerChar);

    bool typing() const { return uiText || uiTmpText; }

    void RemapRefs(const engine::RefMap& m) override;

private:
    // One step of the typing on that label; true once the whole text is shown.
    bool Step(engine::Text& label);
};

// Characters of a UTF-8 text (code points, so an accent is never cut in half) and the
// first n of them.
int CharCount(const std::string& text);
std::string FirstChars(const std::string& text, int n);

}  // namespace game
