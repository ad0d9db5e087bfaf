// The station site from content/layout.json and content/stations.json: the road with
// its route points, the decision point and the exit, and every station with its slots.
#include <string>

#include "engine/Audio.h"
#include "engine/Runtime.h"
#include "engine/rendering/ParticleSystem.h"
#include "engine/rendering/SpriteRenderer.h"
#include "engine/rendering/WorldAnchor.h"
#include "engine/ui/Canvas.h"
#include "game/scene/Content.h"
#include "game/scene/Palette.h"
#include "game/scene/Props.h"
#include "game/scene/Scenes.h"
#include "game/scene/StationPanels.h"
#include "game/scene/UiBuilder.h"
#include "game/stations/GasStationManager.h"
#include "game/stations/GasStationSlots.h"
#include "game/stations/StationManager.h"
#include "game/stations/UpgradeStations.h"
#include "game/traffic/CarMovement.h"
#include "game/traffic/CarRoute.h"

namespace game {

namespace {

using engine::MeshKind;
using props::Glow;
using props::M;
using props::Prop;
using props::Volume;
using json = nlohmann::json;



// Road volumes reach only the lower half of a car, so a tap from above meets the car's
// roof before any volume it stands in.
constexpr float kVolumeY = 0.5f, kVolumeHeight = 1.0f;
// A car entering a slot's line stops with its centre this far before it.
constexpr float kCarToStop = 2.6f;

struct Site {
    float laneX[2] = {-5.25f, -1.75f};
    float roadX = -3.5f;
    float rowOffset = 2.7f;
    float turnHeading = 90, turnBeforeRow = 1.5f;
    float stopX = 14, stopWidth = 1, stopHeading = 90;
    float exitTurnX = 17.2f, exitHeading = 0, exitFromZ = -10, exitToZ = 70;
    float exitRoadX = 18.6f, exitEndZ = 84;
    float startZ = -60, endZ = 72, decisionZ = -13;
    float drawFromZ = -160, drawToZ = 220;
    float stationX = 8;  // where a station's own objects are laid out from

    // A station's lot, in its own frame: from a little past the main road to just short of
    // the exit road, so that nothing of it lies on a road the cars drive.
    float LotCentre() const { return 0.5f * (roadX + 6.5f + exitRoadX - 3.2f) - stationX; }
    float LotWidth() const { return exitRoadX - 3.2f - (roadX + 6.5f); }
    // Its driving lanes join the two roads' kerbs.
    float LaneCentre() const {
        return 0.5f * (roadX + props::kRoadHalfWidth + exitRoadX - props::kExitRoadHalfWidth) - stationX;
    }
    float LaneLength() const { return exitRoadX - props::kExitRoadHalfWidth - (roadX + props::kRoadHalfWidth); }
};

Site ReadSite(const json& c) {
    Site s;
    json road = c.value("road", json::object());
    if (road.contains("laneX") && road["laneX"].size() == 2) {
        s.laneX[0] = road["laneX"][0].get<float>();
        s.laneX[1] = road["laneX"][1].get<float>();
    }
    s.roadX = 0.5f * (s.laneX[0] + s.laneX[1]);
    s.startZ = road.value("startZ", s.startZ);
    s.endZ = road.value("endZ", s.endZ);
    s.drawFromZ = road.value("drawFromZ", s.drawFromZ);
    s.drawToZ = road.value("drawToZ", s.drawToZ);
    s.decisionZ = c.value("decisionPoint", json::object()).value("z", s.decisionZ);
    s.rowOffset = c.value("slotRowOffset", s.rowOffset);
    json turn = c.value("turnIn", json::object());
    s.turnHeading = turn.value("heading", s.turnHeading);
    s.turnBeforeRow = turn.value("zBeforeRow", s.turnBeforeRow);
    json stop = c.value("slotStop", json::object());
    s.stopX = stop.value("x", s.stopX);
    s.stopWidth = stop.value("width", s.stopWidth);
    s.stopHeading = stop.value("heading", s.stopHeading);
    json exitTurn = c.value("exitTurn", json::object());
    s.exitTurnX = exitTurn.value("x", s.exitTurnX);
    s.exitHeading = exitTurn.value("heading", s.exitHeading);
    s.exitFromZ = exitTurn.value("fromZ", s.exitFromZ);
    s.exitToZ = exitTurn.value("toZ", s.exitToZ);
    json exitRoad = c.value("exitRoad", json::object());
    s.exitRoadX = exitRoad.value("x", s.exitRoadX);
    s.exitEndZ = exitRoad.value("endZ", s.exitEndZ);
    return s;
}

CarRoute& RoutePoint(engine::Scene& scene, std::string name, glm::vec3 at, glm::vec3 size, Stations station,
                     StationCount slot, SpawnPoint lane, float heading) {
    engine::BoxCollider& box = Volume(scene, std::move(name), at, size);
    box.gameObject().tag = "Turn";
    box.SetListensTo(kCarLayer);  // it acts on cars only (the cars still hear it)
    auto* r = box.gameObject().AddComponent<CarRoute>();
    r->selectedStation = station;
    r->selectedSlot = slot;
    r->selectedSpawnPoint = lane;
    r->carTurnValues = {heading};
    return *r;
}

void Roads(engine::Scene& scene, const Site& s) {
    engine::GameObject& road = scene.CreateObject("Road");
    for (float z = s.drawFromZ + 5; z < s.drawToZ; z += 10) {
        Prop(scene, "RoadPiece", MeshKind::RoadPiece, {s.roadX, 0, z}, glm::vec3(1), 0,
             {M(palette::asphalt), M(palette::marking), M(palette::kerb)}, &road.transform);
    }
    engine::GameObject& exit = scene.CreateObject("ExitRoad");
    for (float z = s.exitFromZ - 5; z < s.drawToZ; z += 10) {
        Prop(scene, "RoadPiece", MeshKind::RoadPiece, {s.exitRoadX, 0, z}, {0.75f, 1, 1}, 0,
             {M(palette::asphalt), M(palette::asphalt), M(palette::kerb)}, &exit.transform);
    }
}

// The route of cars on the road: wait or be given a slot here, then turn into it.
void Routing(engine::Scene& scene, const Site& s) {
    CarRoute& decision = RoutePoint(scene, "DecisionPoint", {s.roadX, kVolumeY, s.decisionZ}, {7, kVolumeHeight, 1}, Stations::checkPoint,
                                    StationCount::None, SpawnPoint::point_1, 0);
    (void)decision;
    float exitLength = s.exitToZ - s.exitFromZ;
    RoutePoint(scene, "ExitTurn", {s.exitTurnX, kVolumeY, s.exitFromZ + exitLength * 0.5f}, {0.6f, kVolumeHeight, exitLength},
               Stations::EXIT, StationCount::Exit, SpawnPoint::Exit, s.exitHeading);
    engine::BoxCollider& end = Volume(scene, "RoadEnd", {s.exitRoadX, kVolumeY, s.exitEndZ}, {8, kVolumeHeight, 1});
    end.gameObject().tag = "Destroy";
    end.SetListensTo(0);  // no code of its own: the cars hear it
    // No car should reach the far end of the main road; if one ever does, it leaves there.
    engine::BoxCollider& far = Volume(scene, "MainRoadEnd", {s.roadX, kVolumeY, s.endZ}, {8, kVolumeHeight, 1});
    far.gameObject().tag = "Destroy";
    far.SetListensTo(0);
}

// A roof over served cars: the station's colour, see-through.
glm::vec4 Glass(glm::vec4 color) { return {glm::vec3(color), palette::kRoofGlassAlpha}; }

engine::GameObject& WorldLabel(engine::GameObject& canvas, std::string name, engine::GameObject& target,
                               glm::vec3 offset, glm::vec2 size) {
    engine::GameObject& go = ui::Element(canvas, std::move(name), ui::Place::At({0.5f, 0.5f}, {0, 0}, size));
    auto* anchor = go.AddComponent<engine::WorldAnchor>();
    anchor->target = engine::Ref<engine::GameObject>(target);
    anchor->worldOffset = offset;
    return go;
}

void StationModel(engine::Scene& scene, Stations kind, glm::vec4 color, const std::vector<float>& rows,
                  const Site& s, float zc, engine::Transform* parent) {
    // Local frame: x from the road edge, z from the station's centre row.
    float x0 = s.stopX - s.stationX;
    // Lanes before the forecourt they lie on, so the concrete under them is never shaded.
    for (float row : rows) {
        Prop(scene, "Lane", MeshKind::Box, {s.LaneCentre(), 0.03f, row - zc}, {s.LaneLength(), 0.04f, 2.6f}, 0, {M(palette::asphalt)},
             parent);
    }
    Prop(scene, "Forecourt", MeshKind::Box, {s.LotCentre(), 0.02f, 0}, {s.LotWidth(), 0.04f, 12}, 0, {M(palette::concrete)}, parent);
    switch (kind) {
        case Stations::petrolPump:
        case Stations::Diesel:
            // Seen from the camera the roof falls over the back row, so its panel is
            // tinted glass: the cars being served stay in view under it.
            Prop(scene, "Canopy", MeshKind::Canopy, {x0 - 3, 0, 0}, {0.75f, 1, 0.38f}, 0,
                 {M(color), M(Glass(color), 0.6f), M(palette::white)}, parent);
            for (float dx : {-4.5f, -1.5f}) {
                Prop(scene, "Island", MeshKind::Box, {x0 + dx, 0.1f, 0}, {1.4f, 0.2f, 1.4f}, 0, {M(palette::white)}, parent);
                Prop(scene, "Pump", MeshKind::Pump, {x0 + dx, 0.2f, 0}, glm::vec3(0.9f), 0,
                     {M(color, 0.3f), M(palette::white), Glow(palette::display)}, parent);
            }
            break;
        case Stations::carWash:
            for (float side : {-1.0f, 1.0f}) {
                Prop(scene, "WashWall", MeshKind::Box, {x0 - 3, 1.6f, side * 2.3f}, {7, 3.2f, 0.4f}, 0, {M(color)}, parent);
                Prop(scene, "Brush", MeshKind::Cylinder, {x0 - 2.2f, 1.2f, side * 1.6f}, {0.8f, 2.2f, 0.8f}, 0,
                     {M(palette::brush)}, parent);
            }
            // A glass roof, so the car inside shows through the brushes' foam.
            Prop(scene, "WashRoof", MeshKind::Box, {x0 - 3, 3.35f, 0}, {7.4f, 0.3f, 5.2f}, 0, {M(Glass(color), 0.6f)}, parent);
            Prop(scene, "WashSign", MeshKind::Box, {x0 - 6.6f, 3.9f, 0}, {0.3f, 1.0f, 3.6f}, 0, {Glow(color)}, parent);
            break;
        case Stations::tyre:
            Prop(scene, "Garage", MeshKind::Box, {x0 - 3, 1.8f, 5.2f}, {8, 3.6f, 1.6f}, 0, {M(color)}, parent);
            Prop(scene, "GarageRoof", MeshKind::Wedge, {x0 - 3, 3.9f, 4.6f}, {8.4f, 0.6f, 2.6f}, 180, {M(palette::white)},
                 parent);
            for (int i = 0; i < 3; ++i) {
                Prop(scene, "Tyres", MeshKind::Cylinder, {x0 - 7.5f + 0.9f * static_cast<float>(i), 0.5f, 4.6f},
                     {0.8f, 1.0f, 0.8f}, 0, {M(palette::tyre)}, parent);
            }
            break;
        default: break;
    }
}

void LockedModel(engine::Scene& scene, const Site& s, glm::vec4 color, engine::Transform* parent) {
    float x0 = s.stopX - s.stationX;
    Prop(scene, "Lot", MeshKind::Box, {s.LotCentre(), 0.03f, 0}, {s.LotWidth(), 0.06f, 12}, 0, {M(palette::lot)}, parent);
    Prop(scene, "SalePole", MeshKind::Cylinder, {x0 - 8.5f, 1.5f, 0}, {0.2f, 3, 0.2f}, 0, {M(palette::trim)}, parent);
    Prop(scene, "SaleBoard", MeshKind::Box, {x0 - 8.5f, 3.2f, 0}, {0.25f, 1.6f, 3.0f}, 0, {M(color)}, parent);
}

engine::GameObject& LockSet(engine::Scene& scene, glm::vec3 at, const Site& s) {
    float x0 = s.stopX - s.stationX;
    engine::GameObject& set = scene.CreateObject("LockSet");
    set.transform.SetLocalPosition(at);
    Prop(scene, "Lot", MeshKind::Box, {s.LotCentre(), 0.03f, 0}, {s.LotWidth(), 0.06f, 12}, 0, {M(palette::lot)}, &set.transform);
    for (float z : {-5.5f, 5.5f}) {
        Prop(scene, "Fence", MeshKind::Box, {s.LotCentre(), 0.5f, z}, {s.LotWidth(), 0.8f, 0.15f}, 0, {M(palette::barrier)},
             &set.transform);
    }
    for (int i = 0; i < 4; ++i) {
        Prop(scene, "Cone", MeshKind::Cone, {x0 - 9.5f + 3.4f * static_cast<float>(i), 0.45f, -4}, {0.6f, 0.9f, 0.6f}, 0,
             {M(palette::cone)}, &set.transform);
    }
    return set;
}

GasStationSlots& Slot(engine::Scene& scene, engine::GameObject& canvas, StationManager& station, const Site& s,
                      float row, float zc, StationCount position, int index) {
    float x0 = s.stopX - s.stationX;
    engine::BoxCollider& box = Volume(scene, "Slot_" + std::to_string(index), {x0, kVolumeY, row - zc},
                                      {s.stopWidth, kVolumeHeight, 2.4f}, &station.transform());
    box.SetListensTo(kCarLayer);  // it acts on cars only
    engine::GameObject& go = box.gameObject();
    auto* slot = go.AddComponent<GasStationSlots>();
    slot->slotIndex = index;
    slot->stationName = station.stationName;
    slot->stationSlot = position;
    slot->carStopPos = {0, s.stopHeading, 0};
    slot->parentStation = engine::Ref<StationManager>(station);

    // Each label is anchored itself, so while it is hidden its anchor costs nothing.
    // Ring and amount sit on the served car (its centre stops kCarToStop short of the line),
    // just over its roof, so they read as the car's and never as the roof's above it.
    engine::GameObject& progress = WorldLabel(canvas, "SlotProgress", go, {-kCarToStop, 2.3f, 0}, {96, 96});
    auto* bg = progress.AddComponent<engine::Image>();
    bg->color = {0.1f, 0.12f, 0.16f, 0.8f};
    bg->sprite = "circle";
    bg->raycastTarget = false;
    auto& fill = ui::AddImage(progress, "Filler", ui::Place::At({0.5f, 0.5f}, {0, 0}, {80, 80}),
                              {0.35f, 0.9f, 0.4f, 1}, "circle");
    fill.fillMethod = engine::FillMethod::Radial360;
    fill.fillAmount = 0;
    fill.raycastTarget = false;
    slot->filler_BG = engine::Ref<engine::GameObject>(progress);
    slot->filler = engine::Ref<engine::Image>(fill);

    engine::GameObject& label = WorldLabel(canvas, "EarnCoin", go, {-kCarToStop, 3.3f, 0}, {320, 90});
    auto* text = label.AddComponent<engine::Text>();
    text->fontSize = 64;
    text->color = {1.0f, 0.85f, 0.2f, 1};
    text->outlineColor = {0.25f, 0.15f, 0.0f, 1};
    slot->earnCoin = engine::Ref<engine::GameObject>(label);
    slot->earnCoin_T = engine::Ref<engine::Text>(text);
    // Hidden until the slot shows them; a slot of a station not yet revealed never starts.
    progress.SetActive(false);
    label.SetActive(false);

    engine::GameObject& fx = scene.CreateObject("CoinFX", &go.transform);
    fx.transform.SetLocalPosition({-3.0f, 1.5f, 0});
    auto* audio = fx.AddComponent<engine::AudioSource>();
    audio->clip = std::make_shared<engine::AudioClip>(engine::AudioClip{"coin", 0.5f});
    auto* burst = fx.AddComponent<engine::ParticleSystem>();
    burst->burstCount = 14;
    burst->sprite = "coin";
    burst->startSize = 0.5f;
    slot->coinFX = engine::Ref<engine::AudioSource>(audio);

    if (station.stationName == Stations::carWash) {
        engine::GameObject& wash = scene.CreateObject("WashFX", &go.transform);
        wash.transform.SetLocalPosition({-3.0f, 2.5f, 0});
        auto* foam = wash.AddComponent<engine::ParticleSystem>();
        foam->burstCount = 30;
        foam->sprite = "circle";
        foam->startColor = {0.85f, 0.95f, 1.0f, 0.9f};
        foam->gravity = {0, -2, 0};
        foam->playOnAwake = true;
        slot->carWashFX = engine::Ref<engine::GameObject>(wash);
    }
    return *slot;
}

}  // namespace

void BuildSite(engine::Scene& scene, const json& layout) {
    json content = LoadContent("stations");
    Site s = ReadSite(layout);
    Roads(scene, s);
    Routing(scene, s);

    engine::GameObject& canvas = engine::CreateCanvas(scene, "WorldCanvas", 5);
    // Above the world's labels, below the HUD's top bar.
    engine::GameObject& panels = engine::CreateCanvas(scene, "StationPanels", 8);
    auto* registry = scene.CreateObject("GasStationManager").AddComponent<GasStationManager>();
    json icons = content.value("icons", json::object());

    int slotNumber = 0;
    int index = 0;
    for (const json& st : content.value("stations", json::array())) {
        Stations kind = StationsFromName(st.value("kind", std::string("petrolPump"))).value_or(Stations::petrolPump);
        float zc = st.value("z", 0.0f);
        glm::vec4 color = Color(st, "color", {0.9f, 0.3f, 0.25f, 1});

        engine::GameObject& go = scene.CreateObject(st.value("name", std::string("Station")));
        go.transform.SetLocalPosition({s.stationX, 0, zc});
        auto* station = go.AddComponent<StationManager>();
        station->stationIndex = index;
        station->stationName = kind;
        station->stationUnlockAt = st.value("unlockAt", 0);
        station->stationIcon = icons.value(StationsName(kind), std::string("icon_petrol"));
        station->stationCamView = {s.stationX - 2.5f, 34, zc - 24};

        auto* up = go.AddComponent<UpgradeStations>();
        up->waitTime = st.value("waitTime", 3.0f);
        up->earnAmt = st.value("earn", 10.0);
        up->upgradeAmt = st.value("upgradePrice", 40.0);
        up->maxLevelSteps = st.value("maxLevelSteps", std::vector<int>{10, 15, 25});
        up->upgradeMultiplier = st.value("upgradeMultiplier", up->upgradeMultiplier);
        up->earnMultiplier = st.value("earnMultiplier", up->earnMultiplier);
        up->maxLevel = up->SumOfSteps();
        up->station = engine::Ref<StationManager>(station);
        station->upgradeStation = engine::Ref<UpgradeStations>(up);

        std::vector<std::string> slotNames = st.value("slots", std::vector<std::string>{"p1"});
        std::vector<float> rows;
        for (size_t k = 0; k < slotNames.size(); ++k) {
            float offset = slotNames.size() == 1 ? 0.0f : (k == 0 ? -s.rowOffset : s.rowOffset);
            rows.push_back(zc + offset);
        }

        engine::GameObject& unlocked = scene.CreateObject("Unlocked", &go.transform);
        auto* unlockSound = unlocked.AddComponent<engine::AudioSource>();
        unlockSound->clip = std::make_shared<engine::AudioClip>(engine::AudioClip{"unlock", 1.0f});
        StationModel(scene, kind, color, rows, s, zc, &unlocked.transform);
        station->unlockedGo = engine::Ref<engine::AudioSource>(unlockSound);

        engine::GameObject& locked = scene.CreateObject("Locked", &go.transform);
        LockedModel(scene, s, color, &locked.transform);
        station->lockedGo = engine::Ref<engine::GameObject>(locked);

        BuildStationControls(scene, panels, *station, st, StationFootprint{{s.LotCentre(), 2.0f, 0}, {s.LotWidth(), 4, 11}});

        for (size_t k = 0; k < slotNames.size(); ++k) {
            StationCount position = StationCountFromName(slotNames[k]).value_or(StationCount::p1);
            GasStationSlots& slot = Slot(scene, canvas, *station, s, rows[k], zc, position, slotNumber++);
            station->stationSlots.emplace_back(&slot);
            for (int lane = 0; lane < 2; ++lane) {
                RoutePoint(scene, "Turn_" + std::to_string(index) + "_" + slotNames[k] + "_" + std::to_string(lane),
                           {s.laneX[lane], kVolumeY, rows[k] - s.turnBeforeRow}, {3.4f, kVolumeHeight, 0.6f}, kind, position,
                           static_cast<SpawnPoint>(lane), s.turnHeading);
            }
        }

        registry->stations.emplace_back(station);
        // The first station is always there; the others wait behind a fence until revealed.
        if (index == 0) {
            registry->stationLockSets.emplace_back();
        } else {
            registry->stationLockSets.emplace_back(&LockSet(scene, {s.stationX, 0, zc}, s));
        }
        ++index;
    }
}

}  // namespace game
