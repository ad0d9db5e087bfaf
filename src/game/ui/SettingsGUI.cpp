/*
 * Flips the saved switches and leads through the tutorial. Each switch handler changes SaveState,
 * redraws its picture and saves; music and sound also make Soundscape follow. In the tutorial
 * ShowPage draws a page and Advance then moves pageNum on, so between taps pageNum names the page
 * to come, and a value above pageCount means that the next tap closes the panel.
 */
#include "game/ui/SettingsGUI.h"

#include "engine/Audio.h"
#include "game/state/SaveManager.h"
#include "game/ui/InGameGUI.h"
#include "game/ui/Soundscape.h"
#include "game/ui/TextWriterEffect.h"

namespace game {

SettingsGUI* SettingsGUI::instance = nullptr;

namespace {

SaveState& State() { return SaveManager::Instance->state; }

void Save() {
    if (SaveManager::Instance) SaveManager::Instance->UpdateState();
}

// The loops under the game follow the switches in this very frame.
void ApplySoundscape() {
    if (Soundscape::instance) Soundscape::instance->Apply();
}

void SetPicture(const engine::Ref<engine::Image>& image, const std::string& picture) {
    if (engine::Image* i = image.get()) ShowPicture(*i, picture);
}

}  // namespace

void ShowPicture(engine::Image& image, const std::string& picture) {
    image.sprite = picture;
    // Every direct child with another name is hidden, so a child meant to stay visible under all
    // pictures cannot be placed here.
    for (engine::Transform* t : image.gameObject().transform.children()) {
        engine::GameObject& child = t->gameObject();
        child.SetActive(child.name == picture);
    }
}

void SettingsGUI::Awake() { instance = this; }

void SettingsGUI::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void SettingsGUI::Start() {
    engine::SetActive(settingsPanel, false);
    // With openAtFirstLaunch off, the tutorial stays closed and isGameStarted stays false until
    // its last page is reached.
    if (State().isGameStarted || !openAtFirstLaunch) {
        engine::SetActive(tutorialPanel, false);
    } else {
        OnClickTutorial(true);
    }
}

void SettingsGUI::ShowSwitches() {
    const SaveState& s = State();
    SetPicture(music, s.isMusicOn ? musicON : musicOFF);
    SetPicture(sound, s.isSoundOn ? soundON : soundOFF);
    SetPicture(vibration, s.isVibrationOn ? vibrationON : vibrationOFF);
}

void SettingsGUI::OnClickSettings(bool open) {
    InGameGUI::TapFeedback();
    engine::SetActive(settingsPanel, open);
    if (open) ShowSwitches();
}

void SettingsGUI::OnClickMusic() {
    InGameGUI::TapFeedback();
    bool on = !State().isMusicOn;
    State().isMusicOn = on;
    SetPicture(music, on ? musicON : musicOFF);
    ApplySoundscape();
    Save();
}

void SettingsGUI::OnClickSound() {
    // Feedback by the old value: turning sound off still clicks, turning it on does not.
    InGameGUI::TapFeedback();
    bool on = !State().isSoundOn;
    State().isSoundOn = on;
    SetPicture(sound, on ? soundON : soundOFF);
    ApplySoundscape();
    Save();
}

void SettingsGUI::OnClickVibration() {
    InGameGUI::TapFeedback();
    bool on = !State().isVibrationOn;
    State().isVibrationOn = on;
    SetPicture(vibration, on ? vibrationON : vibrationOFF);
    Save();
}

void SettingsGUI::ShowPage(int p) {
    const auto i = static_cast<size_t>(p - 1);
    // Tests p itself as well, since p = 0 would wrap i to a huge unsigned value.
    if (p < 1 || i >= pages.size()) return;
    if (pageNumT) pageNumT->text = std::to_string(p) + "/" + std::to_string(pages.size());
    SetPicture(tutorialPage, pages[i]);
    if (engine::Text* label = tutorialStrT.get()) {
        if (auto* writer = label->gameObject().GetComponent<TextWriterEffect>()) {
            // A page without a text passes an empty string, so the previous page's text does not
            // stay.
            writer->AddWriter(label, i < tutorialStr.size() ? tutorialStr[i] : std::string(), kTimePerChar);
        } else {
            label->text = i < tutorialStr.size() ? tutorialStr[i] : std::string();
        }
    }
    if (!character.empty()) SetPicture(characterImg, character[static_cast<size_t>(charCount) % character.size()]);
    if (nextT) nextT->text = nextText;
    engine::SetActive(arrow, true);
}

// With 3 pages, opening shows page 1 and leaves pageNum at 2; two more taps show pages 2 and 3 and
// leave it at 4, past the count, so the button turns to its closing text. It must follow ShowPage,
// which sets the next text and the arrow again.
void SettingsGUI::Advance() {
    ++pageNum;
    ++charCount;
    // The presenter pictures take turns, whatever their number.
    if (charCount >= static_cast<int>(character.size())) charCount = 0;
    if (pageNum <= pageCount()) return;
    if (nextT) nextT->text = closeText;
    engine::SetActive(arrow, false);
    // Saved only the first time; reading the tutorial again changes nothing.
    if (!State().isGameStarted) {
        State().isGameStarted = true;
        Save();
    }
}

void SettingsGUI::OnClickTutorial(bool open) {
    // At the first launch Start opens the tutorial without a tap, so there is nothing to give
    // feedback for.
    if (State().isGameStarted) InGameGUI::TapFeedback();
    charCount = 0;
    if (open) {
        pageNum = 1;
        ShowPage(1);
        // A one-page tutorial is on its last page already.
        Advance();
    }
    engine::SetActive(settingsPanel, false);
    engine::SetActive(tutorialPanel, open);
}

void SettingsGUI::OnClickNext() {
    InGameGUI::TapFeedback();
    // The last page is already on screen here, so this tap only closes.
    if (pageNum > pageCount()) {
        // The closing tap gives its own feedback besides the button's.
        if (State().isGameStarted) InGameGUI::PlayTapClip();
        if (State().isVibrationOn) InGameGUI::Vibrate();
        engine::SetActive(tutorialPanel, false);
        return;
    }
    ShowPage(pageNum);
    Advance();
}

// Every reference field belongs in this list; one left out would keep its old target.
void SettingsGUI::RemapRefs(const engine::RefMap& m) {
    settingsPanel.Remap(m);
    music.Remap(m);
    sound.Remap(m);
    vibration.Remap(m);
    tutorialPanel.Remap(m);
    tutorialPage.Remap(m);
    pageNumT.Remap(m);
    tutorialStrT.Remap(m);
    characterImg.Remap(m);
    nextT.Remap(m);
    arrow.Remap(m);
}

}  // namespace game
