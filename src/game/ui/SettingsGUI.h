#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"

namespace game {

// The settings panel with its three saved switches (music, sound effects, vibration), and
// the tutorial: illustrated pages whose texts a presenter types out, opened by itself at
// the first launch and again from the settings.
class SettingsGUI : public engine::Behaviour<SettingsGUI> {
public:
    static SettingsGUI* instance;

    engine::Ref<engine::GameObject> settingsPanel;
    engine::Ref<engine::Image> music, sound, vibration;
    // Pictures are picture names: an image shows one by its sprite and by showing its
    // child of that name (see ShowPicture), so a picture may be drawn from several shapes.
    std::string musicON = "switch_on", musicOFF = "switch_off";
    std::string soundON = "switch_on", soundOFF = "switch_off";
    std::string vibrationON = "switch_on", vibrationOFF = "switch_off";

    engine::Ref<engine::GameObject> tutorialPanel;
    engine::Ref<engine::Image> tutorialPage;
    engine::Ref<engine::Text> pageNumT;
    std::vector<std::string> pages;
    engine::Ref<engine::Text> tutorialStrT;  // carries the TextWriterEffect
    std::vector<std::string> tutorialStr;
    engine::Ref<engine::Image> characterImg;
    std::vector<std::string> character;
    engine::Ref<engine::Text> nextT;
    engine::Ref<engine::GameObject> arrow;
    int pageNum = 1;    // the page the next button shows next, from 1
    int charCount = 0;  // the presenter picture of that page

    std::string nextText = "NEXT", closeText = "CLOSE";
    // Whether a game whose tutorial was never read opens it by itself on the first frame.
    bool openAtFirstLaunch = true;
    static constexpr float kTimePerChar = 0.01f;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void OnClickSettings(bool open);
    void OnClickMusic();
    void OnClickSound();
    void OnClickVibration();
    void OnClickTutorial(bool open);
    void OnClickNext();

    int pageCount() const { return static_cast<int>(pages.size()); }

    void RemapRefs(const engine::RefMap& m) override;

private:
    void ShowPage(int p);
    // After a page is shown: on to the next one, and the last page counts the tutorial read.
    void Advance();
    void ShowSwitches();
};

// Shows a picture on an image: its sprite names it, and of the image's children only the
// one of that name is shown.
void ShowPicture(engine::Image& image, const std::string& picture);

}  // namespace game
