/*
 * Builds the main HUD from content/hud.json: the top bar with its coin and diamond counters, the
 * picture piles, the pooled coin flights and the marker for unsaved progress. BuildHud makes the
 * counters first, because the coin flights need the coin icon as their target and CoinManager
 * takes Refs to the finished texts, icons and piles. It then calls the builders of the boost HUD,
 * the panels and the offline panel, passing its canvas on to the panels.
 */
#include <cmath>
#include <string>

#include "engine/Audio.h"
#include "engine/PressSquash.h"
#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"
#include "game/economy/CoinFlyer.h"
#include "game/economy/CoinManager.h"
#include "game/scene/Content.h"
#include "game/scene/Scenes.h"
#include "game/scene/UiBuilder.h"
#include "game/ui/SaveMarker.h"

namespace game {

namespace {

// Plain pointers into objects the scene already holds, used to carry them from MakeCounter to
// BuildHud, which stores them as Refs.
struct Counter {
    engine::Text* text;
    engine::RectTransform* icon;
};

Counter MakeCounter(engine::GameObject& bar, const char* name, const nlohmann::json& c, glm::vec2 anchor,
                    glm::vec2 fallbackPos, const char* sprite) {
    glm::vec2 size = Vec2(c, "size", {400, 100});
    // One anchor serves as both anchors and the pivot, so the box hangs from that corner of the
    // bar: {1, 1} with {-40, -40} puts its top-right corner 40 in from the bar's right and top
    // edges.
    ui::Place place{anchor, anchor, anchor, Vec2(c, "anchoredPosition", fallbackPos), size};
    engine::GameObject& box = ui::AddImage(bar, std::string(name) + "Box", place, {0, 0, 0, 0.35f}, "pill").gameObject();
    // Everything inside scales with the box height. At the default 400 by 100 the icon is 90 wide
    // and centred at 55, covering 10 to 100, and the text area is 290 wide and covers 110 to 400,
    // so the two don't overlap.
    float h = size.y;
    auto& icon = ui::AddImage(box, std::string(name) + "Icon", ui::Place::At({0, 0.5f}, {h * 0.55f, 0}, {h * 0.9f, h * 0.9f}),
                              Color(c, "iconColor", glm::vec4(1.0f)), sprite);
    icon.raycastTarget = false;
    icon.rectTransform().pivot = glm::vec2(0.5f);
    auto& text = ui::AddText(box, std::string(name) + "Text",
                             ui::Place{{0, 0}, {1, 1}, {0.5f, 0.5f}, {h * 0.55f, 0}, {-h * 1.1f, 0}}, "0", h * 0.62f,
                             Color(c, "textColor", glm::vec4(1.0f)), engine::TextAnchor::MiddleCenter);
    return {&text, icon.gameObject().GetComponent<engine::RectTransform>()};
}

// Pictures scattered around the pile's centre, invisible (scale 0) until a flight.
engine::AudioSource& MakePile(engine::GameObject& canvas, const char* name, const nlohmann::json& pile,
                              const char* sprite, glm::vec4 color, const std::string& clip) {
    engine::GameObject& go = ui::Element(canvas, name, ui::Place::At({0.5f, 0.5f}, {0, 0}, {10, 10}));
    // The sound sits on the object that holds the pictures, so the returned source also leads the
    // caller to the pile.
    auto* audio = go.AddComponent<engine::AudioSource>();
    audio->clip = std::make_shared<engine::AudioClip>(engine::AudioClip{clip, 0.8f});
    int n = pile.value("pictures", 8);
    float spread = pile.value("spread", 90.0f);
    float size = pile.value("size", 72.0f);
    for (int i = 0; i < n; ++i) {
        float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(std::max(n, 1));
        // Varies the distance without random numbers, so each build gives the same pile. (i * 7) %
        // 5 runs 0, 2, 4, 1, 3, and with a spread of 90 the first three radii are 40.5, 65.25 and
        // 90; the tilt below varies likewise, from -30 to 29 degrees.
        float r = spread * (0.45f + 0.55f * static_cast<float>((i * 7) % 5) / 4.0f);
        auto& img = ui::AddImage(go, std::string(name) + "_" + std::to_string(i),
                                 ui::Place::At({0.5f, 0.5f}, {std::cos(a) * r, std::sin(a) * r}, {size, size}), color, sprite);
        img.raycastTarget = false;
        img.transform().SetLocalEulerAngles({0, 0, static_cast<float>((i * 37) % 60) - 30.0f});
        img.transform().SetLocalScale(glm::vec3(0.0f));
    }
    return *audio;
}

// The pool of coin pictures a car's payment sends up to the counter, over the top bar.
CoinFlyer& MakeCoinFlights(engine::GameObject& canvas, const nlohmann::json& c, engine::RectTransform* icon, glm::vec4 color) {
    engine::GameObject& go = ui::Element(canvas, "CoinFlights", ui::Place::Stretch());
    auto* flyer = go.AddComponent<CoinFlyer>();
    // Passing the field's current value as the default keeps CoinFlyer's own setting when the file
    // has none.
    flyer->perPayment = c.value("perPayment", flyer->perPayment);
    flyer->flightSeconds = c.value("seconds", flyer->flightSeconds);
    flyer->stagger = c.value("stagger", flyer->stagger);
    const float size = c.value("size", 72.0f);
    const int n = c.value("pictures", 18);
    for (int i = 0; i < n; ++i) {
        auto& img = ui::AddImage(go, "FlyingCoin_" + std::to_string(i), ui::Place::At({0.5f, 0.5f}, {0, 0}, {size, size}),
                                 color, "coin");
        img.raycastTarget = false;
        img.gameObject().SetActive(false);
        // The pool is filled once, with inactive coins that ignore taps.
        flyer->pool.emplace_back(&img);
    }
    flyer->counter = engine::Ref<engine::RectTransform>(icon);
    // icon is dereferenced here, so the coin counter must exist before this is called. The squash
    // goes on the icon itself, the same object the coins fly to.
    flyer->pulse = engine::Ref<engine::PressSquash>(icon->gameObject().AddComponent<engine::PressSquash>());
    return *flyer;
}

}  // namespace

void BuildHud(engine::Scene& scene) {
    nlohmann::json c = LoadContent("hud");
    // Order 10 lies below the panels' canvas at 20 and the cursor's at 100, so both draw over the
    // HUD.
    engine::GameObject& canvas = engine::CreateCanvas(scene, "HUD", 10);

    nlohmann::json bar = c.value("topBar", nlohmann::json::object());
    float barHeight = bar.value("height", 170.0f);
    engine::GameObject& top =
        ui::AddImage(canvas, "TopBar", ui::Place{{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, barHeight}},
                     Color(bar, "color", {0.1f, 0.13f, 0.2f, 0.85f}))
            .gameObject();

    nlohmann::json coinsC = c.value("coins", nlohmann::json::object());
    nlohmann::json diamondsC = c.value("diamonds", nlohmann::json::object());
    Counter coins = MakeCounter(top, "Coin", coinsC, {0, 1}, {40, -40}, "coin");
    Counter diamonds = MakeCounter(top, "Diamond", diamondsC, {1, 1}, {-40, -40}, "diamond");

    // Both piles share these settings; they differ only in sprite, colour and sound.
    nlohmann::json pile = c.value("pile", nlohmann::json::object());
    nlohmann::json sounds = c.value("sounds", nlohmann::json::object());
    auto& coinPile = MakePile(canvas, "PileOfCoins", pile, "coin", Color(coinsC, "iconColor", {1, 0.78f, 0.15f, 1}),
                              sounds.value("coins", std::string("coin")));
    auto& diamondPile = MakePile(canvas, "PileOfDiamonds", pile, "diamond",
                                 Color(diamondsC, "iconColor", {0.35f, 0.85f, 1, 1}), sounds.value("diamonds", std::string("unlock")));

    auto* cm = scene.CreateObject("CoinManager").AddComponent<CoinManager>();
    cm->coinFlyer = engine::Ref<CoinFlyer>(MakeCoinFlights(canvas, c.value("coinFlight", nlohmann::json::object()), coins.icon,
                                                           Color(coinsC, "iconColor", {1, 0.78f, 0.15f, 1})));
    cm->coinT = engine::Ref<engine::Text>(coins.text);
    cm->diamond_T = engine::Ref<engine::Text>(diamonds.text);
    cm->coinIcon = engine::Ref<engine::RectTransform>(coins.icon);
    cm->diamondIcon = engine::Ref<engine::RectTransform>(diamonds.icon);
    cm->pileOfCoins = engine::Ref<engine::AudioSource>(coinPile);
    cm->pileOfDiamonds = engine::Ref<engine::AudioSource>(diamondPile);
    BuildBoostHud(scene);

    // Under the top bar, clear of the level badge; hidden while saving works.
    nlohmann::json texts = c.value("texts", nlohmann::json::object());
    // The offset follows the bar: the default height of 170 gives -214, and a taller bar pushes
    // the marker further down.
    auto& marker = ui::AddImage(canvas, "NotSavedMarker", ui::Place::At({0.5f, 1}, {0, -barHeight - 44}, {520, 72}),
                                {0.62f, 0.12f, 0.1f, 0.9f}, "pill");
    marker.raycastTarget = false;
    ui::AddText(marker.gameObject(), "Text", ui::Place{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}},
                texts.value("notSaved", std::string("Progress not saved")), 40, glm::vec4(1.0f),
                engine::TextAnchor::MiddleCenter);
    marker.gameObject().SetActive(false);
    // The component goes on the canvas because the marker starts inactive, and a component on it
    // would be inactive too.
    canvas.AddComponent<SaveMarker>()->marker = engine::Ref<engine::GameObject>(marker.gameObject());

    BuildHudPanels(scene, canvas);
    BuildOfflinePanel(scene);
}

}  // namespace game
