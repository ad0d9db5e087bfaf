// Each station's controls: tap targets, the arrows over it, its upgrade panel and buy
// panel (bottom sheets, readable on a phone held upright), and its purchase effects.
#include "game/scene/StationPanels.h"

#include <string>

#include "engine/Animator.h"
#include "engine/PressSquash.h"
#include "engine/Runtime.h"
#include "engine/rendering/ParticleSystem.h"
#include "engine/rendering/SpriteRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/physics/Collider.h"
#include "game/scene/UiBuilder.h"
#include "game/stations/StationManager.h"
#include "game/stations/TapOnLocked.h"
#include "game/stations/UpgradeArrow.h"
#include "game/stations/UpgradeStations.h"
#include "game/ui/Bobbing.h"
#include "game/ui/DisableAllPanels.h"

namespace game {

namespace {

using json = nlohmann::json;
using ui::Place;
namespace colors = ui::colors;

// Gap in canvas units between a sheet and the left, right and bottom edges of its canvas. The star
// bonus panel is placed from it too, so both move together when it changes.
constexpr float kSheetMargin = 24.0f;

// `at` is in the parent's own frame, since the object is made as its child before it is placed.
// The object is returned rather than the sprite because the arrow components keep a reference to
// the whole object.
engine::GameObject& Marker(engine::Scene& scene, engine::GameObject& parent, const char* name, glm::vec3 at,
                           const char* sprite, glm::vec4 color) {
    engine::GameObject& go = scene.CreateObject(name, &parent.transform);
    go.transform.SetLocalPosition(at);
    auto* s = go.AddComponent<engine::SpriteRenderer>();
    s->sprite = sprite;
    s->color = color;
    s->size = {2.6f, 2.6f};
    s->alwaysOnTop = true;
    go.AddComponent<Bobbing>();
    return go;
}

// Taps land on the model's own object, where its tap component lives; the model gives a
// little under the finger, squashed down onto its base.
void TapTarget(engine::GameObject& model, const StationFootprint& footprint) {
    // Sits on the same object as the tap component, in the model's own frame, so the footprint
    // goes in as it is.
    auto* box = model.AddComponent<engine::BoxCollider>();
    box->SetCenter(footprint.centre);
    box->SetSize(footprint.size);
    auto* squash = model.AddComponent<engine::PressSquash>();
    squash->pressedScale = engine::PressSquash::kModel;
    // The pivot is the middle of the box's bottom face. With a centre at y 2 and a height of 4 it
    // comes to y 0, so a pressed model sinks towards its foot and does not shrink around its
    // middle.
    squash->pivot = footprint.centre - glm::vec3(0, footprint.size.y * 0.5f, 0);
    box->SetListensTo(0);  // for taps alone: the model has no code for what touches it
}

// Makes the emitter with the component's default settings; the callers set sprite, size and colour
// on what is returned. The position is local to the parent, so the burst goes where the parent
// goes.
engine::ParticleSystem& Burst(engine::Scene& scene, engine::GameObject& parent, const char* name, glm::vec3 at) {
    engine::GameObject& go = scene.CreateObject(name, &parent.transform);
    go.transform.SetLocalPosition(at);
    return *go.AddComponent<engine::ParticleSystem>();
}

// A bottom sheet: the panel object, hidden by its station on the first frame.
engine::GameObject& Sheet(engine::GameObject& canvas, std::string name, float height) {
    // The anchors span the whole bottom edge, so the width given is added to the canvas width: -48
    // leaves 24 free on each side. Both anchors have the same y, so the height counts as it is,
    // and the pivot at the bottom centre puts the lower edge 24 above the canvas edge.
    engine::Image& img = ui::AddImage(canvas, std::move(name),
                                      Place{{0, 0}, {1, 0}, {0.5f, 0}, {0, kSheetMargin}, {-2 * kSheetMargin, height}},
                                      colors::panel);
    img.cornerRadius = 44;
    return img.gameObject();
}

// Shared top of both kinds of sheet: the title at the upper left and the close button at the upper
// right. Anything else placed along the top has to stay clear of the button, which takes up the
// strip from 24 to 156 units off the right edge.
void Header(engine::GameObject& sheet, const std::string& title) {
    ui::AddText(sheet, "Title", Place::At({0, 1}, {48, -36}, {620, 84}), title, 62, colors::text,
                engine::TextAnchor::MiddleLeft);
    // The instance is looked up at the moment of the tap, not when the button is made, so sheets
    // can be built before the panel closer exists. A tap does nothing while there is none.
    ui::AddButton(sheet, "Close", Place::At({1, 1}, {-24, -24}, {ui::kMinTouch, ui::kMinTouch}), "close", "", 0, [] {
        if (DisableAllPanels::instance) DisableAllPanels::instance->DisablePanels();
    });
}

// The price line of a buying button: a coin and the amount, under the button's word.
engine::Text& PriceButton(engine::GameObject& button, const std::string& word) {
    // The button passed in has no label of its own; word, coin and amount become its children
    // here. The amount starts as "0" and is returned so that the caller can store it for later
    // updates.
    ui::AddText(button, "Word", Place::At({0.5f, 1}, {0, -18}, {560, 64}), word, 48, colors::onButton);
    auto& coin = ui::AddImage(button, "Coin", Place::At({0.5f, 0}, {-120, 26}, {64, 64}), glm::vec4(1), "coin");
    // The coin lies on top of the button and must not catch the tap meant for it.
    coin.raycastTarget = false;
    coin.color = ui::colors::coin;
    return ui::AddText(button, "Price", Place::At({0.5f, 0}, {30, 22}, {300, 72}), "0", 60, colors::onButton);
}

// Builds the sheet and hands each changing piece to the station or its upgrade component as a
// reference. The level steps must be filled in beforehand, since their number decides how many
// stars are made. Call it once per station: stars are appended, so a second call would double
// them.
void UpgradePanel(engine::GameObject& canvas, StationManager& station, UpgradeStations& up, const json& content) {
    engine::GameObject& sheet = Sheet(canvas, "UpgradePanel_" + std::to_string(station.stationIndex), 760);
    sheet.AddComponent<engine::Animator>();
    station.upgradePanel = engine::Ref<engine::GameObject>(sheet);
    Header(sheet, content.value("name", std::string("Station")));

    // The right edge of this text is 176 units from the sheet's, 20 clear of the close button,
    // which reaches 24 + 132 = 156 inwards.
    up.currLev_T = engine::Ref<engine::Text>(&ui::AddText(sheet, "Level", Place::At({1, 1}, {-176, -36}, {320, 84}), "LEVEL 1",
                                                          48, colors::accent, engine::TextAnchor::MiddleRight));

    // One star per step, then the diamond each star brings.
    // More than four stars share the width of four, so the diamond beside them stays clear
    // of the close button.
    size_t n = up.maxLevelSteps.size();
    // Five stars get 118 * 4 / 5 = 94.4 units each, so the row stays 472 wide, and sockets and
    // stars shrink by the same 0.8. With no steps at all the first branch is not taken, so nothing
    // is divided by zero.
    float spacing = n > 4 ? 118.0f * 4 / static_cast<float>(n) : 118.0f;
    float starScale = spacing / 118.0f;
    // Left end of a row centred on the sheet. Three stars start at -177, and the half step added
    // in the loop puts their centres at -118, 0 and 118.
    float x0 = -spacing * static_cast<float>(n) * 0.5f;
    // Stars are appended in step order, so the star at position k belongs to step k.
    for (size_t k = 0; k < n; ++k) {
        // A light socket behind each star, so a star not yet earned reads as a dark silhouette.
        auto& socket = ui::AddImage(sheet, "StarSocket_" + std::to_string(k),
                                    Place::At({0.5f, 1}, {x0 + spacing * (static_cast<float>(k) + 0.5f), -178}, glm::vec2(112) * starScale),
                                    {0.42f, 0.48f, 0.62f, 1}, "circle");
        // Place::At makes the pivot equal to the anchor, here the top centre. Moving it to the
        // middle makes -178 the height of the socket's centre, so rows of shrunken stars stay on
        // the same line as the diamond.
        socket.rectTransform().pivot = {0.5f, 0.5f};
        socket.raycastTarget = false;
        // At full scale the star is 96 across in a socket of 112, which leaves a rim of 8 all
        // round.
        auto& star = ui::AddImage(socket.gameObject(), "Star", Place::At({0.5f, 0.5f}, {0, 0}, glm::vec2(96) * starScale), {0, 0, 0, 1}, "star_dark");
        star.rectTransform().pivot = {0.5f, 0.5f};
        star.raycastTarget = false;
        up.stars.emplace_back(&star);
    }
    // Placed from the right end of the row, which is -x0. With four stars or more that end is at
    // 236 and the badge's centre at 346; half its width is 85, so a gap of 25 remains after the
    // row.
    engine::GameObject& diamond = ui::Element(sheet, "DiamondBadge",
                                              Place::At({0.5f, 1}, {-x0 + 110, -178}, {170, 90}));
    diamond.GetComponent<engine::RectTransform>()->pivot = {0.5f, 0.5f};
    auto& gem = ui::AddImage(diamond, "Gem", Place::At({0, 0.5f}, {40, 0}, {80, 80}), {0.35f, 0.85f, 1, 1}, "diamond");
    gem.raycastTarget = false;
    ui::AddText(diamond, "Plus", Place::At({1, 0.5f}, {-40, 0}, {90, 80}), "+1", 44, colors::text);
    // Both references name the same badge, so whatever is done to the one is done to the other.
    up.diamondGO = engine::Ref<engine::GameObject>(diamond);
    up.diamondPos = engine::Ref<engine::GameObject>(diamond);

    // Progress towards the next star.
    up.levelFiller = engine::Ref<engine::Image>(
        ui::AddBar(sheet, "StepBar", Place::At({0.5f, 1}, {0, -262}, {860, 44}), colors::panelInset, colors::accent, 22).fill);

    // What the next level improves.
    ui::AddText(sheet, "EarnCaption", Place::At({0.5f, 1}, {-240, -322}, {420, 50}), "COINS PER CAR", 34, colors::textDim);
    auto& coin = ui::AddImage(sheet, "EarnCoin", Place::At({0.5f, 1}, {-370, -408}, {70, 70}), ui::colors::coin, "coin");
    coin.raycastTarget = false;
    coin.rectTransform().pivot = {0.5f, 0.5f};
    // The coin is placed by its centre and this text by its top edge. From -374 down half of 70 is
    // -409, level with the coin at -408; move the two together.
    up.earnCoin_T = engine::Ref<engine::Text>(&ui::AddText(sheet, "Earn", Place::At({0.5f, 1}, {-200, -374}, {260, 70}), "0", 62,
                                                           colors::text, engine::TextAnchor::MiddleLeft));
    // The same colour the earnings text was made with, so setting it again brings back the first
    // look.
    up.defaultTextColor = colors::text;
    up.yellow = colors::accent;
    auto& levelUp = ui::AddImage(sheet, "LevelUpArrow", Place::At({0.5f, 1}, {-60, -378}, {60, 60}), {0.35f, 0.9f, 0.45f, 1}, "arrow");
    levelUp.raycastTarget = false;
    up.upgradeArrow = engine::Ref<engine::Animator>(levelUp.gameObject().AddComponent<engine::Animator>());

    ui::AddText(sheet, "WaitCaption", Place::At({0.5f, 1}, {240, -322}, {420, 50}), "SERVICE TIME", 34, colors::textDim);
    // Right-aligned, with its box ending at x 300, while the unit after it is left-aligned in a
    // box starting at 295. The number therefore grows to the left and the "s" stays next to it
    // however many digits there are.
    up.waitTime_T = engine::Ref<engine::Text>(&ui::AddText(sheet, "Wait", Place::At({0.5f, 1}, {200, -374}, {200, 70}), "0", 62,
                                                           colors::text, engine::TextAnchor::MiddleRight));
    ui::AddText(sheet, "WaitUnit", Place::At({0.5f, 1}, {340, -374}, {90, 70}), "s", 50, colors::textDim,
                engine::TextAnchor::MiddleLeft);

    engine::Ref<UpgradeStations> ref(up);
    // The label is empty, so AddButton makes no text; word and price are added as children below.
    // The listener holds a reference that is checked at each tap, so it does nothing if the
    // upgrade component is gone.
    ui::ButtonParts button = ui::AddButton(sheet, "UpgradeButton", Place::At({0.5f, 0}, {0, 44}, {640, 190}), "button_gray", "",
                                           0, [ref] {
                                               if (auto* u = ref.get()) u->UpgradeStationValue();
                                           });
    up.upgradeBtn = engine::Ref<engine::Button>(button.button);
    up.upgradeCoin_T = engine::Ref<engine::Text>(&PriceButton(button.image->gameObject(), "UPGRADE"));
    // Fills the whole button over the word and the price. It starts empty, so it shows nothing
    // until a text is set.
    up.maxT = engine::Ref<engine::Text>(&ui::AddText(button.image->gameObject(), "Max", Place::Stretch(), "", 76, colors::onButton));

    // The reward of a completed star, above the sheet.
    auto& bonus = ui::AddImage(canvas, "BonusPanel_" + std::to_string(station.stationIndex),
                               Place{{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, kSheetMargin + 790}, {820, 130}}, colors::accent,
                               "pill");
    // The panel's lower edge is at 24 + 790 = 814 and the sheet's upper edge at 24 + 760 = 784, so
    // they are 30 apart. A change to the sheet's height has to be carried over to the 790. It lets
    // taps through.
    bonus.raycastTarget = false;
    ui::AddText(bonus.gameObject(), "Text", Place::Stretch(), "STAR BONUS!  Earnings x2", 52, colors::onButton);
    // This panel hangs on the canvas and not on the sheet, so hiding the sheet leaves it as it is;
    // it has to be shown and hidden by itself.
    station.bonusPanel = engine::Ref<engine::GameObject>(bonus.gameObject());
}

// Counterpart of the upgrade sheet for a station not yet owned. The tap component must already be
// on the locked model, because the buy button calls it.
void BuyPanel(engine::GameObject& canvas, StationManager& station, TapOnLocked& locked, const json& content) {
    engine::GameObject& sheet = Sheet(canvas, "BuyPanel_" + std::to_string(station.stationIndex), 600);
    station.buyPanel = engine::Ref<engine::GameObject>(sheet);
    Header(sheet, content.value("name", std::string("Station")));
    ui::AddText(sheet, "ForSale", Place::At({0, 1}, {48, -120}, {900, 60}), "FOR SALE", 40, colors::accent,
                engine::TextAnchor::MiddleLeft);
    // A station without a description gets an empty text here, and the rest of the sheet keeps its
    // place.
    auto& about = ui::AddText(sheet, "About", Place::At({0.5f, 1}, {0, -230}, {940, 150}),
                              content.value("description", std::string()), 42, colors::textDim);
    (void)about;
    engine::Ref<TapOnLocked> ref(locked);
    ui::ButtonParts button = ui::AddButton(sheet, "BuyButton", Place::At({0.5f, 0}, {0, 44}, {640, 190}), "button_gray", "", 0,
                                           [ref] {
                                               if (auto* t = ref.get()) t->OnClickBuyStation();
                                           });
    // The group goes on the button's own object, above the word, coin and price made under it, so
    // it takes in the whole button and not just its picture.
    station.buyBtn = engine::Ref<engine::CanvasGroup>(button.image->gameObject().AddComponent<engine::CanvasGroup>());
    station.unlockAmtT = engine::Ref<engine::Text>(&PriceButton(button.image->gameObject(), "BUY"));
}

}  // namespace

// The station must already have its index, its upgrade component and both models, which are used
// here without a check. The working model is fitted out first, then the smoke, and last what only
// a station for sale has.
void BuildStationControls(engine::Scene& scene, engine::GameObject& panels, StationManager& station, const json& content,
                          const StationFootprint& footprint) {
    UpgradeStations& up = *station.upgradeStation;
    engine::GameObject& unlocked = station.unlockedGo->gameObject();
    engine::GameObject& locked = *station.lockedGo;
    // The full height is added to the centre, not half of it, so the markers clear the top of the
    // box by half its height plus 4. With a centre at y 0 and a height of 4 the top is at 2 and
    // the marker at 8.
    glm::vec3 above = footprint.centre + glm::vec3(0, footprint.size.y + 4.0f, 0);

    // Working model: a tap toggles the upgrade panel; the arrow says a level is affordable.
    TapTarget(unlocked, footprint);
    auto* arrow = unlocked.AddComponent<UpgradeArrow>();
    // Station and arrow component refer to each other; set both sides when either is replaced.
    arrow->parentStation = engine::Ref<StationManager>(station);
    arrow->arrowIcon = engine::Ref<engine::GameObject>(Marker(scene, unlocked, "UpgradeArrowIcon", above, "arrow",
                                                              {0.35f, 0.9f, 0.45f, 1}));
    station.upgradeArrow = engine::Ref<UpgradeArrow>(arrow);
    up.scaleStation = engine::Ref<engine::Animator>(unlocked.AddComponent<engine::Animator>());
    engine::ParticleSystem& sparkle = Burst(scene, unlocked, "UpgradeFX", footprint.centre + glm::vec3(0, 3, 0));
    sparkle.sprite = "star";
    sparkle.burstCount = 18;
    sparkle.startSize = 0.7f;
    sparkle.startColor = {1.0f, 0.85f, 0.25f, 1};
    up.upgradeFX = engine::Ref<engine::ParticleSystem>(sparkle);
    // Must come before the two lines that hide the panels, since it is what fills in both
    // references.
    UpgradePanel(panels, station, up, content);
    // Hidden from the start: a station not yet revealed never runs its first frame.
    engine::SetActive(station.upgradePanel, false);
    engine::SetActive(station.bonusPanel, false);

    // Locked model: a tap opens the buy panel; the arrow says the price is covered.
    engine::GameObject& smoke = Burst(scene, station.gameObject(), "Smoke", footprint.centre).gameObject();
    // The smoke hangs on the station itself and on neither model, so switching from the locked to
    // the working model does not cut it off.
    auto* puff = smoke.GetComponent<engine::ParticleSystem>();
    puff->burstCount = 40;
    puff->startSize = 1.6f;
    puff->endSize = 2.6f;
    puff->startSpeed = 4;
    puff->spreadAngle = 80;
    // A pull upwards, so the puffs rise while they grow from 1.6 to 2.6 and fade to fully clear.
    puff->gravity = {0, 1.5f, 0};
    puff->lifetime = 1.4f;
    puff->startColor = {0.95f, 0.95f, 0.95f, 0.9f};
    puff->endColor = {0.8f, 0.8f, 0.8f, 0};
    smoke.SetActive(false);
    station.smoke = engine::Ref<engine::GameObject>(smoke);
    // For this station the buy panel, its button and the price text stay unset, so code shared by
    // all stations has to allow for that. Anything each station needs must be built above this
    // line.
    if (station.stationIndex == 0) return;  // every game starts with it working: never for sale

    TapTarget(locked, footprint);
    auto* tap = locked.AddComponent<TapOnLocked>();
    tap->parentStation = engine::Ref<StationManager>(station);
    // In coins as a decimal number; an entry without a price costs 500.
    tap->unlockAmt = content.value("unlockPrice", 500.0);
    tap->arrow = engine::Ref<engine::GameObject>(Marker(scene, locked, "BuyArrow", above, "arrow_down", {0.3f, 0.85f, 0.4f, 1}));
    // Comes after the tap component exists, because the panel's button keeps a reference to it.
    BuyPanel(panels, station, *tap, content);
    engine::SetActive(station.buyPanel, false);
}

}  // namespace game
