// The two task cards along the bottom of the screen, and the catalogue they work through.
#include <string>

#include "engine/Animator.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "game/events/EventsManager.h"
#include "game/scene/Content.h"
#include "game/scene/Scenes.h"
#include "game/scene/UiBuilder.h"
#include "platform/Services.h"

namespace game {

namespace {

using json = nlohmann::json;
using ui::Place;
namespace colors = ui::colors;

constexpr glm::vec4 kFillColor{0.3f, 0.8f, 0.36f, 1.0f};

// Tells three cases apart: a key that is missing or not a string gives the fallback, a known name
// gives its type, and an unknown name gives -1. A misspelt word is thus not mistaken for one left
// out, and the checks in Catalogue can turn the entry down.
EventType_ KindOr(const json& j, const char* key, EventType_ fallback) {
    if (!j.contains(key) || !j[key].is_string()) return fallback;
    return EventTypeFromName(j[key].get<std::string>()).value_or(static_cast<EventType_>(-1));
}

// An entry no card could run is left out, with a line naming it, so the rest still play.
std::vector<EventInfo> Catalogue(const json& list) {
    std::vector<EventInfo> out;
    // Anything but a list gives an empty catalogue instead of an error.
    if (!list.is_array()) return out;
    for (size_t i = 0; i < list.size(); ++i) {
        const json& t = list[i];
        EventInfo e;
        e.eventTask = t.value("text", std::string());
        e.minNumber = t.value("start", 0.0f);
        e.maxNumber = t.value("goal", 0.0f);
        e.eventType = KindOr(t, "kind", EventType_::NONE);
        e.secondaryType = KindOr(t, "qualifier", EventType_::NONE);
        // The qualifier is checked apart from the kind and the goal, by looking up its name. One
        // left out is NONE; a misspelt one reached this point as -1.
        if (!EventsManager::Runnable(e) || !EventTypeName(e.secondaryType)) {
            // The number in the message is the position in the content file, counted from 0, not
            // the place in the finished catalogue.
            platform::WriteLog("tasks.json: task " + std::to_string(i) + " (\"" + *e.eventTask +
                               "\") has a kind, qualifier or goal no card can run; left out");
            continue;
        }
        // Later entries move up over one left out: if entry 1 is dropped, entry 2 of the file
        // becomes number 1 in the catalogue.
        out.push_back(std::move(e));
    }
    return out;
}

// Builds one card and stores each piece that changes during play in its EventDetails. Index 0 goes
// to the left corner and any other to the right. `c` holds the measures shared by both cards,
// `texts` the wording.
EventDetails& Card(engine::GameObject& canvas, int i, const json& c, const json& texts) {
    const glm::vec2 size = Vec2(c, "size", {500, 300});
    const float margin = c.value("margin", 30.0f);
    const float bottom = c.value("bottom", 36.0f);
    const bool left = i == 0;
    // Serves as both anchors and as pivot, so the margin is measured from the card's own corner.
    // With the default values the left card covers x 30 to 530, and the right one mirrors it from
    // the other edge.
    const glm::vec2 anchor{left ? 0.0f : 1.0f, 0.0f};
    auto& bg = ui::AddImage(canvas, "TaskCard" + std::to_string(i + 1),
                            Place{anchor, anchor, anchor, {left ? margin : -margin, bottom}, size}, colors::panel);
    bg.cornerRadius = 36;
    engine::GameObject& card = bg.gameObject();
    auto* details = card.AddComponent<EventDetails>();
    details->taskBGAnim = engine::Ref<engine::Animator>(card.AddComponent<engine::Animator>());

    auto& icon = ui::AddImage(card, "KindIcon", Place::At({0, 1}, {22, -22}, {104, 104}), glm::vec4(1.0f), "icon_car");
    icon.raycastTarget = false;
    details->kindIcon = engine::Ref<engine::Image>(icon);
    // Stretched along the card's top: it starts at 140, just past the icon that ends at 22 + 104 =
    // 126. On a card 500 wide it is 500 - 160 = 340 wide and stops 20 short of the right edge.
    details->event_T = engine::Ref<engine::Text>(ui::AddText(
        card, "TaskText", Place{{0, 1}, {1, 1}, {0, 1}, {140, -14}, {-160, 150}}, "", 38, colors::text, engine::TextAnchor::MiddleLeft));

    // Leaves 24 on each side, for the bar and for the claim button alike.
    const float inner = size.x - 48;
    // The corner radius is half of the height of 76, which makes the ends fully round.
    const ui::BarParts bar = ui::AddBar(card, "Progress", Place::At({0.5f, 0}, {0, 30}, {inner, 76}), colors::panelInset, kFillColor, 38);
    details->filler = engine::Ref<engine::Image>(bar.fill);
    // Added to the track after its fill, so the figures lie over the filled part. The dark outline
    // keeps white text readable on the green as well as on the empty track.
    auto& progress = ui::AddText(bar.track->gameObject(), "ProgressText", Place::Stretch(), "", 40, colors::text);
    progress.outlineColor = {0, 0, 0, 0.9f};
    details->fillerValueT = engine::Ref<engine::Text>(progress);

    // Over the bar once the task is done: the way to the reward.
    engine::Ref<EventDetails> ref(details);
    // Reaches from 18 to 134 above the card's lower edge and so hides the bar, which lies between
    // 30 and 106. The component is looked up at each tap, and a tap does nothing if it is gone.
    ui::ButtonParts claim = ui::AddButton(card, "ClaimButton", Place::At({0.5f, 0}, {0, 18}, {inner, 116}), "button_green", "", 0,
                                          [ref] {
                                              if (EventDetails* d = ref.get()) d->OnClickClaim();
                                          });
    engine::GameObject& go = claim.image->gameObject();
    // The word takes the left 55 percent of the button, while the amount is right-aligned and ends
    // 104 from the right edge, 10 short of the picture.
    ui::AddText(go, "Label", Place{{0, 0}, {0.55f, 1}, {0, 0.5f}, {28, 0}, {0, 0}}, texts.value("claim", std::string("CLAIM")), 48,
                colors::onButton, engine::TextAnchor::MiddleLeft);
    // Coin and diamond are put in exactly the same spot, so one of the two has to be switched off.
    // The component gets both objects to choose by the kind of reward.
    auto& coin = ui::AddImage(go, "CoinIcon", Place::At({1, 0.5f}, {-24, 0}, {70, 70}), ui::colors::coin, "coin");
    coin.raycastTarget = false;
    auto& gem = ui::AddImage(go, "DiamondIcon", Place::At({1, 0.5f}, {-24, 0}, {70, 70}), ui::colors::diamond, "diamond");
    gem.raycastTarget = false;
    details->coinIcon = engine::Ref<engine::GameObject>(coin.gameObject());
    details->diamondIcon = engine::Ref<engine::GameObject>(gem.gameObject());
    details->rewardAmtT = engine::Ref<engine::Text>(ui::AddText(go, "RewardAmount", Place{{0.45f, 0}, {1, 1}, {1, 0.5f}, {-104, 0}, {0, 0}},
                                                                "", 48, colors::onButton, engine::TextAnchor::MiddleRight));
    details->claimGo = engine::Ref<engine::GameObject>(go);
    // Hidden at first so that the progress bar underneath can be seen.
    go.SetActive(false);
    return *details;
}

}  // namespace

// The catalogue is filled before the cards are attached. Missing content falls back to empty lists
// and objects: without tasks the two cards are still built, with nothing to work through.
void BuildTaskCards(engine::Scene& scene) {
    json c = LoadContent("tasks");
    json texts = c.value("texts", json::object());
    auto* events = scene.CreateObject("EventsManager").AddComponent<EventsManager>();
    events->events = Catalogue(c.value("tasks", json::array()));

    // Under the station panels (8) and the HUD's, so an open panel covers the cards.
    engine::GameObject& canvas = engine::CreateCanvas(scene, "TaskCards", 7);
    const json card = c.value("card", json::object());
    // Attached in order, so the first entry is the left card and the second the right one.
    for (int i = 0; i < 2; ++i) events->eventDetails.emplace_back(&Card(canvas, i, card, texts));
}

}  // namespace game
