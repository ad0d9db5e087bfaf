// The HUD's own panels and controls: the level badge, the side buttons with their dots,
// the upgrade list, the renovate panel, the shop with its tabs, the bought banner, the
// flying diamond and star, the hand cursor, the shared sounds, and the music and ambient
// loops.
#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/VerticalLayout.h"
#include "game/scene/Content.h"
#include "game/scene/Scenes.h"
#include "game/scene/UiBuilder.h"
#include "game/stations/GasStationManager.h"
#include "game/stations/StationManager.h"
#include "game/stations/UpgradeList.h"
#include "game/ui/InGameGUI.h"
#include "game/ui/Soundscape.h"
#include "game/ui/TabsManager.h"

namespace game {

namespace {

using json = nlohmann::json;
using ui::Place;
namespace colors = ui::colors;

std::shared_ptr<engine::AudioClip> Clip(const std::string& name, float length) {
    return std::make_shared<engine::AudioClip>(engine::AudioClip{name, length});
}

// The two loops under the game, quiet beside the effects, on an object of their own so
// that hiding the HUD (the press conference) leaves them playing.
Soundscape& SoundBed(engine::Scene& scene, const json& c) {
    auto* bed = scene.CreateObject("Soundscape").AddComponent<Soundscape>();
    // Gives each loop a child object with its own source, so clip and volume are set
    // independently, and returns a Ref for the bed to keep. The sources are only configured here;
    // no call starts them.
    auto loop = [&](const char* name, const char* clip, float seconds, float volume) {
        engine::GameObject& go = scene.CreateObject(name, &bed->gameObject().transform);
        auto* source = go.AddComponent<engine::AudioSource>();
        source->clip = Clip(clip, seconds);
        source->loop = true;
        source->volume = volume;
        return engine::Ref<engine::AudioSource>(source);
    };
    bed->music = loop("Music", "music", 24.0f, c.value("musicVolume", 0.25f));
    bed->ambient = loop("Ambient", "ambient", 20.0f, c.value("ambientVolume", 0.15f));
    return *bed;
}

engine::GameObject& Dot(engine::GameObject& parent) {
    // Pushed 12 past the parent's top-right corner. With raycasts off, a tap on the part that
    // overlaps the button still reaches the button.
    auto& dot = ui::AddImage(parent, "RedDot", Place::At({1, 1}, {12, 12}, {60, 60}), glm::vec4(1), "red_dot");
    dot.raycastTarget = false;
    return dot.gameObject();
}

// A round button down the left edge, with its caption under it.
engine::GameObject& SideButton(engine::GameObject& canvas, const char* name, float y, const char* icon, const char* caption,
                               std::function<void()> onClick) {
    // y counts down from the top edge. The callers step it by 220 (-210, -430, -650), which leaves
    // 70 between the 150-high buttons for the caption.
    ui::ButtonParts b = ui::AddButton(canvas, name, Place::At({0, 1}, {28, y}, {150, 150}), icon, "", 0, std::move(onClick));
    auto& label = ui::AddText(b.image->gameObject(), "Caption", Place::At({0.5f, 0}, {0, -46}, {220, 44}), caption, 32,
                              colors::text);
    label.outlineColor = {0, 0, 0, 0.9f};
    return b.image->gameObject();
}

// A centred modal panel over a dimmed screen; the scrim takes the taps meant for the scene.
engine::GameObject& Modal(engine::GameObject& canvas, const std::string& name, const std::string& title, glm::vec2 size,
                          std::function<void()> onClose) {
    // The scrim is the root of the panel: the box, title and close button hang under it, so
    // switching the returned object on or off takes the whole panel along. The box has to stay its
    // first child, since Box() finds it by position.
    engine::GameObject& scrim = ui::AddImage(canvas, name, Place::Stretch(), colors::scrim).gameObject();
    auto& box = ui::AddImage(scrim, "Box", Place::At({0.5f, 0.5f}, {0, -40}, size), colors::panel);
    box.cornerRadius = 44;
    // The title is 320 narrower than the box, so a 1000-wide panel leaves 160 on each side and the
    // text keeps clear of the close button.
    ui::AddText(box.gameObject(), "Title", Place::At({0.5f, 1}, {0, -40}, {size.x - 320, 90}), title, 64, colors::text);
    ui::AddButton(box.gameObject(), "Close", Place::At({1, 1}, {-24, -24}, {ui::kMinTouch, ui::kMinTouch}), "close", "", 0,
                  std::move(onClose));
    return scrim;
}

// Works only on what Modal returns: it takes the first child without checking, so the scrim must
// have one, and nothing may be inserted before the box.
engine::GameObject& Box(engine::GameObject& modal) { return modal.transform.children().front()->gameObject(); }

// A scroll view filling the box under its title; entries stack in its content.
engine::ScrollRect& ScrollView(engine::GameObject& box, const char* name, float top, float bottom) {
    // top and bottom are margins inside the box. In a box 1480 high, margins of 150 and 30 give a
    // view 1300 high whose centre is shifted by (30 - 150) / 2 = -60, so it ends exactly 150 below
    // the top and 30 above the bottom. The width loses 20 on each side.
    engine::GameObject& view = ui::Element(box, name, Place{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, (bottom - top) * 0.5f}, {-40, -(top + bottom)}});
    auto* hit = view.AddComponent<engine::Image>();
    hit->color = {0, 0, 0, 0};  // takes the drags that scroll it
    auto* scroll = view.AddComponent<engine::ScrollRect>();
    // Starts with no height and is pinned by its top edge, so the content extends downwards as it
    // gets taller and the first entry stays at the top of the view.
    engine::GameObject& content = ui::Element(view, "Content", Place{{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0}});
    content.AddComponent<engine::VerticalLayout>();
    scroll->content = engine::Ref<engine::RectTransform>(content.GetComponent<engine::RectTransform>());
    return *scroll;
}

// The names must match the "effect" values in upgrades.json exactly. A missing or unknown one
// gives None, and nothing is logged.
UpgradeEffect EffectFromName(const std::string& name) {
    if (name == "halveWaitTime") return UpgradeEffect::HalveWaitTime;
    if (name == "multiplyProfit") return UpgradeEffect::MultiplyProfit;
    if (name == "addCar") return UpgradeEffect::AddCar;
    return UpgradeEffect::None;
}

// The one place that knows the default price. Sorting and upgradeAmt both go through it, so an
// entry without a price is ordered by the same 500 that it costs.
double EntryPrice(const json& e) { return e.value("price", 500.0); }

// Builds one row and the UpgradeList component that drives it, then gives the component Refs to
// the parts it controls: the buy button's group, the price and the lock. index is the entry's
// place in the file, not in the shown order, and goes only into the object's name. registry may be
// null.
UpgradeList& ListEntry(engine::GameObject& content, const json& e, int index, GasStationManager* registry) {
    auto& bg = ui::AddImage(content, "Entry_" + std::to_string(index), Place::At({0.5f, 1}, {0, 0}, {960, 230}),
                            colors::panelInset);
    bg.cornerRadius = 30;
    bg.raycastTarget = false;
    engine::GameObject& row = bg.gameObject();
    auto* entry = row.AddComponent<UpgradeList>();
    entry->upgradeAmt = EntryPrice(e);
    entry->icon = e.value("icon", std::string("icon_coins"));
    entry->boughtInfo = e.value("boughtInfo", std::string());
    entry->stationLock_T = e.value("lockText", std::string());
    entry->effect = EffectFromName(e.value("effect", std::string()));
    entry->effectAmount = e.value("amount", 2);
    int station = e.value("station", -1);
    // -1 means the entry belongs to no station. The sign is tested before the cast, because -1 as
    // a size_t would be a huge index. A null registry or an index past the end leaves
    // entry->station unset; the lookup happens once, so the registry must hold its stations by
    // now.
    if (station >= 0 && registry && static_cast<size_t>(station) < registry->stations.size()) {
        entry->station = registry->stations[static_cast<size_t>(station)];
    }

    auto& icon = ui::AddImage(row, "Icon", Place::At({0, 0.5f}, {100, 0}, {150, 150}), glm::vec4(1), entry->icon);
    icon.rectTransform().pivot = {0.5f, 0.5f};
    icon.raycastTarget = false;
    ui::AddText(row, "Title", Place::At({0, 1}, {200, -24}, {440, 70}), e.value("title", std::string()), 46, colors::text,
                engine::TextAnchor::MiddleLeft);
    ui::AddText(row, "About", Place::At({0, 1}, {200, -96}, {440, 110}), e.value("description", std::string()), 34,
                colors::textDim, engine::TextAnchor::UpperLeft);

    // Both buttons of the row, buy and lock, capture this Ref and do nothing when it is null.
    engine::Ref<UpgradeList> ref(entry);
    ui::ButtonParts buy = ui::AddButton(row, "BuyButton", Place::At({1, 0.5f}, {-150, 0}, {270, 160}), "button_gray", "", 0, [ref] {
        if (auto* u = ref.get()) u->OnClickUpgrade();
    });
    buy.image->rectTransform().pivot = {0.5f, 0.5f};
    entry->upgradeBtn = engine::Ref<engine::CanvasGroup>(buy.image->gameObject().AddComponent<engine::CanvasGroup>());
    // Groups the coin and the amount under one object, so unlockBtn covers both while the button's
    // background stays outside it.
    engine::GameObject& price = ui::Element(buy.image->gameObject(), "Price", Place::Stretch());
    auto& coin = ui::AddImage(price, "Coin", Place::At({0, 0.5f}, {22, 0}, {60, 60}), ui::colors::coin, "coin");
    coin.raycastTarget = false;
    entry->upgradeT = engine::Ref<engine::Text>(&ui::AddText(price, "Amount", Place::At({1, 0.5f}, {-14, 0}, {180, 70}), "0", 50,
                                                             colors::onButton, engine::TextAnchor::MiddleRight));
    entry->unlockBtn = engine::Ref<engine::GameObject>(price);

    // The lock sits over the button and answers taps while the station is not bought.
    ui::ButtonParts lock = ui::AddButton(row, "Lock", Place::At({1, 0.5f}, {-150, 0}, {270, 160}), "button_gray", "", 0, [ref] {
        if (auto* u = ref.get()) u->OnClickLock();
    });
    lock.image->rectTransform().pivot = {0.5f, 0.5f};
    auto& padlock = ui::AddImage(lock.image->gameObject(), "Padlock", Place::At({0, 0.5f}, {22, 0}, {64, 64}), colors::onButton, "lock");
    padlock.raycastTarget = false;
    ui::AddText(lock.image->gameObject(), "Text", Place::At({1, 0.5f}, {-14, 0}, {170, 70}), "LOCKED", 36, colors::onButton,
                engine::TextAnchor::MiddleRight);
    entry->lockBtn = engine::Ref<engine::GameObject>(lock.image->gameObject());
    return *entry;
}

void LevelBadge(engine::GameObject& canvas, InGameGUI& hud) {
    // Lives on the HUD canvas, so an open panel covers it. The level text is a starting value;
    // InGameGUI gets a Ref to it.
    auto& badge = ui::AddImage(canvas, "LevelBadge", Place::At({0.5f, 1}, {0, -36}, {300, 104}), glm::vec4(1), "level_badge");
    badge.raycastTarget = false;
    auto& star = ui::AddImage(badge.gameObject(), "Star", Place::At({0, 0.5f}, {62, 0}, {64, 64}), {0.55f, 0.35f, 0.05f, 1}, "star");
    star.rectTransform().pivot = {0.5f, 0.5f};
    star.raycastTarget = false;
    hud.starIcon = engine::Ref<engine::GameObject>(star.gameObject());
    hud.level_T = engine::Ref<engine::Text>(&ui::AddText(badge.gameObject(), "Level", Place::At({1, 0.5f}, {-30, 0}, {190, 80}),
                                                         "Level 1", 44, colors::onButton));
}

void UpgradeListPanel(engine::Scene& scene, engine::GameObject& canvas, InGameGUI& hud, const json& texts) {
    engine::Ref<InGameGUI> ref(hud);
    // The close button calls the same method as the side button that opens the list, with false
    // instead of true.
    engine::GameObject& modal = Modal(canvas, "UpgradeListPanel", texts.value("listTitle", std::string("UPGRADES")), {1000, 1480}, [ref] {
        if (auto* h = ref.get()) h->OnClickUpgradeList(false);
    });
    hud.upgradesListPanel = engine::Ref<engine::GameObject>(modal);
    engine::ScrollRect& scroll = ScrollView(Box(modal), "List", 150, 30);
    engine::GameObject& content = scroll.content->gameObject();
    json list = LoadContent("upgrades").value("entries", json::array());
    // The registry's instance slot is not set while the scene is built.
    GasStationManager* registry = scene.FindObjectOfType<GasStationManager>();
    // Saves name entries by their place in the file, so new ones are appended there; the
    // panel still lists them cheapest first, and the file's order among equal prices.
    std::vector<size_t> shown(list.size());
    // Sorts indices and leaves the list itself alone, so each entry keeps its file index.
    std::iota(shown.begin(), shown.end(), size_t{0});
    std::stable_sort(shown.begin(), shown.end(),
                     [&](size_t a, size_t b) { return EntryPrice(list[a]) < EntryPrice(list[b]); });
    std::vector<UpgradeList*> entries(list.size());
    // Rows are created in shown order, which sets their order on screen, but stored by file index.
    // Prices 500, 100, 500 create rows 1, 0, 2, while hud.upgradeList still receives 0, 1, 2.
    // Filling upgradeList straight from this loop would tie saved upgrades to the wrong entries as
    // soon as prices changed the order.
    for (size_t i : shown) entries[i] = &ListEntry(content, list[i], static_cast<int>(i), registry);
    for (UpgradeList* e : entries) hud.upgradeList.emplace_back(e);
    // Placed on the box and not in the scroll content, so it stays put while the list scrolls.
    auto& done = ui::AddText(Box(modal), "AllBought", Place::At({0.5f, 0}, {0, 60}, {900, 80}),
                             texts.value("listDone", std::string("Every upgrade bought!")), 48, colors::accent);
    hud.upgradeDoneT = engine::Ref<engine::GameObject>(done.gameObject());
}

void RenovatePanel(engine::GameObject& canvas, InGameGUI& hud, const json& texts) {
    engine::Ref<InGameGUI> ref(hud);
    engine::GameObject& modal = Modal(canvas, "RenovatePanel", texts.value("renovateTitle", std::string("RENOVATE")), {940, 820}, [ref] {
        if (auto* h = ref.get()) h->OnClickRenovatePanel(false);
    });
    hud.renovatePanel = engine::Ref<engine::GameObject>(modal);
    ui::AddText(Box(modal), "About", Place::At({0.5f, 0.5f}, {0, 60}, {820, 320}),
                texts.value("renovateText", std::string("Bring every station to its top level to renovate the whole site.")), 46,
                colors::textDim);
    ui::ButtonParts b = ui::AddButton(Box(modal), "RenovateButton", Place::At({0.5f, 0}, {0, 60}, {620, 180}), "button_green",
                                      "UPGRADE", 56, [ref] {
                                          if (auto* h = ref.get()) h->OnClickRenovateButton();
                                      });
    // Unlike the buy buttons, this one uses AddButton's own caption, and the label is kept so that
    // InGameGUI can reach its text.
    hud.renovateBtnT = engine::Ref<engine::Text>(b.label);
}

void ShopPanel(engine::Scene& scene, engine::GameObject& canvas, InGameGUI& hud, const json& texts) {
    // The shop is shared between two objects: TabsManager gets the tab looks and the close button,
    // InGameGUI gets the scroll views, and both hold a Ref to the same panel.
    auto* tabs = scene.CreateObject("TabsManager").AddComponent<TabsManager>();
    engine::Ref<TabsManager> tabsRef(tabs);
    engine::GameObject& modal = Modal(canvas, "ShopPanel", texts.value("shopTitle", std::string("SHOP")), {1000, 1480}, [tabsRef] {
        if (auto* t = tabsRef.get()) t->OnClickCloseTabPanel();
    });
    hud.vanityPanel = engine::Ref<engine::GameObject>(modal);
    tabs->vanityPanel = hud.vanityPanel;
    std::vector<std::string> names = texts.value("shopTabs", std::vector<std::string>{"STATIONS", "SURROUNDINGS"});
    // Splits 900 evenly among the tabs; the max keeps an empty list from dividing by zero. Two
    // tabs get 450 each with centres at -225 and 225, and three get 300 with centres at -300, 0
    // and 300. Each button is 20 narrower than its share, which makes the gap.
    float width = 900.0f / static_cast<float>(std::max<size_t>(names.size(), 1));
    for (size_t i = 0; i < names.size(); ++i) {
        float x = -450 + width * (static_cast<float>(i) + 0.5f);
        // Created without a handler, because the handler needs the TabPanels component, and that
        // can be added only once the button's object exists. The listener follows below.
        ui::ButtonParts tab = ui::AddButton(Box(modal), "Tab_" + names[i], Place::At({0.5f, 1}, {x, -150}, {width - 20, 140}),
                                            "", "", 0, nullptr);
        // Invisible, yet still the tap target: the two looks drawn on top ignore raycasts, so a
        // tap reaches this image whichever of them is showing.
        tab.image->color = {0, 0, 0, 0};
        tab.image->rectTransform().pivot = {0.5f, 1};
        auto* tp = tab.image->gameObject().AddComponent<TabPanels>();
        tp->tabIndex = static_cast<int>(i);
        tab.image->gameObject().AddComponent<engine::Animator>();
        engine::Ref<TabPanels> tpRef(tp);
        tab.button->AddListener([tpRef] {
            if (auto* t = tpRef.get()) t->OnClickOpenTab();
        });
        // Selected: a bright tab with an underline; unselected: a dim flat tab, drawn over the
        // selected one, so a tab shows as selected only while its unselected look is hidden.
        auto& on = ui::AddImage(tab.image->gameObject(), "Selected", Place::Stretch(), colors::accent);
        on.cornerRadius = 24;
        on.raycastTarget = false;
        ui::AddText(on.gameObject(), "Text", Place::Stretch(), names[i], 46, colors::onButton);
        auto& line = ui::AddImage(on.gameObject(), "Underline", Place{{0, 0}, {1, 0}, {0.5f, 0}, {0, 8}, {-60, 10}}, colors::onButton);
        line.raycastTarget = false;
        auto& off = ui::AddImage(tab.image->gameObject(), "Unselected", Place::Stretch(), colors::panelInset);
        off.cornerRadius = 24;
        off.raycastTarget = false;
        ui::AddText(off.gameObject(), "Text", Place::Stretch(), names[i], 42, colors::textDim);
        // These two lists, hud.scrollViews and tabIndex all go by the tab's position i, so each
        // must receive exactly one entry per pass, in the same order.
        tabs->deactivedTabs.emplace_back(&off.gameObject());
        tabs->acitvedTabs.emplace_back(&on.gameObject());

        // The top margin of 310 is the tabs' offset of 150 plus their height of 140, with 20 to
        // spare.
        engine::ScrollRect& view = ScrollView(Box(modal), ("Cards_" + names[i]).c_str(), 310, 30);
        hud.scrollViews.emplace_back(&view);
    }
    // The cards need two columns: the first view takes the stations, the second the surroundings,
    // and further tabs stay empty. With fewer than two names the shop keeps its tabs but gets no
    // cards, and BuildEnvShop, which also creates the BuyingManager, is not called.
    if (hud.scrollViews.size() < 2) return;
    engine::GameObject& stationCards = hud.scrollViews[0]->content->gameObject();
    engine::GameObject& siteCards = hud.scrollViews[1]->content->gameObject();
    BuildVanityCards(scene, stationCards, siteCards);
    // Runs after BuildVanityCards because both are given siteCards: the decorations header and its
    // cards are appended after whatever that call put there.
    BuildEnvShop(scene, siteCards);
}

void Banner(engine::GameObject& canvas, InGameGUI& hud) {
    auto& banner = ui::AddImage(canvas, "BoughtBanner", Place::At({0.5f, 1}, {0, -200}, {940, 170}), colors::panel);
    banner.cornerRadius = 40;
    banner.raycastTarget = false;
    banner.gameObject().AddComponent<engine::Animator>();
    auto& icon = ui::AddImage(banner.gameObject(), "Icon", Place::At({0, 0.5f}, {90, 0}, {120, 120}), glm::vec4(1), "check");
    icon.rectTransform().pivot = {0.5f, 0.5f};
    icon.raycastTarget = false;
    hud.boughtIcon = engine::Ref<engine::Image>(icon);
    // The text starts empty, and the Refs to icon, text and banner let InGameGUI fill in a
    // message.
    hud.boughtT = engine::Ref<engine::Text>(&ui::AddText(banner.gameObject(), "Text", Place::At({1, 0.5f}, {-30, 0}, {740, 150}),
                                                         "", 42, colors::text, engine::TextAnchor::MiddleLeft));
    hud.upgradeBoughtNotification = engine::Ref<engine::GameObject>(banner.gameObject());
}

}  // namespace

// Creates InGameGUI and hands it a Ref to each piece as it is built. The badge and side buttons go
// on the caller's canvas, the modal panels, banner and flying pictures on a second one, and the
// hand on a third. InGameGUI has to come first, since the button handlers capture a Ref to it.
void BuildHudPanels(engine::Scene& scene, engine::GameObject& hudCanvas) {
    json c = LoadContent("hud");
    json texts = c.value("texts", json::object());
    auto* hud = scene.CreateObject("InGameGUI").AddComponent<InGameGUI>();
    hud->inGameGo = engine::Ref<engine::GameObject>(hudCanvas);

    auto* tap = hud->gameObject().AddComponent<engine::AudioSource>();
    // The source gets no clip of its own here; the tap and click clips are stored beside it on the
    // hud.
    hud->tap = engine::Ref<engine::AudioSource>(tap);
    hud->tapAudio = Clip("tap", 0.15f);
    hud->clickAudio = Clip("click", 0.1f);
    // InGameGUI receives just the music source; the ambient loop is held by the Soundscape.
    hud->bgMusic = engine::Ref<engine::AudioSource>(SoundBed(scene, c).music);

    LevelBadge(hudCanvas, *hud);
    engine::Ref<InGameGUI> ref(*hud);
    engine::GameObject& list = SideButton(hudCanvas, "UpgradeListButton", -210, "icon_list", "UPGRADES", [ref] {
        if (auto* h = ref.get()) h->OnClickUpgradeList(true);
    });
    hud->redDot = engine::Ref<engine::GameObject>(Dot(list));
    engine::GameObject& renovate = SideButton(hudCanvas, "RenovateButton", -430, "icon_renovate", "RENOVATE", [ref] {
        if (auto* h = ref.get()) h->OnClickRenovatePanel(true);
    });
    hud->renovateRedDot = engine::Ref<engine::GameObject>(Dot(renovate));
    engine::GameObject& shop = SideButton(hudCanvas, "ShopButton", -650, "icon_shop", "SHOP", [ref] {
        if (auto* h = ref.get()) h->OnClickOpenUpgradeVanity();
    });
    hud->shopRedDot = engine::Ref<engine::GameObject>(Dot(shop));

    // Panels draw over the side buttons and the world; the top bar stays in view.
    engine::GameObject& panels = engine::CreateCanvas(scene, "HudPanels", 20);
    UpgradeListPanel(scene, panels, *hud, texts);
    RenovatePanel(panels, *hud, texts);
    ShopPanel(scene, panels, *hud, texts);
    // Takes both canvases, and its place in the sequence matters for drawing: what it adds to
    // panels comes after the three modals and before the banner.
    BuildSettingsPanel(scene, hudCanvas, panels);
    Banner(panels, *hud);

    // The flying diamond and star are added last to this canvas, so they pass over the panels and
    // the banner, and they ignore raycasts so that they can't swallow a tap on the way.
    auto& diamond = ui::AddImage(panels, "FlyingDiamond", Place::At({0.5f, 0.5f}, {0, 0}, {96, 96}), {0.35f, 0.85f, 1, 1}, "diamond");
    diamond.raycastTarget = false;
    hud->diamondToMove = engine::Ref<engine::GameObject>(diamond.gameObject());
    auto& star = ui::AddImage(panels, "FlyingStar", Place::At({0.5f, 0.5f}, {0, 0}, {110, 110}), glm::vec4(1), "star_yellow");
    star.raycastTarget = false;
    hud->starToMove = engine::Ref<engine::GameObject>(star.gameObject());

    // Order 100 keeps the hand above the HUD at 10 and the panels at 20. Its raycasts are off, as
    // it would otherwise take the taps meant for what lies under it.
    engine::GameObject& top = engine::CreateCanvas(scene, "Cursor", 100);
    // The first picture comes from hud->released, so that field must already have its value when
    // InGameGUI is constructed.
    auto& hand = ui::AddImage(top, "Hand", Place::At({0.5f, 0.5f}, {0, 0}, {84, 84}), {1, 1, 1, 0.85f}, hud->released);
    hand.raycastTarget = false;
    hud->hand = engine::Ref<engine::GameObject>(hand.gameObject());
    hud->handImg = engine::Ref<engine::Image>(hand);
    hand.gameObject().SetActive(false);
}

}  // namespace game
