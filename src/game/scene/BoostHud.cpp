// The two diamond boosts on the HUD: their buttons down the right edge with the price and
// the dimming layer, the double-coins badge with its countdown and bar, its info panel,
// the time-speed badge and the banner that announces the speed-up.
#include <string>

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "game/economy/CoinManager.h"
#include "game/scene/Content.h"
#include "game/scene/Scenes.h"
#include "game/scene/UiBuilder.h"

namespace game {

namespace {

using json = nlohmann::json;
using ui::Place;
namespace colors = ui::colors;


// Sets the outline in place and returns the same Text, so the call can be wrapped straight around
// ui::AddText.
engine::Text& Outlined(engine::Text& t) {
    t.outlineColor = {0, 0, 0, 0.9f};
    return t;
}

// "x2" on a gold disc: the double-coins picture, on the button, the badge and the flyer.
void X2Mark(engine::GameObject& parent, float size, float fontSize) {
    auto& disc = ui::AddImage(parent, "X2Mark", Place::At({0.5f, 0.5f}, {0, 0}, {size, size}), ui::colors::coin, "coin");
    // The disc lies on top of the badge's button, so it stays out of the tap test and leaves the
    // tap to that button.
    disc.raycastTarget = false;
    Outlined(ui::AddText(disc.gameObject(), "Text", Place::Stretch(), "x2", fontSize, colors::text));
}

// A round boost button with its price line under it: "10" and a diamond.
ui::ButtonParts BoostButton(engine::GameObject& canvas, const char* name, float y, const std::string& sprite,
                            const std::string& caption, const json& c, std::function<void()> onClick) {
    // Both boosts read the same key from the same section, so their buttons share one size.
    const float size = c.value("buttonSize", 160.0f);
    // The button's own label is left empty because the caption and the price are separate
    // children, hung outside its square.
    ui::ButtonParts b = ui::AddButton(canvas, name, Place::At({1, 1}, {-28, y}, {size, size}), sprite, "", 0, std::move(onClick));
    engine::GameObject& go = b.image->gameObject();
    go.AddComponent<engine::Animator>();
    // Anchored to the top edge with its pivot at the bottom, so the caption grows upwards from 6
    // units above the button. The price below mirrors this, hanging 8 units under the bottom edge.
    Outlined(ui::AddText(go, "Caption", Place{{0.5f, 1}, {0.5f, 1}, {0.5f, 0}, {0, 6}, {260, 44}}, caption, 40, colors::text));
    auto& price = ui::AddImage(go, "Price", Place{{0.5f, 0}, {0.5f, 0}, {0.5f, 1}, {0, -8}, {180, 70}}, {0, 0, 0, 0.6f}, "pill");
    price.raycastTarget = false;
    // The amount comes from CoinManager's own price constant and not from the content file, so the
    // label changes along with that constant.
    ui::AddText(price.gameObject(), "Amount", Place::At({0, 0.5f}, {18, 0}, {90, 60}),
                CoinManager::ConvertCoins(CoinManager::kBoostPrice), 44, colors::text, engine::TextAnchor::MiddleRight);
    auto& gem = ui::AddImage(price.gameObject(), "Diamond", Place::At({1, 0.5f}, {-16, 0}, {50, 50}), ui::colors::diamond, "diamond");
    gem.raycastTarget = false;
    return b;
}

// A dark pill with a countdown, and optionally a bar of the time used along its bottom.
engine::Text& CountdownPill(engine::GameObject& pill, engine::Image** bar) {
    // The pointer doubles as the switch for the bar: when it is set, the text moves up by 8 to
    // make room. The negative size is an inset on the stretched anchors, so a 240 x 110 pill gives
    // a 216 x 90 text box.
    auto& text = ui::AddText(pill, "Countdown", Place{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, bar ? 8.0f : 0.0f}, {-24, -20}}, "03:00",
                             48, colors::text);
    // Without a bar pointer nothing is written back. With one, the caller receives the fill image,
    // the part that changes length, and not the bar's background.
    if (bar) {
        *bar = ui::AddBar(pill, "Bar", Place{{0, 0}, {1, 0}, {0.5f, 0}, {0, 12}, {-48, 16}}, colors::panelInset, colors::accent, 8).fill;
    }
    return text;
}

// Builds the panel from the top of the box downwards and hands CoinManager the bonus text, the
// time text and the root object. Both numbers shown at first are only starting texts.
void InfoPanel(engine::GameObject& canvas, CoinManager& cm, const json& texts) {
    // The close button's callback keeps this Ref by value and looks the manager up at each tap, so
    // a tap does nothing once the lookup gives null.
    engine::Ref<CoinManager> ref(cm);
    engine::GameObject& scrim = ui::AddImage(canvas, "MultiplierInfo", Place::Stretch(), colors::scrim).gameObject();
    const glm::vec2 size{900, 820};
    auto& box = ui::AddImage(scrim, "Box", Place::At({0.5f, 0.5f}, {0, 0}, size), colors::panel);
    box.cornerRadius = 44;
    engine::GameObject& b = box.gameObject();
    // The title is centred and 320 narrower than the box, 580 of 900, which keeps 160 free on each
    // side; the close button sits in the right-hand gap.
    ui::AddText(b, "Title", Place::At({0.5f, 1}, {0, -40}, {size.x - 320, 90}), texts.value("infoTitle", std::string("DOUBLE COINS")),
                60, colors::accent);
    // Goes through the same handler as the badge, which passes true to open, so opening and
    // closing stay together in CoinManager.
    ui::AddButton(b, "Close", Place::At({1, 1}, {-24, -24}, {ui::kMinTouch, ui::kMinTouch}), "close", "", 0, [ref] {
        if (auto* c = ref.get()) c->OnClickMultiplier_i(false);
    });
    ui::AddText(b, "About", Place::At({0.5f, 1}, {0, -160}, {size.x - 120, 120}),
                texts.value("infoAbout", std::string("Every car pays twice its coins while the boost runs.")), 44, colors::textDim);
    ui::AddText(b, "EarnedCaption", Place::At({0.5f, 1}, {0, -300}, {size.x - 120, 56}),
                texts.value("infoEarned", std::string("EARNED SO FAR")), 40, colors::textDim);
    auto& row = ui::AddImage(b, "Earned", Place::At({0.5f, 1}, {0, -370}, {size.x - 140, 150}), colors::panelInset);
    row.cornerRadius = 30;
    row.raycastTarget = false;
    auto& coin = ui::AddImage(row.gameObject(), "Coin", Place::At({0, 0.5f}, {40, 0}, {100, 100}), ui::colors::coin, "coin");
    coin.raycastTarget = false;
    // The text box is 560 wide in a 760 row and shifted 50 to the right, so its left edge is at
    // 380 + 50 - 280 = 150, clear of the coin.
    cm.currBonusEarnedT = engine::Ref<engine::Text>(
        &ui::AddText(row.gameObject(), "BonusEarned", Place{{0, 0}, {1, 1}, {0.5f, 0.5f}, {50, 0}, {-200, 0}}, "0", 80, colors::text));
    ui::AddText(b, "TimeCaption", Place::At({0.5f, 1}, {0, -560}, {size.x - 120, 56}),
                texts.value("infoTimeLeft", std::string("TIME LEFT")), 40, colors::textDim);
    cm.infoTimerT = engine::Ref<engine::Text>(
        &ui::AddText(b, "InfoTimer", Place::At({0.5f, 1}, {0, -630}, {size.x - 120, 100}), "03:00", 80, colors::text));
    // The scrim is stored, not the box, because it is the root: switching it takes the dimming and
    // the tap catching along with the panel.
    cm.multiplierInfo = engine::Ref<engine::GameObject>(scrim);
}

}  // namespace

// Creates the widgets and stores references to them in the scene's CoinManager, which has to exist
// before this runs. Without one, nothing is built.
void BuildBoostHud(engine::Scene& scene) {
    CoinManager* cm = scene.FindObjectOfType<CoinManager>();
    if (!cm) return;
    // The fallbacks are empty objects because value() throws on a null json. With the section
    // absent, the lookups below still work and take their defaults.
    json c = LoadContent("hud").value("boosts", json::object());
    json texts = c.value("texts", json::object());
    engine::Ref<CoinManager> ref(*cm);

    // Under the HUD's own canvas, so that its modal panels cover the buttons.
    engine::GameObject& canvas = engine::CreateCanvas(scene, "BoostHud", 9);

    // Badges under the top bar, at the right edge, clear of the marker in the middle.
    engine::GameObject& badge = ui::AddButton(canvas, "X2Badge", Place::At({1, 1}, {-40, -196}, {ui::kMinTouch, ui::kMinTouch}),
                                              "", "", 0, [ref] {
                                                  if (auto* m = ref.get()) m->OnClickMultiplier_i(true);
                                              })
                                    .image->gameObject();
    // Only the button's own square turns transparent. It still takes the taps, while the picture
    // comes from the X2Mark child.
    badge.GetComponent<engine::Image>()->color = {0, 0, 0, 0};
    X2Mark(badge, ui::kMinTouch, 60);
    cm->x2_Go = engine::Ref<engine::GameObject>(badge);

    auto& timerPill = ui::AddImage(canvas, "DoubleCoinsTimer", Place::At({1, 1}, {-24, -340}, {240, 110}), {0, 0, 0, 0.6f});
    timerPill.cornerRadius = 30;
    timerPill.raycastTarget = false;
    engine::Image* bar = nullptr;
    // CountdownPill fills in the bar pointer during this call, so the filler reference must be
    // taken after it.
    cm->timerT = engine::Ref<engine::Text>(&CountdownPill(timerPill.gameObject(), &bar));
    cm->filler = engine::Ref<engine::Image>(bar);
    cm->timerBG = engine::Ref<engine::GameObject>(timerPill.gameObject());

    auto& speedPill = ui::AddImage(canvas, "TimeSpeedTimer", Place::At({1, 1}, {-24, -462}, {240, 96}), {0, 0, 0, 0.6f});
    speedPill.cornerRadius = 30;
    speedPill.raycastTarget = false;
    auto& clock = ui::AddImage(speedPill.gameObject(), "Clock", Place::At({0, 0.5f}, {8, 0}, {76, 76}), glm::vec4(1), "icon_clock");
    clock.raycastTarget = false;
    // Placed by hand instead of through CountdownPill to leave room for the clock. The box is 240
    // - 96 = 144 wide and shifted 38, so it starts at 120 + 38 - 72 = 86, just past the clock,
    // which ends at 84.
    cm->time2xTimer_T = engine::Ref<engine::Text>(&ui::AddText(
        speedPill.gameObject(), "Countdown", Place{{0, 0}, {1, 1}, {0.5f, 0.5f}, {38, 0}, {-96, 0}}, "03:00", 46, colors::text));
    // The speed pill starts hidden; the reference stored next is what lets CoinManager show it.
    speedPill.gameObject().SetActive(false);
    cm->timer2xTimerBG = engine::Ref<engine::GameObject>(speedPill.gameObject());

    // The two buttons, with the price under each and one dimming layer over both.
    const float doubleY = c.value("doubleCoinsY", -620.0f);
    const float speedY = c.value("timeSpeedY", -930.0f);
    ui::ButtonParts dbl = BoostButton(canvas, "DoubleCoinsButton", doubleY, "coin",
                                      texts.value("doubleCoins", std::string("2X COINS")), c, [ref] {
                                          if (auto* m = ref.get()) m->OnClickDoubleCoins();
                                      });
    dbl.image->color = ui::colors::coin;
    Outlined(ui::AddText(dbl.image->gameObject(), "Label", Place::Stretch(), "x2", 72, colors::text));
    cm->doubleBtn = engine::Ref<engine::Button>(dbl.button);
    ui::ButtonParts speed = BoostButton(canvas, "TimeSpeedButton", speedY, "icon_clock",
                                        texts.value("timeSpeed", std::string("SPEED UP")), c, [ref] {
                                            if (auto* m = ref.get()) m->OnClickTimeScale();
                                        });
    // The group sits on the button's root object, so it takes in the caption and the price as
    // well.
    cm->timer2xBtn = engine::Ref<engine::CanvasGroup>(speed.image->gameObject().AddComponent<engine::CanvasGroup>());

    // Created after both buttons so that it draws over them, and stretched over the canvas so that
    // its top right corner is the one the buttons are anchored to.
    engine::GameObject& tint = ui::Element(canvas, "BoostTint", Place::Stretch());
    for (const ui::ButtonParts* b : {&dbl, &speed}) {
        const engine::RectTransform& r = b->image->rectTransform();
        // Position and size are copied from the finished button, so a shade follows any change of
        // the configured size or height. The caption and the price lie outside the circle and stay
        // bright.
        auto& shade = ui::AddImage(tint, "Shade", Place::At({1, 1}, r.anchoredPosition(), r.sizeDelta), Color(c, "tint", {0, 0, 0, 0.55f}),
                                   "circle");
        // A dimmed button still receives its tap, and its handler in CoinManager decides what
        // comes of it.
        shade.raycastTarget = false;
    }
    cm->tint = engine::Ref<engine::GameObject>(tint);

    // The flyer: parked on the button, flown to the badge on purchase.
    engine::GameObject& flyer = ui::Element(canvas, "X2Flyer", Place::At({1, 1}, {-40, -196}, {ui::kMinTouch, ui::kMinTouch}));
    X2Mark(flyer, ui::kMinTouch, 60);
    cm->x2 = engine::Ref<engine::RectTransform>(flyer.GetComponent<engine::RectTransform>());

    // Over everything but the cursor: the banner and the info panel.
    engine::GameObject& top = engine::CreateCanvas(scene, "BoostPanels", 21);
    auto& banner = ui::AddImage(top, "TimeSpeedBanner", Place::At({0.5f, 0.5f}, {0, 260}, {900, 170}), colors::panel);
    banner.cornerRadius = 40;
    banner.raycastTarget = false;
    auto& icon = ui::AddImage(banner.gameObject(), "Clock", Place::At({0, 0.5f}, {30, 0}, {120, 120}), glm::vec4(1), "icon_clock");
    icon.raycastTarget = false;
    // The factor in this sentence is plain text and is not read from any setting, so a change of
    // the real speed-up has to be repeated here and in the content.
    ui::AddText(banner.gameObject(), "Text", Place{{0, 0}, {1, 1}, {0.5f, 0.5f}, {70, 0}, {-200, 0}},
                texts.value("speedBanner", std::string("Time runs 1.7x faster!")), 56, colors::accent);
    cm->timeSpeedAnim = engine::Ref<engine::Animator>(banner.gameObject().AddComponent<engine::Animator>());
    cm->timeSpeedGO = engine::Ref<engine::GameObject>(banner.gameObject());
    // Built after the banner on the same canvas, so the info panel covers the banner when both are
    // showing.
    InfoPanel(top, *cm, texts);
}

}  // namespace game
