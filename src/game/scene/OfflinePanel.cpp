// The panel that greets a returning player with what the station earned while away.
#include <string>

#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"
#include "game/offline/OfflineEarningsCalculations.h"
#include "game/scene/Content.h"
#include "game/scene/Scenes.h"
#include "game/scene/UiBuilder.h"

namespace game {

namespace {
using json = nlohmann::json;
using ui::Place;
namespace colors = ui::colors;
}  // namespace

void BuildOfflinePanel(engine::Scene& scene) {
    json c = LoadContent("offline");
    json texts = c.value("texts", json::object());
    auto* offline = scene.CreateObject("OfflineEarningsCalculations").AddComponent<OfflineEarningsCalculations>();
    offline->rewardTime = c.value("rewardTime", offline->rewardTime);

    // A modal over the dimmed HUD and station, under the HUD's own panels; the scrim keeps
    // taps off both meanwhile. It has no close button: collecting is the way out.
    engine::GameObject& canvas = engine::CreateCanvas(scene, "OfflineCanvas", 15);
    engine::GameObject& scrim = ui::AddImage(canvas, "OfflineEarningsPanel", Place::Stretch(), colors::scrim).gameObject();
    offline->offlineEarningGo = engine::Ref<engine::GameObject>(scrim);
    const glm::vec2 size{920, 1060};
    auto& box = ui::AddImage(scrim, "Box", Place::At({0.5f, 0.5f}, {0, 0}, size), colors::panel);
    box.cornerRadius = 44;
    engine::GameObject& b = box.gameObject();

    ui::AddText(b, "Title", Place::At({0.5f, 1}, {0, -50}, {size.x - 80, 100}),
                texts.value("title", std::string("WELCOME BACK!")), 76, colors::accent);
    ui::AddText(b, "About", Place::At({0.5f, 1}, {0, -170}, {size.x - 120, 130}),
                texts.value("about", std::string("Your station kept earning while you were away.")), 44, colors::textDim);

    // Time away against the cap: a bar and its figure.
    ui::AddText(b, "TimeCaption", Place::At({0.5f, 1}, {0, -330}, {size.x - 120, 56}),
                texts.value("timeCaption", std::string("TIME AWAY")), 40, colors::textDim);
    offline->filler = engine::Ref<engine::Image>(
        ui::AddBar(b, "TimeBar", Place::At({0.5f, 1}, {0, -400}, {size.x - 140, 64}), colors::panelInset, {0.3f, 0.8f, 0.36f, 1.0f}, 32)
            .fill);
    auto& time = ui::AddText(b, "OfflineTime", Place::At({0.5f, 1}, {0, -480}, {size.x - 140, 70}), "", 54, colors::text);
    offline->offlineTimeT = engine::Ref<engine::Text>(time);

    // The amount, with a coin beside it.
    auto& row = ui::AddImage(b, "Earned", Place::At({0.5f, 1}, {0, -590}, {size.x - 140, 170}), colors::panelInset);
    row.cornerRadius = 40;
    row.raycastTarget = false;
    auto& coin = ui::AddImage(row.gameObject(), "Coin", Place::At({0, 0.5f}, {150, 0}, {120, 120}), ui::colors::coin,
                              "coin");
    coin.rectTransform().pivot = {0.5f, 0.5f};
    coin.raycastTarget = false;
    auto& amount = ui::AddText(row.gameObject(), "CoinsEarned", Place{{0, 0}, {1, 1}, {0.5f, 0.5f}, {60, 0}, {-260, 0}}, "0", 96,
                               colors::accent);
    offline->coinsEarnedT = engine::Ref<engine::Text>(amount);

    engine::Ref<OfflineEarningsCalculations> ref(offline);
    ui::ButtonParts collect = ui::AddButton(b, "CollectButton", Place::At({0.5f, 0}, {0, 70}, {600, 180}), "button_green",
                                            texts.value("collect", std::string("COLLECT")), 64, [ref] {
                                                if (auto* o = ref.get()) o->OnClickCollectOfflineEarning();
                                            });
    offline->collectBtn = engine::Ref<engine::Button>(collect.button);
    collect.image->gameObject().SetActive(false);  // shown a moment after the panel
    scrim.SetActive(false);
}

}  // namespace game
