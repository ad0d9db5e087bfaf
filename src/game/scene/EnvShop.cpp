// The environment items of the shop: decorations bought once with diamonds that then stand
// in the scene for good. content/envitems.json lists them: each card's name and price, the
// model the purchase adds, the placeholder it replaces and where the camera goes to show it.
#include <string>

#include "engine/Scene.h"
#include "engine/rendering/Mesh.h"
#include "engine/rendering/ParticleSystem.h"
#include "game/scene/Content.h"
#include "game/scene/ContentParts.h"
#include "game/scene/Props.h"
#include "game/scene/Scenes.h"
#include "game/scene/UiBuilder.h"
#include "game/ui/BuyingManager.h"
#include "platform/Services.h"

namespace game {

namespace {

using json = nlohmann::json;
using ui::Place;
namespace colors = ui::colors;

// The section header and the all-bought card reuse this width, so the whole column lines up; only
// their heights differ.
constexpr glm::vec2 kCardSize{860, 240};

// One set of parts (mesh, at, size, yaw, color, glow) under `parent`, once at each place the
// item stands (its "copies": a row of trees is one tree, placed four times).
void Model(engine::Scene& scene, const std::string& name, const json& parts, const json& copies, engine::Transform& parent) {
    // An empty list would build nothing, which is why BuildEnvShop passes one empty object for an
    // item without copies: its "at" and "yaw" then read as zero and the model stands once, at the
    // item's own origin.
    for (size_t c = 0; c < copies.size(); ++c) {
        engine::GameObject& copy = scene.CreateObject(name, &parent);
        copy.transform.SetLocalPosition(Vec3(copies[c], "at", glm::vec3(0.0f)));
        copy.transform.SetLocalEulerAngles({0, copies[c].value("yaw", 0.0f), 0});
        BuildParts(scene, parts, copy.transform, "envitems.json: " + name);
    }
}

// A burst over each place the item stands, shown once it is bought.
void Effects(engine::Scene& scene, BuyEnvItems& item, const json& e, const json& copies, engine::Transform& parent) {
    // Lifts the burst off the ground point: a copy at {2, 0, 3} with the default height bursts at
    // {2, 1.5, 3}, measured from the item's root.
    const float height = e.value("height", 1.5f);
    for (const json& c : copies) {
        engine::GameObject& go = scene.CreateObject("BuyFX", &parent);
        go.transform.SetLocalPosition(Vec3(c, "at", glm::vec3(0.0f)) + glm::vec3(0, height, 0));
        auto* burst = go.AddComponent<engine::ParticleSystem>();
        burst->burstCount = e.value("count", 28);
        burst->sprite = e.value("sprite", std::string("star"));
        burst->startColor = Color(e, "color", {1.0f, 0.85f, 0.25f, 1.0f});
        burst->startSize = 0.45f;
        burst->spreadAngle = 70;
        burst->startSpeed = 6;
        burst->gravity = {0, -6, 0};
        burst->lifetime = 1.1f;
        // Each copy has its own hidden burst, so an item standing in four places puts four entries
        // in fx.
        go.SetActive(false);
        item.fx.emplace_back(&go);
    }
}

// Makes the card and the BuyEnvItems component on it, and fills in what belongs to the card:
// price, camera target, button and price label. The scene side (buyItem, disableItem, fx) is
// filled in by BuildEnvShop afterwards, so the returned item is not complete yet. The index goes
// only into the object's name.
BuyEnvItems& Card(engine::GameObject& cards, const json& e, int index) {
    auto& bg = ui::AddImage(cards, "EnvItem_" + std::to_string(index), Place::At({0.5f, 1}, {0, 0}, kCardSize), colors::panelInset);
    bg.cornerRadius = 30;
    // The cards lie in a scroll view; with raycasts off, a drag that starts on the background
    // reaches the view's own image instead of stopping here. The pictures on the card do the same.
    bg.raycastTarget = false;
    engine::GameObject& card = bg.gameObject();
    auto* item = card.AddComponent<BuyEnvItems>();
    item->diamondAmt = e.value("price", 5.0);
    item->moveCamPosTo = Vec3(e, "moveCamPosTo", {7, 36, -24});

    auto& tile = ui::AddImage(card, "Icon", Place::At({0, 0.5f}, {110, 0}, {170, 170}), Color(e, "iconColor", colors::accent));
    tile.rectTransform().pivot = {0.5f, 0.5f};
    tile.cornerRadius = 36;
    tile.raycastTarget = false;
    auto& picture = ui::AddImage(tile.gameObject(), "Picture", Place::At({0.5f, 0.5f}, {0, 0}, {110, 110}),
                                 Color(e, "iconTint", {1, 1, 1, 1}), e.value("icon", std::string("star")));
    picture.raycastTarget = false;
    ui::AddText(card, "Name", Place::At({0, 1}, {225, -30}, {370, 70}), e.value("name", std::string()), 48, colors::text,
                engine::TextAnchor::MiddleLeft);
    ui::AddText(card, "About", Place::At({0, 1}, {225, -104}, {370, 110}), e.value("about", std::string()), 36, colors::textDim,
                engine::TextAnchor::UpperLeft);

    // The click handler keeps a Ref and tests it on each click, so a null one makes the click do
    // nothing.
    engine::Ref<BuyEnvItems> ref(item);
    ui::ButtonParts buy = ui::AddButton(card, "BuyItemButton", Place::At({1, 0.5f}, {-140, 0}, {250, 150}), "button_green", "", 0,
                                        [ref] {
                                            if (BuyEnvItems* b = ref.get()) b->OnClickBuyItem();
                                        });
    buy.image->rectTransform().pivot = {0.5f, 0.5f};
    item->diamondBtn = engine::Ref<engine::Button>(buy.button);
    auto& gem = ui::AddImage(buy.image->gameObject(), "Diamond", Place::At({0, 0.5f}, {22, 0}, {66, 66}), colors::diamond, "diamond");
    gem.raycastTarget = false;
    // The label starts as "0" whatever the price is; the component holds both diamondAmt and this
    // Ref. The button's own caption is empty because the gem and this text take its place.
    item->diamond_T = engine::Ref<engine::Text>(&ui::AddText(buy.image->gameObject(), "Price", Place::At({1, 0.5f}, {-22, 0}, {140, 80}),
                                                             "0", 56, colors::onButton, engine::TextAnchor::MiddleRight));
    return *item;
}

// Returned still active: the caller hides it and hands it to the manager.
engine::GameObject& AllBoughtCard(engine::GameObject& cards, const json& texts) {
    auto& bg = ui::AddImage(cards, "AllBought", Place::At({0.5f, 1}, {0, 0}, {kCardSize.x, 160}), colors::panelInset);
    bg.cornerRadius = 30;
    bg.raycastTarget = false;
    auto& check = ui::AddImage(bg.gameObject(), "Check", Place::At({0, 0.5f}, {90, 0}, {100, 100}), glm::vec4(1), "check");
    check.rectTransform().pivot = {0.5f, 0.5f};
    check.raycastTarget = false;
    ui::AddText(bg.gameObject(), "Text", Place::At({0, 0.5f}, {170, 0}, {650, 120}),
                texts.value("allBought", std::string("Everything here is bought!")), 46, colors::accent,
                engine::TextAnchor::MiddleLeft);
    return bg.gameObject();
}

}  // namespace

// Gives each entry two halves: a card in the shop column and a group of objects in the scene. Both
// are tied together through the BuyEnvItems component on the card, which receives Refs to the
// model to show, the placeholder to hide and the bursts.
void BuildEnvShop(engine::Scene& scene, engine::GameObject& cards) {
    const json c = LoadContent("envitems");
    const json texts = c.value("texts", json::object());
    const json items = c.value("items", json::array());
    // Made before the early return, so the scene has a BuyingManager even when the file lists
    // nothing; its item list is then empty and boughtAllGo stays unset.
    auto* manager = scene.CreateObject("BuyingManager").AddComponent<BuyingManager>();
    if (!items.is_array() || items.empty()) return;

    ui::AddText(cards, "DecorationsHeader", Place::At({0.5f, 1}, {0, 0}, {kCardSize.x, 80}),
                texts.value("header", std::string("DECORATIONS")), 44, colors::accent, engine::TextAnchor::MiddleLeft);

    engine::GameObject& world = scene.CreateObject("EnvItems");
    // Stands in for a missing or empty "copies" list, see Model.
    const json single = json::array({json::object()});
    for (size_t i = 0; i < items.size(); ++i) {
        const json& e = items[i];
        const std::string name = e.value("name", std::string("Item"));
        BuyEnvItems& item = Card(cards, e, static_cast<int>(i));
        // Entries are added in file order, so an item's index here equals its place in
        // envitems.json.
        manager->buyableItems.emplace_back(&item);

        // The root carries the item's own position and turn, and the copies are placed relative to
        // it: with the root at {10, 0, 0} and no yaw, a copy at {2, 0, 0} stands at x = 12 under
        // EnvItems.
        engine::GameObject& root = scene.CreateObject("EnvItem_" + std::to_string(i), &world.transform);
        root.transform.SetLocalPosition(Vec3(e, "at", glm::vec3(0.0f)));
        root.transform.SetLocalEulerAngles({0, e.value("yaw", 0.0f), 0});
        const json copies = e.contains("copies") && e["copies"].is_array() && !e["copies"].empty() ? e["copies"] : single;

        engine::GameObject& bought = scene.CreateObject(name, &root.transform);
        Model(scene, name, e.value("parts", json::array()), copies, bought.transform);
        bought.SetActive(false);  // until bought
        item.buyItem = engine::Ref<engine::GameObject>(bought);
        // Optional: without a placeholder disableItem stays unset. When there is one it is built
        // from the same copies as the bought model, so the two occupy the same places, and it
        // starts visible.
        if (e.contains("placeholder") && e["placeholder"].is_array() && !e["placeholder"].empty()) {
            engine::GameObject& placeholder = scene.CreateObject("Placeholder", &root.transform);
            Model(scene, name + " placeholder", e["placeholder"], copies, placeholder.transform);
            item.disableItem = engine::Ref<engine::GameObject>(placeholder);
        }
        // The bursts hang under the root, beside the bought model and not inside it, so their
        // visibility does not depend on the model's active flag.
        Effects(scene, item, e.value("fx", json::object()), copies, root.transform);
    }
    // Created after the loop, so it is the last child in the column, below the item cards.
    engine::GameObject& done = AllBoughtCard(cards, texts);
    done.SetActive(false);
    manager->boughtAllGo = engine::Ref<engine::GameObject>(done);
}

}  // namespace game
