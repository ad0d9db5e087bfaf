// The settings panel, its switches and the tutorial: the gear button on the HUD, the
// panel with the music, sound and vibration switches, and the tutorial's illustrated pages
// with the presenter who types them out.
#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "engine/Scene.h"
#include "game/scene/Content.h"
#include "game/scene/Palette.h"
#include "game/scene/Scenes.h"
#include "game/scene/UiBuilder.h"
#include "game/ui/SettingsGUI.h"
#include "game/ui/TextWriterEffect.h"
#include "platform/Services.h"

namespace game {

namespace {

using json = nlohmann::json;
using ui::Place;
namespace colors = ui::colors;

// Also colours the up arrow and the full progress bar in the tutorial pictures, so a change here
// reaches beyond the switches.
constexpr glm::vec4 kOn{0.3f, 0.8f, 0.36f, 1.0f};
constexpr glm::vec4 kOff{0.42f, 0.45f, 0.52f, 1.0f};
// Used for the button's tile and again for the cog's hole. The two must stay equal, or the hole
// stops looking cut through.
constexpr glm::vec4 kGear{0.36f, 0.42f, 0.52f, 1.0f};
// Shared by the speech bubble and its tail, which read as one outline only while their colours
// match.
constexpr glm::vec4 kBubble{0.97f, 0.97f, 0.95f, 1.0f};
constexpr glm::vec4 kSky{0.62f, 0.84f, 0.98f, 1.0f};
constexpr glm::vec4 kDark{0.1f, 0.11f, 0.14f, 1.0f};
constexpr glm::vec4 kSkin{0.98f, 0.8f, 0.64f, 1.0f};
constexpr glm::vec4 kOveralls{0.2f, 0.45f, 0.85f, 1.0f};
constexpr glm::vec4 kCap{0.9f, 0.3f, 0.25f, 1.0f};

// The fallback covers a missing key only. A key that is present but holds something other than a
// string makes nlohmann's value() throw.
std::string Text(const json& texts, const char* key, const char* fallback) { return texts.value(key, std::string(fallback)); }

// A piece of a drawing: it takes no taps, so the button or panel under it does.
engine::Image& Shape(engine::GameObject& parent, std::string name, glm::vec2 at, glm::vec2 size, glm::vec4 color,
                     std::string sprite = "", float radius = 0, float degrees = 0) {
    // Positions are offsets from the parent's centre, with y pointing up. Shapes have no depth of
    // their own: a later one is drawn over an earlier one, so the order of calls in the drawings
    // matters.
    auto& img = ui::AddImage(parent, std::move(name), Place::At({0.5f, 0.5f}, at, size), color, std::move(sprite));
    img.raycastTarget = false;
    img.cornerRadius = radius;
    if (degrees != 0) img.gameObject().transform.SetLocalEulerAngles({0, 0, degrees});
    return img;
}

// Stretches over the whole parent, so offsets inside the group still count from the parent's
// centre. Gathering a drawing under one named object lets it be shown or hidden as a unit.
engine::GameObject& Group(engine::GameObject& parent, std::string name) {
    return ui::Element(parent, std::move(name), Place::Stretch());
}

engine::Text& Label(engine::GameObject& parent, std::string name, glm::vec2 at, glm::vec2 size, std::string text, float fontSize,
                    glm::vec4 color, bool outlined = false) {
    auto& t = ui::AddText(parent, std::move(name), Place::At({0.5f, 0.5f}, at, size), std::move(text), fontSize, color);
    if (outlined) t.outlineColor = {0, 0, 0, 0.9f};
    return t;
}

// A rounded bar from `from` towards `degrees` (0 = right, 90 = up): arms and legs.
void Limb(engine::GameObject& parent, std::string name, glm::vec2 from, float degrees, float length, float width, glm::vec4 color,
          glm::vec4 end) {
    // Example: the pointing right arm starts at (78, -6) with 10 degrees and length 140. The
    // direction is about (0.985, 0.174), so the bar is centred near (147, 6) and the hand lands
    // near (216, 18).
    const float r = glm::radians(degrees);
    const glm::vec2 dir{std::cos(r), std::sin(r)};
    // The bar is laid out upright, width by length, so a limb at 90 degrees needs no turn; hence
    // the subtraction. A radius of half the width rounds both ends. The name is copied, not moved,
    // because the next line still needs it.
    Shape(parent, name, from + dir * (length * 0.5f), {width, length}, color, "", width * 0.5f, degrees - 90);
    Shape(parent, name + "End", from + dir * length, {width * 1.1f, width * 1.1f}, end, "circle");
}

// A cog: teeth round a disc with a hole, all in one colour on a tile of another.
void Gear(engine::GameObject& parent, float size, glm::vec4 color, glm::vec4 hole) {
    // Each bar runs right through the centre and gives two opposite teeth, so four bars at 0, 45,
    // 90 and 135 degrees make eight.
    for (int i = 0; i < 4; ++i) {
        Shape(parent, "Tooth" + std::to_string(i), {0, 0}, {size * 0.22f, size}, color, "", size * 0.04f, 45.0f * static_cast<float>(i));
    }
    // Covers the crossing bars and leaves only their tips showing. At size 104 the disc is about
    // 79 across, so each tooth sticks out by about 12.5.
    Shape(parent, "Disc", {0, 0}, {size * 0.76f, size * 0.76f}, color, "circle");
    Shape(parent, "Hole", {0, 0}, {size * 0.32f, size * 0.32f}, hole, "circle");
}

// ---- The presenter: a pump attendant in a cap and overalls, drawn from simple shapes.

enum class Pose { Wave, Point, Cheer };

// Draws the whole figure into its own group under the given name, so several poses can share one
// parent. Only the arms and the mouth depend on the pose. Parts are added from back to front: the
// body covers the tops of the legs, and the cap covers the top of the head.
void Presenter(engine::GameObject& parent, const std::string& name, Pose pose) {
    engine::GameObject& p = Group(parent, name);
    // Legs and shoes.
    Shape(p, "LegL", {-38, -170}, {52, 110}, {0.14f, 0.3f, 0.62f, 1}, "", 20);
    Shape(p, "LegR", {38, -170}, {52, 110}, {0.14f, 0.3f, 0.62f, 1}, "", 20);
    Shape(p, "ShoeL", {-44, -222}, {76, 34}, kDark, "", 16);
    Shape(p, "ShoeR", {44, -222}, {76, 34}, kDark, "", 16);
    // Body: overalls over a white shirt, with the station's badge.
    Shape(p, "Body", {0, -60}, {170, 200}, kOveralls, "", 56);
    Shape(p, "Shirt", {0, 14}, {100, 44}, palette::white, "", 20);
    Shape(p, "Badge", {34, -40}, {40, 40}, colors::accent, "star");
    // Arms: one waving, one pointing at the bubble, or both up for joy.
    const float left = pose == Pose::Cheer ? 125.0f : 250.0f;
    // Angles are those of Limb: 60 raises the arm to wave, 10 holds it almost level, and 55
    // mirrors the left arm's 125 when cheering. On the left, 250 lets the arm hang down and
    // slightly outwards.
    const float right = pose == Pose::Wave ? 60.0f : pose == Pose::Point ? 10.0f : 55.0f;
    Limb(p, "ArmL", {-78, -6}, left, 120, 40, kOveralls, kSkin);
    Limb(p, "ArmR", {78, -6}, right, pose == Pose::Point ? 140.0f : 120.0f, 40, kOveralls, kSkin);
    // Head, cap and face.
    Shape(p, "Head", {0, 98}, {148, 148}, kSkin, "circle");
    // The head reaches from 24 to 172 and the cap from 125 to 195, so they overlap. The cap has to
    // come after the head to sit on it.
    Shape(p, "Cap", {0, 160}, {156, 70}, kCap, "", 34);
    Shape(p, "Brim", {46, 134}, {110, 24}, {0.72f, 0.2f, 0.18f, 1}, "", 12);
    Shape(p, "EyeL", {-26, 100}, {20, 24}, kDark, "circle");
    Shape(p, "EyeR", {30, 100}, {20, 24}, kDark, "circle");
    Shape(p, "CheekL", {-48, 74}, {26, 16}, {0.98f, 0.6f, 0.55f, 1}, "", 8);
    Shape(p, "CheekR", {54, 74}, {26, 16}, {0.98f, 0.6f, 0.55f, 1}, "", 8);
    if (pose == Pose::Cheer) {
        Shape(p, "Mouth", {2, 60}, {44, 36}, {0.55f, 0.12f, 0.12f, 1}, "", 18);
    } else {
        Shape(p, "Mouth", {2, 62}, {50, 14}, {0.55f, 0.12f, 0.12f, 1}, "", 7);
    }
}

// ---- The page pictures: small scenes of the game built from the interface's pictures.

void Backdrop(engine::GameObject& g, glm::vec2 size) {
    // The sky fills the whole picture first, and the grass then covers its lower half. With a 640
    // high picture the grass runs from -320 to 0.
    Shape(g, "Sky", {0, 0}, size, kSky, "", 36);
    Shape(g, "Grass", {0, -size.y * 0.25f}, {size.x, size.y * 0.5f}, palette::grass, "", 36);
    // Squares off the rounded top corners of the grass, so the horizon runs straight to both
    // sides. At height 640 the strip is about 77 high, which is more than the corner radius of 36.
    Shape(g, "GrassTop", {0, -size.y * 0.06f}, {size.x, size.y * 0.12f}, palette::grass);
}

void Road(engine::GameObject& g, float y, float width) {
    Shape(g, "Road", {0, y}, {width, 150}, palette::asphalt);
    for (int i = 0; i < 6; ++i) {
        // Spreads six dashes evenly over the width. At 920 they are about 153 apart, with centres
        // from -385 to about 382, so the outer dashes stay inside the road.
        Shape(g, "Dash" + std::to_string(i), {-width * 0.5f + 75 + static_cast<float>(i) * width / 6, y}, {80, 12}, palette::marking, "", 6);
    }
}

engine::Image& Hand(engine::GameObject& g, glm::vec2 at, float size = 150) {
    return Shape(g, "Hand", at, {size, size}, glm::vec4(1), "hand_down");
}

// The amount is shown exactly as passed. The page drawings hand in fixed strings, so these prices
// are illustrations and do not follow the game's real ones.
void PricePill(engine::GameObject& g, glm::vec2 at, const std::string& amount, bool diamond) {
    auto& pill = Shape(g, "Price", at, {200, 76}, {0, 0, 0, 0.65f}, "pill");
    ui::AddText(pill.gameObject(), "Amount", Place::At({0, 0.5f}, {20, 0}, {110, 64}), amount, 44, colors::text,
                engine::TextAnchor::MiddleRight);
    // Added directly and not through Shape because it hangs on the pill's right edge instead of
    // its centre. It therefore has to switch off its own taps.
    ui::AddImage(pill.gameObject(), "Icon", Place::At({1, 0.5f}, {-18, 0}, {54, 54}), diamond ? colors::diamond : colors::coin,
                 diamond ? "diamond" : "coin")
        .raycastTarget = false;
}

void DragPage(engine::GameObject& g, glm::vec2 size) {
    Backdrop(g, size);
    Road(g, -190, size.x);
    Shape(g, "Pump1", {-270, 60}, {150, 150}, glm::vec4(1), "icon_petrol");
    Shape(g, "Wash", {0, 90}, {150, 150}, glm::vec4(1), "icon_wash");
    Shape(g, "Pump2", {270, 60}, {150, 150}, glm::vec4(1), "icon_diesel");
    Shape(g, "Car", {-200, -190}, {130, 130}, glm::vec4(1), "icon_car");
    // The arrow picture points up when unturned, and positive angles turn anticlockwise: 90 makes
    // it point left and -90 right.
    Shape(g, "ArrowLeft", {-150, -60}, {90, 90}, colors::text, "arrow", 0, 90);
    Shape(g, "ArrowRight", {150, -60}, {90, 90}, colors::text, "arrow", 0, -90);
    Hand(g, {10, -80});
}

// Shows an upgrade as two earned stars out of three, with a price beside the station and a hand
// over it. The hand comes last so that nothing covers it.
void UpgradePage(engine::GameObject& g, glm::vec2 size) {
    Backdrop(g, size);
    Road(g, -210, size.x);
    Shape(g, "Station", {-60, 40}, {230, 230}, glm::vec4(1), "icon_petrol");
    Shape(g, "UpArrow", {-60, 220}, {110, 110}, kOn, "arrow");
    for (int i = 0; i < 3; ++i) {
        // Centres fall at x = 160, 230 and 300. With a step equal to the star's width, the three
        // touch without overlapping.
        Shape(g, "Star" + std::to_string(i), {160 + 70.0f * static_cast<float>(i), 120}, {70, 70}, glm::vec4(1),
              i < 2 ? "star_yellow" : "star_dark");
    }
    PricePill(g, {230, 30}, "250", false);
    Hand(g, {40, -70});
}

void BuyPage(engine::GameObject& g, glm::vec2 size) {
    Backdrop(g, size);
    Road(g, -210, size.x);
    // The plot comes before the lock and the price, which both lie within its area and would be
    // hidden if it were drawn later.
    Shape(g, "Lot", {-40, 40}, {420, 250}, palette::lot, "", 24);
    Shape(g, "Lock", {-40, 70}, {120, 120}, colors::text, "lock");
    Shape(g, "SaleArrow", {-40, 220}, {100, 100}, colors::accent, "arrow_down");
    PricePill(g, {-40, -30}, "1.5K", false);
    Hand(g, {150, -70});
}

void JamPage(engine::GameObject& g, glm::vec2 size) {
    Backdrop(g, size);
    Road(g, -90, size.x);
    Shape(g, "CarA", {-90, -80}, {170, 170}, glm::vec4(1), "icon_car");
    auto& b = Shape(g, "CarB", {90, -80}, {170, 170}, glm::vec4(1), "icon_car");
    b.gameObject().transform.SetLocalScale({-1, 1, 1});  // nose to nose
    Shape(g, "Alert", {0, 60}, {84, 84}, glm::vec4(1), "red_dot");
    Shape(g, "Clock", {-260, 150}, {120, 120}, glm::vec4(1), "icon_clock");
    // A fixed label, not a value read from the game's timing, so it has to be edited by hand if
    // the wait shown should change.
    Label(g, "Wait", {-260, 60}, {220, 56}, "5 s", 44, colors::text, true);
    Hand(g, {150, -170});
}

void BoostsPage(engine::GameObject& g, glm::vec2 size) {
    Shape(g, "Backing", {0, 0}, size, colors::panelInset, "", 36);
    auto& disc = Shape(g, "X2", {-200, 60}, {200, 200}, colors::coin, "coin");
    // Placed under the coin instead of the page, so it keeps to the coin's centre wherever the
    // coin is moved.
    Label(disc.gameObject(), "Text", {0, 0}, {200, 120}, "x2", 90, colors::text, true);
    Shape(g, "Speed", {200, 60}, {200, 200}, glm::vec4(1), "icon_clock");
    Label(g, "X2Caption", {-200, 205}, {330, 56}, "DOUBLE COINS", 40, colors::text, true);
    Label(g, "SpeedCaption", {200, 205}, {330, 56}, "SPEED UP", 40, colors::text, true);
    PricePill(g, {-200, -110}, "10", true);
    PricePill(g, {200, -110}, "10", true);
}

void TasksPage(engine::GameObject& g, glm::vec2 size) {
    Shape(g, "Backing", {0, 0}, size, colors::panelInset, "", 36);
    auto& card = Shape(g, "Card", {0, 20}, {720, 340}, colors::panel, "", 36);
    // Everything on the card is placed from the card's centre, which lies 20 above the centre of
    // the page. Moving the card carries all of it along.
    engine::GameObject& c = card.gameObject();
    Shape(c, "Icon", {-270, 90}, {110, 110}, glm::vec4(1), "icon_car");
    ui::AddText(c, "Task", Place::At({0.5f, 0.5f}, {60, 90}, {520, 110}), "Serve 20 cars", 46, colors::text,
                engine::TextAnchor::MiddleLeft);
    auto& track = Shape(c, "Track", {0, -20}, {660, 64}, colors::panelInset, "", 32);
    // As wide as the track because the example task is complete, 20 of 20. A partly done example
    // would need a narrower fill, moved left to keep its left edge on the track's.
    auto& fill = Shape(track.gameObject(), "Fill", {0, 0}, {660, 64}, kOn, "", 32);
    (void)fill;
    Label(track.gameObject(), "Progress", {0, 0}, {600, 60}, "20/20", 40, colors::text, true);
    // Only the look of a button: Shape turns taps off, and no callback is attached.
    auto& claim = Shape(c, "Claim", {140, -115}, {300, 100}, glm::vec4(1), "button_green", 0);
    Label(claim.gameObject(), "Text", {0, 0}, {280, 90}, "CLAIM", 48, colors::onButton);
    Shape(c, "Reward", {-170, -115}, {70, 70}, colors::diamond, "diamond");
    Label(c, "RewardAmount", {-90, -115}, {100, 60}, "+5", 44, colors::text);
    // Placed on the page and not on the card, so its offset counts from the page's centre. There
    // the claim button spans x from -10 to 290 and y from -145 to -45, and the hand overlaps its
    // lower right corner.
    Hand(g, {250, -180}, 130);
}

void ShopPage(engine::GameObject& g, glm::vec2 size) {
    Shape(g, "Backing", {0, 0}, size, colors::panelInset, "", 36);
    Shape(g, "Shop", {-250, 120}, {180, 180}, glm::vec4(1), "icon_shop");
    const glm::vec4 looks[] = {palette::roofTeal, palette::roofRed, palette::flowerYellow};
    // The loop count must match the number of looks above. The swatches stand at x = 120 apart
    // from nothing else in the row but the shop icon: their centres are -20, 150 and 320, and 140
    // wide squares leave gaps of 30.
    for (int i = 0; i < 3; ++i) {
        glm::vec2 at{-20 + 170.0f * static_cast<float>(i), 120};
        auto& swatch = Shape(g, "Look" + std::to_string(i), at, {140, 140}, looks[i], "", 28);
        // Only the first swatch carries the tick, so the other two read as still for sale.
        if (i == 0) Shape(swatch.gameObject(), "Bought", {40, -40}, {70, 70}, glm::vec4(1), "check");
    }
    auto& bonus = Shape(g, "Bonus", {0, -80}, {520, 110}, colors::panel, "pill");
    Label(bonus.gameObject(), "Text", {0, 0}, {480, 90}, "+10% INCOME", 54, colors::accent);
    PricePill(g, {0, -210}, "25", true);
}

using PageBuilder = void (*)(engine::GameObject&, glm::vec2);

// Maps the picture names from the settings content to the functions that draw them. A new page
// needs an entry here as well as one in the content. The map is built on the first call and lives
// until the program ends, so the returned reference and its iterators stay valid. The builders
// receive only a group and a size, so the words inside the pictures are fixed in code and do not
// come from the content's texts.
const std::map<std::string, PageBuilder>& PagePictures() {
    static const std::map<std::string, PageBuilder> builders{
        {"page_drag", DragPage},     {"page_upgrade", UpgradePage}, {"page_buy", BuyPage},  {"page_jam", JamPage},
        {"page_boosts", BoostsPage}, {"page_tasks", TasksPage},     {"page_shop", ShopPage},
    };
    return builders;
}

// The keys must match the names in the content's presenter list. They are also the default names
// used when the content has no such list.
const std::map<std::string, Pose>& PresenterPictures() {
    static const std::map<std::string, Pose> poses{
        {"presenter_wave", Pose::Wave}, {"presenter_point", Pose::Point}, {"presenter_cheer", Pose::Cheer}};
    return poses;
}

// ---- The settings panel.

// A centred panel over a dimmed screen, as the HUD's other panels; the scrim keeps taps
// off the scene.
engine::GameObject& Modal(engine::GameObject& canvas, const std::string& name, const std::string& title, glm::vec2 size,
                          engine::GameObject*& box) {
    // The scrim is the parent of the box, so hiding the returned object hides both. The box itself
    // goes out through the reference parameter, because the caller fills it with rows and buttons.
    engine::GameObject& scrim = ui::AddImage(canvas, name, Place::Stretch(), colors::scrim).gameObject();
    auto& b = ui::AddImage(scrim, "Box", Place::At({0.5f, 0.5f}, {0, -40}, size), colors::panel);
    b.cornerRadius = 44;
    // Narrower than the box by 320, which leaves 160 free on each side and keeps a centred title
    // clear of the close button in the corner.
    ui::AddText(b.gameObject(), "Title", Place::At({0.5f, 1}, {0, -40}, {size.x - 320, 90}), title, 64, colors::text);
    box = &b.gameObject();
    return scrim;
}

// A switch: a green track with the knob on the right and "ON", or a gray one with the
// knob on the left and "OFF". Its two looks are the pictures the settings show.
engine::Image& Switch(engine::GameObject& row, const char* name, const std::string& on, const std::string& off,
                      const json& texts, std::function<void()> onClick) {
    // The click only calls the given handler. Nothing here flips the look, so whoever handles the
    // click must choose the picture through the returned image.
    ui::ButtonParts b = ui::AddButton(row, name, Place::At({1, 0.5f}, {-30, 0}, {250, 132}), "", "", 0, std::move(onClick));
    b.image->color = {0, 0, 0, 0};  // the looks below draw it; the button takes the taps
    b.image->rectTransform().pivot = {1, 0.5f};
    engine::GameObject& s = b.image->gameObject();
    // Captures by reference, which holds because it is called only within this function and is
    // never stored. Each call builds one complete look in a group named after its picture.
    auto look = [&](const std::string& picture, bool isOn) {
        engine::GameObject& g = Group(s, picture);
        Shape(g, "Track", {0, 0}, {240, 110}, isOn ? kOn : kOff, "pill");
        // The track is 240 wide and the knob 90, so an offset of 65 puts the knob's outer edge at
        // 110, 10 short of the track's end. The gap above and below is also 10.
        Shape(g, "Knob", {isOn ? 65.0f : -65.0f, 0}, {90, 90}, palette::white, "circle");
        // Sits on the side away from the knob, so the sign is the opposite of the knob's.
        Label(g, "State", {isOn ? -45.0f : 45.0f, 0}, {120, 70}, isOn ? Text(texts, "on", "ON") : Text(texts, "off", "OFF"), 42,
              isOn ? colors::onButton : colors::text);
    };
    look(on, true);
    look(off, false);
    // Both looks lie on top of each other, so one has to be picked at once. This is just a
    // starting picture; no stored setting is read here.
    ShowPicture(*b.image, on);
    return *b.image;
}

// The row icons, drawn from shapes: a note, a speaker, a buzzing phone.
void NoteIcon(engine::GameObject& g) {
    Shape(g, "Head", {-14, -26}, {50, 40}, colors::accent, "circle", 0, 20);
    Shape(g, "Stem", {8, 12}, {12, 80}, colors::accent);
    Shape(g, "Flag", {24, 42}, {40, 16}, colors::accent, "", 6, -30);
}

void SpeakerIcon(engine::GameObject& g) {
    Shape(g, "Box", {-24, 0}, {28, 40}, colors::accent, "", 4);
    // A square turned by 45 degrees. Its left half disappears into the box of the same colour, and
    // the rest reads as the speaker's flare.
    Shape(g, "Cone", {-6, 0}, {34, 34}, colors::accent, "", 4, 45);
    Shape(g, "Wave1", {26, 0}, {10, 36}, colors::accent, "", 5);
    Shape(g, "Wave2", {44, 0}, {10, 58}, colors::accent, "", 5);
}

void PhoneIcon(engine::GameObject& g) {
    Shape(g, "Phone", {0, 0}, {46, 78}, colors::accent, "", 10);
    Shape(g, "Screen", {0, 4}, {32, 54}, colors::panelInset, "", 4);
    Shape(g, "BuzzL", {-40, 0}, {10, 44}, colors::accent, "", 5);
    Shape(g, "BuzzR", {40, 0}, {10, 44}, colors::accent, "", 5);
}

// Builds the part the three settings have in common and returns the row so that the caller can
// hang a switch on it. The y counts down from the top of the box: rows are 190 high and placed 220
// apart, which leaves a gap of 30.
engine::GameObject& Row(engine::GameObject& box, const char* name, float y, const std::string& caption, void (*icon)(engine::GameObject&)) {
    auto& row = ui::AddImage(box, name, Place::At({0.5f, 1}, {0, y}, {840, 190}), colors::panelInset);
    row.cornerRadius = 34;
    row.raycastTarget = false;
    auto& disc = ui::AddImage(row.gameObject(), "Icon", Place::At({0, 0.5f}, {90, 0}, {120, 120}), colors::panel, "circle");
    // With the pivot in the middle, the 90 above is the disc's centre, so the disc covers 30 to
    // 150 from the row's left edge. The caption starts at 170.
    disc.rectTransform().pivot = {0.5f, 0.5f};
    disc.raycastTarget = false;
    icon(disc.gameObject());
    ui::AddText(row.gameObject(), "Caption", Place::At({0, 0.5f}, {170, 0}, {400, 90}), caption, 48, colors::text,
                engine::TextAnchor::MiddleLeft)
        .rectTransform()
        .pivot = {0, 0.5f};
    return row.gameObject();
}

void SettingsPanel(engine::GameObject& canvas, SettingsGUI& gui, const json& texts) {
    // The handlers outlive this call, so they keep a Ref and check it on each click instead of
    // holding on to the gui parameter.
    engine::Ref<SettingsGUI> ref(gui);
    // Wraps a method without arguments into a click handler. The inner lambda copies the Ref and
    // the method pointer, since call itself is gone by the time of a click. Methods that take a
    // flag have their own lambdas below.
    auto call = [ref](void (SettingsGUI::*f)()) {
        return [ref, f] {
            if (auto* g = ref.get()) (g->*f)();
        };
    };
    engine::GameObject* box = nullptr;
    engine::GameObject& modal = Modal(canvas, "SettingsPanel", Text(texts, "title", "SETTINGS"), {940, 1180}, box);
    gui.settingsPanel = engine::Ref<engine::GameObject>(modal);
    ui::AddButton(*box, "Close", Place::At({1, 1}, {-24, -24}, {ui::kMinTouch, ui::kMinTouch}), "close", "", 0, [ref] {
        if (auto* g = ref.get()) g->OnClickSettings(false);
    });

    engine::GameObject& musicRow = Row(*box, "Music", -200, Text(texts, "music", "MUSIC"), NoteIcon);
    // The component keeps the switch's image so that it can change the look later. The names
    // passed for the two looks come from the component itself, so both sides use the same ones.
    gui.music = engine::Ref<engine::Image>(
        Switch(musicRow, "MusicSwitch", gui.musicON, gui.musicOFF, texts, call(&SettingsGUI::OnClickMusic)));
    engine::GameObject& soundRow = Row(*box, "Sound", -420, Text(texts, "sound", "SOUND EFFECTS"), SpeakerIcon);
    gui.sound = engine::Ref<engine::Image>(
        Switch(soundRow, "SoundSwitch", gui.soundON, gui.soundOFF, texts, call(&SettingsGUI::OnClickSound)));
    engine::GameObject& vibrationRow = Row(*box, "Vibration", -640, Text(texts, "vibration", "VIBRATION"), PhoneIcon);
    gui.vibration = engine::Ref<engine::Image>(Switch(vibrationRow, "VibrationSwitch", gui.vibrationON, gui.vibrationOFF, texts,
                                                      call(&SettingsGUI::OnClickVibration)));

    ui::ButtonParts tutorial = ui::AddButton(*box, "TutorialButton", Place::At({0.5f, 0}, {0, 70}, {640, 170}), "button_green",
                                             Text(texts, "tutorialButton", "HOW TO PLAY"), 56, [ref] {
                                                 if (auto* g = ref.get()) g->OnClickTutorial(true);
                                             });
    (void)tutorial;
}

// ---- The tutorial panel.

void TutorialPanel(engine::GameObject& canvas, SettingsGUI& gui, const json& c, const json& texts) {
    engine::Ref<SettingsGUI> ref(gui);
    const glm::vec2 size{1000, 1600};
    engine::GameObject& scrim = ui::AddImage(canvas, "TutorialPanel", Place::Stretch(), colors::scrim).gameObject();
    gui.tutorialPanel = engine::Ref<engine::GameObject>(scrim);
    auto& boxImg = ui::AddImage(scrim, "Box", Place::At({0.5f, 0.5f}, {0, -20}, size), colors::panel);
    boxImg.cornerRadius = 44;
    engine::GameObject& box = boxImg.gameObject();

    ui::AddText(box, "Title", Place::At({0.5f, 1}, {0, -44}, {520, 90}), Text(texts, "tutorialTitle", "HOW TO PLAY"), 60,
                colors::text);
    gui.pageNumT = engine::Ref<engine::Text>(ui::AddText(box, "PageNum", Place::At({0, 1}, {40, -44}, {180, 90}), "1/1", 48,
                                                         colors::textDim, engine::TextAnchor::MiddleLeft));
    // Makes the position above count from the text's top left corner, so the page number keeps its
    // left margin. The Ref has to be assigned before this line, which goes through it.
    gui.pageNumT->rectTransform().pivot = {0, 1};
    ui::ButtonParts skip = ui::AddButton(box, "TutorialSkip", Place::At({1, 1}, {-30, -24}, {220, ui::kMinTouch}), "button_gray",
                                         Text(texts, "skip", "SKIP"), 46, [ref] {
                                             if (auto* g = ref.get()) g->OnClickTutorial(false);
                                         });
    skip.image->rectTransform().pivot = {1, 1};

    // The page picture: every page's drawing under one image, only the current one shown.
    const glm::vec2 pic{920, 640};
    // Fully transparent: it serves only as the parent of the page drawings and as the handle the
    // component keeps.
    auto& page = ui::AddImage(box, "Page", Place::At({0.5f, 1}, {0, -170}, pic), {0, 0, 0, 0});
    page.rectTransform().pivot = {0.5f, 1};
    page.raycastTarget = false;
    gui.tutorialPage = engine::Ref<engine::Image>(page);
    // Needs the page list to be filled already; with an empty list no drawing is made at all. The
    // group is created before the lookup, so even an unknown name gets an object of its own, just
    // an empty one.
    for (const std::string& name : gui.pages) {
        engine::GameObject& g = Group(page.gameObject(), name);
        auto it = PagePictures().find(name);
        if (it != PagePictures().end()) {
            it->second(g, pic);
        } else {
            // An unknown picture name is logged and the loop goes on, so a typing error in the
            // content costs one drawing and not the whole panel.
            platform::WriteLog("settings.json: no page picture \"" + name + "\"");
        }
    }

    // The presenter, beside a speech bubble that the typewriter fills.
    auto& presenter = ui::AddImage(box, "Character", Place::At({0, 0}, {40, 230}, {300, 470}), {0, 0, 0, 0});
    presenter.rectTransform().pivot = {0, 0};
    presenter.raycastTarget = false;
    gui.characterImg = engine::Ref<engine::Image>(presenter);
    for (const std::string& name : gui.character) {
        auto it = PresenterPictures().find(name);
        // Unlike the pages, an unknown presenter name is not logged but drawn waving. The group
        // still carries the name from the content, so it can be found under it.
        Presenter(presenter.gameObject(), name, it != PresenterPictures().end() ? it->second : Pose::Wave);
    }
    auto& bubble = ui::AddImage(box, "Bubble", Place::At({0, 0}, {360, 230}, {600, 480}), kBubble);
    bubble.rectTransform().pivot = {0, 0};
    bubble.cornerRadius = 40;
    bubble.raycastTarget = false;
    // A square turned by 45 degrees and centred on the bubble's left edge, since the bubble is 600
    // wide. About 35 of it sticks out towards the presenter, level with the head.
    Shape(bubble.gameObject(), "Tail", {-300, 150}, {50, 50}, kBubble, "", 6, 45);
    // Stretched over the bubble and reduced by 60 and 56, which leaves margins of 30 at the sides
    // and 28 above and below. The text starts empty because the typing fills it.
    auto& text = ui::AddText(bubble.gameObject(), "Text", Place{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-60, -56}}, "", 46,
                             colors::onButton, engine::TextAnchor::UpperLeft);
    // Sits on the same object as the text it types into.
    text.gameObject().AddComponent<TextWriterEffect>();
    gui.tutorialStrT = engine::Ref<engine::Text>(text);

    // Created without a caption, because the label is added separately below: it must leave room
    // for the arrow, and the component keeps a Ref to it.
    ui::ButtonParts next = ui::AddButton(box, "TutorialNext", Place::At({1, 0}, {-40, 50}, {420, 150}), "button_green", "", 0, [ref] {
        if (auto* g = ref.get()) g->OnClickNext();
    });
    next.image->rectTransform().pivot = {1, 0};
    // Shifted left by 30 and narrowed by 60, so on the 420 wide button it covers 0 to 360 and the
    // right end stays free for the arrow. It shows the text set in BuildSettingsPanel, which must
    // therefore run first.
    gui.nextT = engine::Ref<engine::Text>(ui::AddText(next.image->gameObject(), "Label", Place{{0, 0}, {1, 1}, {0.5f, 0.5f}, {-30, 0}, {-60, 0}},
                                                      gui.nextText, 58, colors::onButton));
    auto& arrow = ui::AddImage(next.image->gameObject(), "Arrow", Place::At({1, 0.5f}, {-70, 0}, {70, 70}), colors::onButton, "arrow");
    arrow.rectTransform().pivot = {0.5f, 0.5f};  // turns on its centre
    arrow.raycastTarget = false;
    // Turns the upward arrow picture to point right.
    arrow.gameObject().transform.SetLocalEulerAngles({0, 0, -90});
    gui.arrow = engine::Ref<engine::GameObject>(arrow.gameObject());
    (void)c;
}

}  // namespace

// Loads the content, fills the component with texts, pages and presenter names, and only then
// builds the interface. The order matters, because the panel builders read those lists and texts
// from the component. The gear button goes on the HUD's canvas and both panels on the other one.
void BuildSettingsPanel(engine::Scene& scene, engine::GameObject& hudCanvas, engine::GameObject& panelsCanvas) {
    json c = LoadContent("settings");
    // Without a texts block this is an empty object, and each caption falls back to the English
    // wording given in the code.
    json texts = c.value("texts", json::object());
    auto* gui = scene.CreateObject("SettingsGUI").AddComponent<SettingsGUI>();
    gui->nextText = Text(texts, "next", "NEXT");
    gui->closeText = Text(texts, "close", "CLOSE");
    // The component's own value serves as the default, so it is defined in one place only.
    gui->openAtFirstLaunch = c.value("openAtFirstLaunch", gui->openAtFirstLaunch);
    for (const json& p : c.value("pages", json::array())) {
        // Both lists grow together, so the same index always means the same page. A missing field
        // adds an empty string instead of being skipped, which would shift later texts onto the
        // wrong pictures.
        gui->pages.push_back(p.value("picture", std::string()));
        gui->tutorialStr.push_back(p.value("text", std::string()));
    }
    gui->character = c.value("presenter", std::vector<std::string>{"presenter_wave", "presenter_point", "presenter_cheer"});
    engine::Ref<SettingsGUI> ref(gui);

    // The gear under the other round buttons down the left edge.
    ui::ButtonParts b = ui::AddButton(hudCanvas, "SettingsButton", Place::At({0, 1}, {28, c.value("buttonY", -890.0f)}, {150, 150}), "",
                                      "", 0, [ref] {
                                          if (auto* g = ref.get()) g->OnClickSettings(true);
                                      });
    // The button has no picture, so this colour and the corner radius are its whole look.
    b.image->color = kGear;
    b.image->cornerRadius = 36;
    engine::GameObject& icon = ui::Element(b.image->gameObject(), "Gear", Place::Stretch());
    // The hole gets the tile's colour, as nothing is really cut out of the disc.
    Gear(icon, 104, palette::white, kGear);
    auto& caption = ui::AddText(b.image->gameObject(), "Caption", Place::At({0.5f, 0}, {0, -48}, {240, 50}),
                                Text(texts, "buttonCaption", "SETTINGS"), 40, colors::text);
    // The caption hangs below the tile, directly over the scene, and the dark outline keeps it
    // readable on bright ground.
    caption.outlineColor = {0, 0, 0, 0.9f};

    // Built before the tutorial on the same canvas, so the tutorial, opened from a button in this
    // panel, is drawn over it.
    SettingsPanel(panelsCanvas, *gui, texts);
    TutorialPanel(panelsCanvas, *gui, c, texts);
}

}  // namespace game
