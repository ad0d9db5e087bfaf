// The press conference: its room away from the site with the interviewee, the reporters and
// their flashing cameras, the interview's interface, the invitation and the reward panel.
#include <string>

#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "game/conference/ConferenceRoom.h"
#include "game/scene/Content.h"
#include "game/scene/Palette.h"
#include "game/scene/Props.h"
#include "game/scene/Scenes.h"
#include "game/scene/UiBuilder.h"
#include "game/ui/InGameGUI.h"

namespace game {

namespace {

using engine::MeshKind;
using json = nlohmann::json;
using props::Glow;
using props::M;
using props::Prop;
using ui::Place;
namespace colors = ui::colors;

constexpr glm::vec4 kSkin{0.93f, 0.76f, 0.62f, 1}, kSuit{0.16f, 0.22f, 0.4f, 1}, kHair{0.25f, 0.16f, 0.1f, 1};
constexpr glm::vec4 kNeutralMouth{0.35f, 0.16f, 0.14f, 1}, kHappyMouth{0.92f, 0.3f, 0.35f, 1};

// Each call makes a new clip object that carries its own volume, so the level is set here and not
// on the audio source.
std::shared_ptr<engine::AudioClip> Clip(const char* name, float volume) {
    return std::make_shared<engine::AudioClip>(engine::AudioClip{name, volume});
}

// A seated reporter seen from behind, with a camera whose flash goes off now and then.
engine::GameObject& Reporter(engine::Scene& scene, engine::Transform& room, glm::vec3 at, glm::vec4 coat) {
    engine::GameObject& r = scene.CreateObject("Reporter", &room);
    r.transform.SetLocalPosition(at);
    // The parts are placed relative to the reporter, with +z leading to the stage: the chair sits
    // slightly behind the body, and the camera and its flash are held out in front.
    Prop(scene, "Chair", MeshKind::Box, {0, 0.45f, -0.2f}, {0.9f, 0.9f, 0.9f}, 0, {M(palette::trim)}, &r.transform);
    Prop(scene, "Body", MeshKind::Cylinder, {0, 1.35f, 0}, {0.8f, 1.1f, 0.6f}, 0, {M(coat)}, &r.transform);
    Prop(scene, "Head", MeshKind::Sphere, {0, 2.15f, 0}, glm::vec3(0.55f), 0, {M(kHair)}, &r.transform);
    Prop(scene, "Camera", MeshKind::Box, {0.35f, 1.9f, 0.45f}, {0.45f, 0.3f, 0.3f}, 0, {M({0.1f, 0.1f, 0.12f, 1})}, &r.transform);
    engine::GameObject& flash =
        Prop(scene, "Flash", MeshKind::Sphere, {0.35f, 2.0f, 0.7f}, glm::vec3(0.7f), 0, {Glow({1.0f, 1.0f, 0.9f, 1})}, &r.transform);
    return flash;
}

// Everything hangs from one root object, so the positions below are local to the room and moving
// the root moves the whole set. Along the way it fills in the ConferenceRoom's face, animator,
// flashes, camera and sounds.
void Room(engine::Scene& scene, ConferenceRoom& cr, glm::vec3 at) {
    engine::GameObject& room = scene.CreateObject("ConferenceRoom3D");
    room.transform.SetLocalPosition(at);
    engine::Transform& t = room.transform;
    // Centred at -0.1 with a thickness of 0.2, so its upper face is exactly at height 0, the level
    // the other props count from.
    Prop(scene, "Floor", MeshKind::Box, {0, -0.1f, 0}, {18, 0.2f, 14}, 0, {M({0.55f, 0.22f, 0.2f, 1})}, &t);
    Prop(scene, "BackWall", MeshKind::Box, {0, 3.5f, 6}, {18, 7, 0.3f}, 0, {M({0.18f, 0.27f, 0.48f, 1})}, &t);
    // The side walls stand on the edges of the 18-wide floor. No wall closes the -z side, because
    // the interview camera looks in from there.
    for (float x : {-9.0f, 9.0f}) Prop(scene, "SideWall", MeshKind::Box, {x, 3.5f, 0}, {0.3f, 7, 14}, 0, {M({0.22f, 0.3f, 0.5f, 1})}, &t);
    // The backdrop with the station's colours, and the stage with its desk.
    Prop(scene, "Backdrop", MeshKind::Box, {0, 4.2f, 5.8f}, {9, 3.2f, 0.1f}, 0, {M(palette::white)}, &t);
    // Set a little nearer to the camera than the backdrop, whose front face is at 5.75, so the two
    // surfaces don't flicker through each other.
    Prop(scene, "BackdropStripe", MeshKind::Box, {0, 4.9f, 5.72f}, {9, 0.5f, 0.1f}, 0, {Glow({0.95f, 0.33f, 0.25f, 1})}, &t);
    for (float x : {-3.3f, 3.3f}) {
        // The quarter turn stands the flat cylinder on its edge, so that its round face points at
        // the camera.
        Prop(scene, "Logo", MeshKind::Cylinder, {x, 4.1f, 5.7f}, {1.1f, 0.1f, 1.1f}, 0, {Glow({1.0f, 0.84f, 0.3f, 1})}, &t)
            .transform.SetLocalEulerAngles({90, 0, 0});
    }
    // The top of the stage is at 0.25 + 0.25 = 0.5. The desk's underside and the interviewee's
    // root are at that same height, so raising the stage means raising them too.
    Prop(scene, "Stage", MeshKind::Box, {0, 0.25f, 3.6f}, {10, 0.5f, 4}, 0, {M({0.3f, 0.2f, 0.14f, 1})}, &t);
    Prop(scene, "Desk", MeshKind::Box, {0, 1.1f, 2.6f}, {4.2f, 1.2f, 1.0f}, 0, {M(palette::white)}, &t);
    Prop(scene, "DeskFront", MeshKind::Box, {0, 1.1f, 2.08f}, {4.2f, 0.4f, 0.05f}, 0, {Glow({0.95f, 0.33f, 0.25f, 1})}, &t);
    for (float x : {-1.2f, 0.4f, 1.3f}) {
        // The stands are 0.6 high around 2.0, so they start at 1.7, the desk's top, and end at
        // 2.3, just inside the heads.
        Prop(scene, "Mic", MeshKind::Cylinder, {x, 2.0f, 2.5f}, {0.08f, 0.6f, 0.08f}, 0, {M({0.1f, 0.1f, 0.12f, 1})}, &t);
        Prop(scene, "MicHead", MeshKind::Sphere, {x, 2.35f, 2.5f}, glm::vec3(0.2f), 0, {M({0.2f, 0.2f, 0.24f, 1})}, &t);
    }

    // The station owner being interviewed, behind the desk.
    engine::GameObject& owner = scene.CreateObject("Interviewee", &t);
    owner.transform.SetLocalPosition({0, 0.5f, 3.4f});
    // Turned to face the reporters and the camera. The tie, eyes and mouth therefore have positive
    // z in his own space, although they point towards the room's -z.
    owner.transform.SetLocalEulerAngles({0, 180, 0});
    Prop(scene, "Body", MeshKind::Cylinder, {0, 1.5f, 0}, {1.1f, 1.5f, 0.8f}, 0, {M(kSuit)}, &owner.transform);
    Prop(scene, "Tie", MeshKind::Box, {0, 1.7f, 0.42f}, {0.18f, 0.8f, 0.05f}, 0, {M({0.9f, 0.3f, 0.25f, 1})}, &owner.transform);
    Prop(scene, "Head", MeshKind::Sphere, {0, 2.75f, 0}, {0.85f, 0.95f, 0.85f}, 0, {M(kSkin)}, &owner.transform);
    Prop(scene, "Hair", MeshKind::Sphere, {0, 3.05f, -0.08f}, {0.9f, 0.5f, 0.85f}, 0, {M(kHair)}, &owner.transform);
    for (float x : {-0.18f, 0.18f}) {
        Prop(scene, "Eye", MeshKind::Sphere, {x, 2.85f, 0.4f}, glm::vec3(0.12f), 0, {M({0.1f, 0.1f, 0.12f, 1})}, &owner.transform);
    }
    // Slot 1 of the face carries the expression; the mouth shows it.
    engine::GameObject& mouth =
        Prop(scene, "Face", MeshKind::Box, {0, 2.55f, 0.42f}, {0.32f, 0.09f, 0.05f}, 0, {M(kNeutralMouth), M(kNeutralMouth)}, &owner.transform);
    // The renderer is kept so that its second material can be exchanged. Both slots start out
    // neutral, so he begins without a smile.
    cr.faceExpression = engine::Ref<engine::MeshRenderer>(mouth.GetComponent<engine::MeshRenderer>());
    // The position in this list matters: 0 is neutral and 1 is happy.
    cr.expressions = {M(kNeutralMouth), M(kHappyMouth)};
    cr.anim = engine::Ref<engine::Animator>(owner.AddComponent<engine::Animator>());

    // One coat for each x in the loop below. A fifth reporter needs a fifth coat, or the index
    // runs past the end of the array.
    const glm::vec4 coats[] = {{0.3f, 0.5f, 0.35f, 1}, {0.55f, 0.3f, 0.5f, 1}, {0.6f, 0.5f, 0.3f, 1}, {0.35f, 0.4f, 0.6f, 1}};
    int n = 0;
    for (float x : {-4.5f, -1.5f, 1.5f, 4.5f}) {
        // The n % 2 staggers the row: the reporters sit at z -1.5, -2.5, -1.5 and -2.5.
        engine::GameObject& flash = Reporter(scene, t, {x, 0, -1.5f - static_cast<float>(n % 2)}, coats[n]);
        // The flashes start dark and are collected from left to right, so that they can be lit one
        // by one.
        flash.SetActive(false);
        cr.clicks.emplace_back(flash);
        ++n;
    }
    Prop(scene, "Light", MeshKind::Box, {0, 6.9f, 1}, {10, 0.1f, 0.6f}, 0, {Glow({1.0f, 0.97f, 0.85f, 1})}, &t);

    // The room's own camera, over the reporters' heads towards the stage.
    engine::GameObject& cam = scene.CreateObject("InterviewCamera", &t);
    // At z -8.5 the camera stands outside the floor, which ends at -7. Tilted down by 16 degrees,
    // its centre line reaches about height 1.8 at the interviewee, so his head at 3.25 is in the
    // upper half of the picture, above the question panel.
    cam.transform.SetLocalPosition({0, 5.2f, -8.5f});
    cam.transform.SetLocalEulerAngles({16, 0, 0});
    auto* camera = cam.AddComponent<engine::Camera>();
    camera->fieldOfView = 52;
    camera->nearClip = 0.5f;
    // Ample for this set, as the back wall is only about 14.5 away from the camera.
    camera->farClip = 80;
    camera->backgroundColor = {0.1f, 0.12f, 0.2f, 1};
    cr.interviewCam = engine::Ref<engine::Camera>(camera);

    auto* tap = room.AddComponent<engine::AudioSource>();
    tap->clip = Clip("tap", 0.15f);
    cr.tap = engine::Ref<engine::AudioSource>(tap);
    engine::GameObject& crowd = scene.CreateObject("Cheering", &t);
    // Unlike the tap source, this one gets no clip of its own; the cheer is kept in the
    // cheeringClip list instead.
    auto* cheer = crowd.AddComponent<engine::AudioSource>();
    cr.cheering = engine::Ref<engine::AudioSource>(cheer);
    cr.cheeringClip = {Clip("cheering", 0.6f)};
}

// Returns the bubble for showing and hiding, and passes its text out through the last parameter.
// The text starts empty, and the bubble lets taps through.
engine::GameObject& Bubble(engine::GameObject& canvas, const char* name, glm::vec2 at, engine::Ref<engine::Text>& text) {
    auto& b = ui::AddImage(canvas, name, Place::At({0.5f, 0.5f}, at, {440, 150}), palette::white, "pill");
    b.raycastTarget = false;
    text = engine::Ref<engine::Text>(ui::AddText(b.gameObject(), "Text", Place::Stretch(), "", 54, colors::onButton));
    return b.gameObject();
}

// Builds the interview's canvas and stores its parts in the ConferenceRoom. Creation order is
// stacking order here: the blocker goes first so that the answers lie above it and stay tappable,
// and the transition goes last so that it covers them all.
void Interview(engine::Scene& scene, ConferenceRoom& cr) {
    engine::Ref<ConferenceRoom> ref(cr);
    engine::GameObject& canvas = engine::CreateCanvas(scene, "InterviewCanvas", 25);
    // Catches every tap: the station behind is not there while the interview runs.
    ui::AddImage(canvas, "Blocker", Place::Stretch(), {0, 0, 0, 0});
    cr.interviewCanvas = engine::Ref<engine::GameObject>(canvas);

    // Stretched along the bottom edge: 30 free on each side, 40 underneath, and 820 high at any
    // screen width.
    auto& panel = ui::AddImage(canvas, "QuestionPanel", Place{{0, 0}, {1, 0}, {0.5f, 0}, {0, 40}, {-60, 820}}, colors::panel);
    panel.cornerRadius = 44;
    engine::GameObject& p = panel.gameObject();
    cr.question_T = engine::Ref<engine::Text>(
        ui::AddText(p, "Question", Place::At({0.5f, 1}, {0, -40}, {940, 190}), "", 56, colors::accent));
    // The addresses of the three answer fields, in order, so that the loop can fill them by index.
    engine::Ref<engine::Text>* answers[] = {&cr.opt1_T, &cr.opt2_T, &cr.opt3_T};
    for (int i = 0; i < 3; ++i) {
        // The answers start 290, 465 and 640 below the panel's top, 150 high with gaps of 25. The
        // third ends at 790 of 820, so a fourth would need a taller panel.
        ui::ButtonParts b = ui::AddButton(p, "Answer" + std::to_string(i + 1), Place::At({0.5f, 1}, {0, -290.0f - 175.0f * i}, {900, 150}),
                                          "button_white", "", 48, [ref] {
                                              // No index is passed on: the three answers make the
                                              // same call, and the handler is not told which one
                                              // was tapped.
                                              if (auto* c = ref.get()) c->OnClickOptions();
                                          });
        b.image->color = {0.25f, 0.55f, 0.95f, 1};
        *answers[i] = engine::Ref<engine::Text>(ui::AddText(b.image->gameObject(), "Label", Place::Stretch(), "", 48, colors::text));
    }
    cr.questionPanel = engine::Ref<engine::GameObject>(p);
    // Each bubble is 440 wide and centred 250 from the middle, so they keep 60 between them
    // sideways even though their heights overlap.
    cr.leftPopup = engine::Ref<engine::GameObject>(Bubble(canvas, "LeftBubble", {-250, 420}, cr.left_T));
    cr.rightPopup = engine::Ref<engine::GameObject>(Bubble(canvas, "RightBubble", {250, 560}, cr.right_T));

    auto& fade = ui::AddImage(canvas, "RoomTransition", Place::Stretch(), {0.02f, 0.03f, 0.06f, 0.92f});
    // The fade lies over the whole canvas, so it must not take part in the tap test, or it would
    // swallow the taps meant for the answers.
    fade.raycastTarget = false;
    cr.transition = engine::Ref<engine::GameObject>(fade.gameObject());
}

// The references are split between two owners: the invitation and the HUD's transition go to
// InGameGUI, the texts, the icon and the reward panel to ConferenceRoom. The buttons all call
// ConferenceRoom.
void Panels(engine::Scene& scene, ConferenceRoom& cr, InGameGUI& hud, const json& c) {
    engine::Ref<ConferenceRoom> ref(cr);
    const json texts = c.value("texts", json::object());
    engine::GameObject& canvas = engine::CreateCanvas(scene, "ConferencePanels", 22);

    // The invitation.
    engine::GameObject& invite = ui::AddImage(canvas, "ConferenceInvite", Place::Stretch(), colors::scrim).gameObject();
    auto& box = ui::AddImage(invite, "Box", Place::At({0.5f, 0.5f}, {0, 0}, {920, 900}), colors::panel);
    box.cornerRadius = 44;
    engine::GameObject& b = box.gameObject();
    ui::AddText(b, "Title", Place::At({0.5f, 1}, {0, -50}, {840, 90}), texts.value("inviteTitle", std::string("PRESS CONFERENCE")), 64,
                colors::accent);
    auto& pic = ui::AddImage(b, "Icon", Place::At({0.5f, 1}, {0, -330}, {220, 220}), glm::vec4(1.0f), "icon_car");
    pic.raycastTarget = false;
    // Kept so that the picture can be changed for each invitation; icon_car is the same default
    // that an invitation without an icon gets.
    cr.icon = engine::Ref<engine::Image>(pic);
    cr.invite_T = engine::Ref<engine::Text>(ui::AddText(b, "InviteText", Place::At({0.5f, 1}, {0, -520}, {840, 150}), "", 48, colors::text));
    // Accept spans -10 to 370 and decline -370 to -70 around the middle, so the uneven pair still
    // fills the box evenly, with 60 between them.
    ui::AddButton(b, "AcceptButton", Place::At({0.5f, 0}, {180, 60}, {380, 160}), "button_green", texts.value("accept", std::string("GO!")), 60,
                  [ref] {
                      if (auto* r = ref.get()) r->OnClickStart();
                  });
    ui::AddButton(b, "DeclineButton", Place::At({0.5f, 0}, {-220, 60}, {300, 160}), "button_gray", texts.value("decline", std::string("LATER")),
                  52, [ref] {
                      if (auto* r = ref.get()) r->ClosePanel();
                  });
    // Hidden only after its children are built. The whole screen-wide scrim is handed over, so
    // showing it also blocks what lies behind.
    invite.SetActive(false);
    hud.conferencePanel = engine::Ref<engine::GameObject>(invite);

    // The reward.
    engine::GameObject& reward = ui::AddImage(canvas, "ConferenceReward", Place::Stretch(), colors::scrim).gameObject();
    auto& rbox = ui::AddImage(reward, "Box", Place::At({0.5f, 0.5f}, {0, 0}, {920, 980}), colors::panel);
    rbox.cornerRadius = 44;
    engine::GameObject& r = rbox.gameObject();
    ui::AddText(r, "Title", Place::At({0.5f, 1}, {0, -50}, {840, 90}), texts.value("rewardTitle", std::string("GREAT INTERVIEW!")), 64,
                colors::accent);
    // This text falls back to an empty string, so the line stays blank unless the content supplies
    // one.
    ui::AddText(r, "About", Place::At({0.5f, 1}, {0, -160}, {840, 80}), texts.value("rewardAbout", std::string()), 44, colors::textDim);
    // Builds one reward line and passes its amount text out through the last parameter. It
    // captures by reference, which is fine because it is only called within this function.
    auto row = [&](const char* name, float y, const char* sprite, glm::vec4 tint, engine::Ref<engine::Text>& text) {
        auto& line = ui::AddImage(r, name, Place::At({0.5f, 1}, {0, y}, {780, 160}), colors::panelInset);
        line.cornerRadius = 40;
        line.raycastTarget = false;
        auto& ic = ui::AddImage(line.gameObject(), "Icon", Place::At({0, 0.5f}, {110, 0}, {110, 110}), tint, sprite);
        ic.raycastTarget = false;
        text = engine::Ref<engine::Text>(
            ui::AddText(line.gameObject(), "Amount", Place{{0, 0}, {1, 1}, {0.5f, 0.5f}, {60, 0}, {-220, 0}}, "0", 84, colors::accent));
    };
    row("Coins", -270, "coin", colors::coin, cr.coin_T);
    // The lines are 160 high and start 190 apart, which leaves a gap of 30.
    row("Diamonds", -460, "diamond", colors::diamond, cr.diamond_T);
    ui::AddButton(r, "ConferenceClaim", Place::At({0.5f, 0}, {0, 70}, {600, 180}), "button_green", texts.value("claim", std::string("CLAIM")), 64,
                  [ref] {
                      if (auto* room = ref.get()) room->OnClickClaimBtn();
                  });
    reward.SetActive(false);
    cr.rewardPanel = engine::Ref<engine::GameObject>(reward);

    // The HUD's own transition, over everything on the way back to the station.
    auto& fade = ui::AddImage(canvas, "HudTransition", Place::Stretch(), {0.02f, 0.03f, 0.06f, 0.92f});
    // Created last, so it covers both panels, yet it lets taps through. It starts hidden and has
    // the same colour as the interview's own transition.
    fade.raycastTarget = false;
    fade.gameObject().SetActive(false);
    hud.transition = engine::Ref<engine::GameObject>(fade.gameObject());
}

}  // namespace

// Reads the content into a new ConferenceRoom first, then builds the set, the interview and the
// panels around it. The HUD has to be in the scene already; without it, nothing is created.
void BuildConference(engine::Scene& scene, const nlohmann::json& layout) {
    InGameGUI* hud = scene.FindObjectOfType<InGameGUI>();
    if (!hud) return;
    engine::Camera* main = nullptr;
    for (const auto& go : scene.objects()) {
        // The loop doesn't stop at the first match, so the last camera tagged MainCamera wins. It
        // runs before the interview camera is created.
        if (auto* cam = go->GetComponent<engine::Camera>(); cam && go->CompareTag("MainCamera")) main = cam;
    }
    const json c = LoadContent("conference");
    // The component gets an object of its own, apart from the 3D set and the canvases, so hiding
    // any of those leaves it active.
    auto* cr = scene.CreateObject("ConferenceRoom").AddComponent<ConferenceRoom>();
    for (const json& q : c.value("questions", json::array())) {
        const auto a = q.value("a", std::vector<std::string>{});
        // An entry needs three answers. One with fewer, or with none listed, is dropped, and any
        // beyond the third are ignored.
        if (a.size() < 3) continue;
        cr->QuestionAndOptions.push_back({q.value("q", std::string()), a[0], a[1], a[2]});
    }
    // Each quiz asks three distinct questions: a bank smaller than that asks fewer.
    for (QuestionSets& set : cr->questionSets) set.questionAndOptions.resize(std::min<size_t>(3, cr->QuestionAndOptions.size()));
    cr->compliments = c.value("compliments", std::vector<std::string>{"Great!"});
    for (const json& i : c.value("invites", json::array())) {
        // The two lists run in parallel: text and icon are added together, so one index fits both.
        // Missing fields get a default instead of being skipped, which keeps them aligned.
        cr->inviteTexts.push_back(i.value("text", std::string()));
        cr->iconImages.push_back(i.value("icon", std::string("icon_car")));
    }
    const glm::vec3 room = Vec3(c.value("room", json::object()), "at", {90, 0, 0});
    // An offset from the room, so it follows when the room is moved: the default room at (90, 0,
    // 0) gives (90, 36, -24).
    cr->roomPos = room + glm::vec3(0, 36, -24);
    // Read from the scene's layout and not from the conference content, so it uses the same start
    // value as the layout's camera entry.
    cr->camPos = Vec3(layout.value("camera", json::object()), "start", {5.5f, 34, -24});
    if (main) cr->mainCam = engine::Ref<engine::Camera>(main);
    for (const auto& go : scene.objects()) {
        // Matched by exact name, and only among objects that exist by now. BuildBoostHud and the
        // builders of the other two must therefore run first, and renaming one of these canvases
        // means changing it here as well.
        if (go->name == "WorldCanvas" || go->name == "BoostHud" || go->name == "TaskCards") cr->stationViewOnly.emplace_back(go.get());
    }
    Room(scene, *cr, room);
    Interview(scene, *cr);
    Panels(scene, *cr, *hud, c);
}

}  // namespace game
