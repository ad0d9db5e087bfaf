// The vanity cards of the shop: each dresses a station or a feature of the site in a row
// of looks bought step by step. The looks are built here beside what they replace.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/rendering/MeshRenderer.h"
#include "engine/rendering/ParticleSystem.h"
#include "game/scene/Content.h"
#include "game/scene/ContentParts.h"
#include "game/scene/Palette.h"
#include "game/scene/Props.h"
#include "game/scene/Scenes.h"
#include "game/scene/UiBuilder.h"
#include "game/stations/GasStationManager.h"
#include "game/stations/StationManager.h"
#include "game/ui/InGameGUI.h"
#include "game/ui/UpgradeVanityGO.h"
#include "platform/Services.h"

namespace game {

namespace {

using json = nlohmann::json;
using ui::Place;
namespace colors = ui::colors;

// A look made of parts from content, under its own object.
engine::GameObject& PartsLook(engine::Scene& scene, const std::string& name, const json& parts) {
    // Made without a parent; the caller moves it under its holder afterwards. The name is also
    // passed on to label messages about the parts.
    engine::GameObject& look = scene.CreateObject(name);
    BuildParts(scene, parts, look.transform, "vanity.json: " + name);
    return look;
}

// A copy of a piece of the scene with its colours swapped: `from` becomes `to`.
void Recoloured(engine::Scene& scene, const engine::GameObject& piece, engine::Transform& parent,
                const std::vector<std::pair<glm::vec4, glm::vec4>>& swaps) {
    // Copies just the piece's own mesh, not its children. A piece without a mesh is skipped, so a
    // look can have fewer pieces than the default.
    const auto* mesh = piece.GetComponent<engine::MeshRenderer>();
    if (!mesh) return;
    engine::GameObject& copy = scene.CreateObject(piece.name, &parent);
    copy.transform.SetLocalPosition(piece.transform.localPosition());
    copy.transform.SetLocalRotation(piece.transform.localRotation());
    copy.transform.SetLocalScale(piece.transform.localScale());
    // A copy of the list, so the recolouring below leaves the original piece as it was.
    std::vector<engine::Material> materials = mesh->materials;
    for (engine::Material& m : materials) {
        // The first pair that fits wins and ends the search, so a colour just swapped is not
        // swapped again. Colours are compared exactly, which works when `from` was read from the
        // pieces themselves or from the same constant they use.
        for (const auto& [from, to] : swaps) {
            // A see-through piece in a look's colour keeps its own transparency.
            if (glm::vec3(m.color) == glm::vec3(from)) {
                // Glass with an alpha of 0.4 keeps 0.4 and changes just its tint; a solid material
                // takes the alpha of the new colour.
                m.color = glm::vec4(glm::vec3(to), m.color.w < 1.0f ? m.color.w : to.w);
                break;
            }
        }
    }
    copy.AddComponent<engine::MeshRenderer>(mesh->mesh, std::move(materials));
}

// The pieces of a station model that carry its colours, moved into one default look.
engine::GameObject& DefaultStationLook(engine::Scene& scene, engine::Transform& model) {
    // Pieces are found by these exact names among the model's direct children. Whatever is not
    // listed stays on the model and is seen with each look, so a renamed piece would drop out of
    // the styling.
    static const std::vector<std::string> styled = {"Canopy", "Pump", "WashWall", "WashSign", "Garage", "GarageRoof", "WashRoof"};
    engine::GameObject& set = scene.CreateObject("DefaultLook", &model);
    std::vector<engine::Transform*> pieces;
    for (engine::Transform* child : model.children()) {
        // Collected first and moved afterwards, because moving a piece changes the list of
        // children being walked through.
        if (std::find(styled.begin(), styled.end(), child->gameObject().name) != styled.end()) pieces.push_back(child);
    }
    // Keeps each piece's local placement. The new parent sits at the model's own origin, so
    // nothing shifts.
    for (engine::Transform* p : pieces) p->SetParent(&set.transform, false);
    return set;
}

// A burst in gold stars for a change of look, placed in the parent's frame. It is fully set up
// before it is switched off, and stays off until something turns it on.
engine::GameObject& Smoke(engine::Scene& scene, engine::Transform* parent, glm::vec3 at) {
    engine::GameObject& go = scene.CreateObject("LookSmoke", parent);
    go.transform.SetLocalPosition(at);
    auto* puff = go.AddComponent<engine::ParticleSystem>();
    puff->sprite = "star";
    puff->burstCount = 24;
    puff->startSize = 0.8f;
    puff->startColor = {1.0f, 0.9f, 0.5f, 1};
    go.SetActive(false);
    return go;
}

// Wording shared by the cards. The values here stand when the content names none; the message for
// a locked station gets its default in BuildVanityCards.
struct CardTexts {
    std::string upgrade = "upgrade", max = "MAX", locked = "LOCKED", lockedMessage;
};

// The card in the shop list, wired to its component.
UpgradeVanityGO& Card(engine::GameObject& list, const std::string& title, const CardTexts& texts) {
    // Spans the width of the list less 20 on each side and is 300 high. The card comes out in its
    // buyable state: the buy button is shown, and the "max" text and the lock button are hidden.
    auto& bg = ui::AddImage(list, "VanityCard_" + title, Place{{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {-40, 300}}, colors::panelInset);
    bg.cornerRadius = 36;
    engine::GameObject& card = bg.gameObject();
    auto* v = card.AddComponent<UpgradeVanityGO>();

    auto& swatch = ui::AddImage(card, "Look", Place::At({0, 0.5f}, {30, 0}, {200, 200}), glm::vec4(1.0f), "circle");
    swatch.rectTransform().pivot = {0, 0.5f};
    swatch.raycastTarget = false;
    v->currIcon = engine::Ref<engine::Image>(swatch);
    ui::AddText(card, "Title", Place::At({0, 1}, {260, -24}, {340, 64}), title, 48, colors::text, engine::TextAnchor::MiddleLeft)
        .rectTransform()
        .pivot = {0, 1};
    auto& next = ui::AddText(card, "Next", Place::At({0, 1}, {260, -92}, {340, 52}), "", 40, colors::textDim, engine::TextAnchor::MiddleLeft);
    next.rectTransform().pivot = {0, 1};
    v->iconText = engine::Ref<engine::Text>(next);
    auto& income = ui::AddText(card, "Income", Place::At({0, 1}, {260, -150}, {340, 52}), "", 42, colors::accent,
                               engine::TextAnchor::MiddleLeft);
    income.rectTransform().pivot = {0, 1};
    v->income_T = engine::Ref<engine::Text>(income);

    // Steps of the series: a bar with its count.
    const ui::BarParts steps = ui::AddBar(card, "Steps", Place::At({0, 0}, {260, 40}, {300, 44}), colors::panel, colors::accent, 22);
    v->filler = engine::Ref<engine::Image>(steps.fill);
    // Level with the bar: the bar runs from 40 to 84 in height and the pill from 34 to 90, both
    // centred on 62. The pill starts at 570, 10 after the bar's end.
    auto& count = ui::AddImage(card, "Count", Place::At({0, 0}, {570, 34}, {120, 56}), colors::panel, "pill");
    count.rectTransform().pivot = {0, 0};
    count.raycastTarget = false;
    v->upgdCountGo = engine::Ref<engine::GameObject>(count.gameObject());
    v->upgdCount_T = engine::Ref<engine::Text>(ui::AddText(count.gameObject(), "Text", Place::Stretch(), "0/10", 36, colors::text));

    // The buy button: what it does over the price.
    engine::Ref<UpgradeVanityGO> ref(v);
    ui::ButtonParts buy = ui::AddButton(card, "VanityButton", Place::At({1, 0.5f}, {-24, 0}, {250, 190}), "button_white", "", 0, [ref] {
        if (auto* c = ref.get()) c->OnClickUpgradeBtn();
    });
    buy.image->rectTransform().pivot = {1, 0.5f};
    engine::GameObject& b = buy.image->gameObject();
    // The button is split in two: the word takes the upper half, the price the lower.
    v->upgrade_T = engine::Ref<engine::Text>(
        ui::AddText(b, "What", Place{{0, 0.5f}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, texts.upgrade, 42, colors::onButton));
    // Anchored at a quarter of the height, the middle of the lower half. The price beside it is
    // moved 30 to the right and made 80 narrower to leave room for this picture.
    auto& currency = ui::AddImage(b, "Currency", Place::At({0, 0.25f}, {26, 0}, {56, 56}), glm::vec4(1.0f), "coin");
    currency.rectTransform().pivot = {0, 0.5f};
    currency.raycastTarget = false;
    v->currencyIcon = engine::Ref<engine::Image>(currency);
    v->coint_T = engine::Ref<engine::Text>(
        ui::AddText(b, "Price", Place{{0, 0}, {1, 0.5f}, {0.5f, 0.5f}, {30, 0}, {-80, 0}}, "", 44, colors::onButton));
    v->coinBtn = engine::Ref<engine::Button>(buy.button);

    // Shares its place with the buy button and the lock button, so just one of the three should be
    // active at a time.
    auto& maxed = ui::AddText(card, "Max", Place::At({1, 0.5f}, {-24, 0}, {250, 120}), texts.max, 64, colors::accent);
    maxed.rectTransform().pivot = {1, 0.5f};
    maxed.gameObject().SetActive(false);
    v->max_T = engine::Ref<engine::GameObject>(maxed.gameObject());

    // Sits exactly over the buy button. Its tap is passed to the component as well, which holds
    // the message to show.
    ui::ButtonParts lock = ui::AddButton(card, "LockButton", Place::At({1, 0.5f}, {-24, 0}, {250, 190}), "button_gray", texts.locked, 44,
                                         [ref] {
                                             if (auto* c = ref.get()) c->OnClickLockStation();
                                         });
    lock.image->rectTransform().pivot = {1, 0.5f};
    lock.image->gameObject().SetActive(false);
    v->lockBtn = engine::Ref<engine::Button>(lock.button);
    v->unlockStationString = texts.lockedMessage;
    return *v;
}

// The component's present values serve as fallbacks, so a key missing from the content leaves its
// default price or income untouched.
void Prices(UpgradeVanityGO& v, const json& c) {
    v.coinAmt = c.value("coinPrice", v.coinAmt);
    v.coinMultiplier = c.value("coinMultiplier", v.coinMultiplier);
    v.diamondAmt = c.value("diamondPrice", v.diamondAmt);
    v.diamondMultipler = c.value("diamondStep", v.diamondMultipler);
    v.incomeValue = c.value("incomeValue", v.incomeValue);
}

// Makes the card of one station, moves the model's styled pieces into a default look, then builds
// a recoloured copy of that look for each one on sale. The station must already have its working
// model.
void StationCard(engine::Scene& scene, engine::GameObject& list, const json& c, const CardTexts& texts,
                 GasStationManager& registry, InGameGUI& hud) {
    // An entry that names no station means station 0. A number past the end of the list, or an
    // empty place in it, gives no card at all.
    const size_t index = c.value("station", size_t{0});
    if (index >= registry.stations.size() || !registry.stations[index]) return;
    StationManager& st = *registry.stations[index];
    UpgradeVanityGO& v = Card(list, c.value("title", std::string("Station")), texts);
    v.isStation = true;
    v.upgradeType = UpgradeType::NONE;
    // For a station card this is the station's number; for a site card it is the place among the
    // site cards.
    v.updPanelIndex = static_cast<int>(index);
    v.stationManager = engine::Ref<StationManager>(st);
    v.icon = st.stationIcon;
    v.itemsCamView = st.stationCamView;
    Prices(v, c);

    engine::Transform& model = st.unlockedGo->transform();
    // Has to come before the looks are built: they are copied from the pieces gathered here, and
    // the station's colour is read from them.
    engine::GameObject& defaults = DefaultStationLook(scene, model);
    v.defualtSet = engine::Ref<engine::GameObject>(defaults);
    // The station's colour is that of its first styled piece.
    glm::vec4 stationColor(1.0f);
    // Pieces without a mesh or without materials are passed over. If none has a colour, white is
    // kept, and the main colour then replaces white.
    for (engine::Transform* p : defaults.transform.children()) {
        if (const auto* m = p->gameObject().GetComponent<engine::MeshRenderer>(); m && !m->materials.empty()) {
            stationColor = m->materials[0].color;
            break;
        }
    }
    int k = 0;
    for (const json& look : c.value("looks", json::array())) {
        // A look without a main colour keeps the station's, and one without a trim leaves white
        // parts white.
        const glm::vec4 main = Color(look, "main", stationColor), trim = Color(look, "trim", palette::white);
        engine::GameObject& set = scene.CreateObject("Look_" + std::to_string(++k), &model);
        for (engine::Transform* p : defaults.transform.children()) {
            // With a red station and a look in blue and yellow, red parts turn blue and white
            // parts yellow; other colours stay. The main pair comes first, so it wins where the
            // station itself is white.
            Recoloured(scene, p->gameObject(), set.transform, {{stationColor, main}, {palette::white, trim}});
        }
        // Each look starts hidden, so that the default is what is seen at first.
        set.SetActive(false);
        v.upgradeItmes.emplace_back(set);
        // The look, its icon, its colour and its name go into four lists that are read side by
        // side. Add to all of them for each look, or later entries no longer match.
        v.iconsList.push_back(st.stationIcon);
        v.iconColors.push_back(main);
        v.iconTextsList.push_back(look.value("name", std::string("Look")));
    }
    v.smokeFX = engine::Ref<engine::GameObject>(Smoke(scene, &model, {3, 5, 0}));
    // The card is entered with the HUD once it is complete.
    hud.stationVanities.emplace_back(&v);
}

// Makes the card for a feature of the site. A sidewalk recolours the pavement already in the
// scene; the other types build their default and their looks from parts listed in the content.
void SiteCard(engine::Scene& scene, engine::GameObject& list, const json& c, int position, const CardTexts& texts,
              GasStationManager* registry, InGameGUI& hud) {
    const std::string type = c.value("type", std::string());
    UpgradeVanityGO& v = Card(list, c.value("title", std::string("Site")), texts);
    v.isStation = false;
    v.updPanelIndex = position;
    // Any other type, a missing one too, counts as GAS_STATION.
    v.upgradeType = type == "GAS_SIGN" ? UpgradeType::GAS_SIGN : type == "SIDEWALK" ? UpgradeType::SIDEWALK : UpgradeType::GAS_STATION;
    v.itemsCamView = Vec3(c, "camView", {5, 36, -24});
    v.icon = "icon_shop";
    Prices(v, c);
    // Stays at the scene's origin, so the positions of parts and burst under it are scene
    // positions. For the sidewalk it holds just the burst.
    engine::GameObject& holder = scene.CreateObject(std::string("Site_") + type);

    if (v.upgradeType == UpgradeType::SIDEWALK) {
        // The pavement along the road is the default; each look recolours it, some with an edge.
        engine::GameObject* pavement = nullptr;
        // Takes the first object of that name that has a mesh; any others keep their colour.
        for (const auto& go : scene.objects()) {
            if (go->name == "Pavement" && go->GetComponent<engine::MeshRenderer>()) {
                pavement = go.get();
                break;
            }
        }
        if (!pavement) {
            // A site without its pavement has nothing for this card to dress.
            platform::WriteLog("vanity.json: no pavement in the scene for the sidewalk card; the card is left out");
            // Hidden and left before it is entered with the HUD, so the HUD does not deal with a
            // card that has no looks.
            v.gameObject().SetActive(false);
            return;
        }
        // The default is the pavement itself and not a copy, so hiding the default set hides the
        // real pavement while a look takes its place.
        v.defualtSet = engine::Ref<engine::GameObject>(*pavement);
        const glm::vec4 from = pavement->GetComponent<engine::MeshRenderer>()->materials[0].color;
        int k = 0;
        for (const json& look : c.value("looks", json::array())) {
            // Put beside the pavement under the same parent, so the local placement copied from it
            // gives the same spot.
            engine::GameObject& set = scene.CreateObject("Sidewalk_" + std::to_string(++k), pavement->transform.parent());
            Recoloured(scene, *pavement, set.transform, {{from, Color(look, "color", from)}});
            if (look.contains("edge")) {
                const glm::vec3 at = pavement->transform.localPosition(), size = pavement->transform.localScale();
                const glm::vec4 edge = Color(look, "edge", glm::vec4(1.0f));
                // A strip 0.2 wide, flush with the side of larger x: for a pavement 4 wide centred
                // on 0 it covers 1.8 to 2.0. It is 0.04 taller and raised by 0.02, so the
                // undersides match and its top stands 0.04 proud, which keeps the two surfaces
                // from flickering into each other.
                props::Prop(scene, "Edge", engine::MeshKind::Box, {at.x + size.x * 0.5f - 0.1f, at.y + 0.02f, at.z}, {0.2f, size.y + 0.04f, size.z},
                            0, {look.value("glow", false) ? props::Glow(edge) : props::M(edge)}, &set.transform);
            }
            set.SetActive(false);
            v.upgradeItmes.emplace_back(set);
            v.iconsList.push_back("circle");
            v.iconColors.push_back(Color(look, "color", from));
            v.iconTextsList.push_back(look.value("name", std::string("Look")));
        }
    } else {
        engine::GameObject& defaults = PartsLook(scene, "Default", c.value("default", json::array()));
        // Keeps the local placement, as the looks below do, so default and looks line up.
        defaults.transform.SetParent(&holder.transform, false);
        v.defualtSet = engine::Ref<engine::GameObject>(defaults);
        int k = 0;
        for (const json& look : c.value("looks", json::array())) {
            engine::GameObject& set = PartsLook(scene, "Look_" + std::to_string(++k), look.value("parts", json::array()));
            set.transform.SetParent(&holder.transform, false);
            set.SetActive(false);
            v.upgradeItmes.emplace_back(set);
            // The value returned is a temporary; binding it to a const reference keeps it alive to
            // the end of this pass.
            const json& parts = look.value("parts", json::array());
            v.iconsList.push_back(v.upgradeType == UpgradeType::GAS_SIGN ? "circle" : "icon_shop");
            // The swatch shows the colour of the second part. A look with fewer than two parts, or
            // whose second part has no colour, gets white.
            v.iconColors.push_back(parts.size() > 1 ? Color(parts[1], "color", glm::vec4(1.0f)) : glm::vec4(1.0f));
            v.iconTextsList.push_back(look.value("name", std::string("Look")));
        }
    }
    // The burst rises where the camera is taken to look.
    const glm::vec3 view = v.itemsCamView;
    // Worked out from the camera's position: 3 to the left, at a height of 3, and 24 further on.
    // The default view of (5, 36, -24) gives (2, 3, 0).
    v.smokeFX = engine::Ref<engine::GameObject>(Smoke(scene, &holder.transform, {view.x - 3, 3, view.z + 24}));

    // The gas-station look also picks the tyre station's logo: one per look, the first for none.
    if (v.upgradeType == UpgradeType::GAS_STATION && registry) {
        for (const auto& ref : registry->stations) {
            StationManager* st = ref.get();
            // Skips empty places, stations of another kind and a station without its working
            // model. The first that fits gets the logos, and the search ends there.
            if (!st || st->stationName != Stations::tyre || !st->unlockedGo) continue;
            int n = 0;
            for (const json& color : c.value("tyreLogos", json::array())) {
                // Each entry must be a list of four numbers, red to alpha, since they are read by
                // position.
                const glm::vec4 col{color[0].get<float>(), color[1].get<float>(), color[2].get<float>(), color[3].get<float>()};
                engine::GameObject& logo = scene.CreateObject("TyreLogo_" + std::to_string(n++), &st->unlockedGo->transform());
                logo.transform.SetLocalPosition({3, 2.4f, 4.35f});
                // The cylinder is turned a quarter round x, so its flat face looks along z and it
                // reads as an upright wheel.
                props::Prop(scene, "Tyre", engine::MeshKind::Cylinder, {0, 0, 0}, {1.8f, 0.12f, 1.8f}, 0, {props::M(col)}, &logo.transform)
                    .transform.SetLocalEulerAngles({90, 0, 0});
                // Moved slightly towards negative z, so the white hub stands out from the tyre on
                // that side.
                props::Prop(scene, "Hub", engine::MeshKind::Cylinder, {0, 0, -0.05f}, {0.8f, 0.14f, 0.8f}, 0, {props::M(palette::white)},
                            &logo.transform)
                    .transform.SetLocalEulerAngles({90, 0, 0});
                // The counter has already gone up by one for this logo's name, so 1 means the
                // first logo, the one shown at the start.
                logo.SetActive(n == 1);
                st->tyreLogos.emplace_back(logo);
            }
            break;
        }
    }
    hud.envtVanities.emplace_back(&v);
}

}  // namespace

// Run this after the HUD, the station registry, the station models and the pavement are in the
// scene, because it looks them up there. Without a HUD nothing is built; without a registry there
// are just the site cards, and no tyre logos.
void BuildVanityCards(engine::Scene& scene, engine::GameObject& stationCards, engine::GameObject& siteCards) {
    InGameGUI* hud = scene.FindObjectOfType<InGameGUI>();
    GasStationManager* registry = scene.FindObjectOfType<GasStationManager>();
    if (!hud) return;
    const json c = LoadContent("vanity");
    const json t = c.value("texts", json::object());
    CardTexts texts;
    texts.upgrade = t.value("upgrade", texts.upgrade);
    texts.max = t.value("max", texts.max);
    texts.locked = t.value("locked", texts.locked);
    texts.lockedMessage = t.value("lockedMessage", std::string("Buy this station first to restyle it."));
    if (registry) {
        for (const json& card : c.value("stationCards", json::array())) StationCard(scene, stationCards, card, texts, *registry, *hud);
    }
    int position = 0;
    // The position counts entries of the content, so a card left out still uses up its number.
    for (const json& card : c.value("siteCards", json::array())) SiteCard(scene, siteCards, card, position++, texts, registry, *hud);
}

}  // namespace game
