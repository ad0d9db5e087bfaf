// The people of the site: pedestrians walking the sidewalks and staff at the stations,
// from content/ambient.json.
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/rendering/MeshRenderer.h"
#include "game/ambient/FigureRenderer.h"
#include "game/ambient/GeneratePedestrians.h"
#include "game/ambient/GetWayPoint.h"
#include "game/ambient/NpcCharacters.h"
#include "game/ambient/NpcWaypoints.h"
#include "game/ambient/PedestrianDetails.h"
#include "game/ambient/PedestrianMovement.h"
#include "game/ambient/PedestriansNextPoint.h"
#include "game/scene/Content.h"
#include "game/scene/ContentParts.h"
#include "game/scene/Props.h"
#include "game/scene/Scenes.h"
#include "game/stations/StationManager.h"

namespace game {

namespace {

using json = nlohmann::json;

// Walkers touch the points with a small ball at their feet, and the points are small
// boxes on the ground: taps meant for the ground and the stations keep landing there.
constexpr float kFootRadius = 0.15f;
constexpr glm::vec3 kPointSize{0.5f, 0.5f, 0.5f};

glm::vec3 Point(const json& p) {
    if (p.is_array() && p.size() == 3) return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
    if (p.is_array() && p.size() == 2) return {p[0].get<float>(), 0.0f, p[1].get<float>()};
    return glm::vec3(0.0f);
}

std::vector<engine::Material> Colours(const json& list) {
    std::vector<engine::Material> out;
    for (const json& c : list) {
        if (c.is_array() && c.size() == 4) {
            out.push_back(props::M({c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), c[3].get<float>()}));
        }
    }
    return out;
}

// A group of parts under `parent`; parts naming a "slot" are coloured through it.
FigureRenderer& Renderer(engine::Scene& scene, const std::string& name, const json& parts, engine::Transform& parent) {
    engine::GameObject& go = scene.CreateObject(name, &parent);
    auto* r = go.AddComponent<FigureRenderer>();
    if (!parts.is_array()) return *r;
    for (const json& p : parts) {
        BuildParts(scene, json::array({p}), go.transform, "ambient.json " + name);
        if (!p.contains("slot")) continue;
        const int slot = p.value("slot", 0);
        engine::Transform& piece = go.transform.GetChild(go.transform.childCount() - 1);
        auto* mesh = piece.gameObject().GetComponent<engine::MeshRenderer>();
        r->pieces.push_back({engine::Ref<engine::MeshRenderer>(mesh), slot});
        if (static_cast<int>(r->materials.size()) <= slot) r->materials.resize(static_cast<size_t>(slot) + 1);
        r->materials[static_cast<size_t>(slot)] = mesh->materials.front();
    }
    return *r;
}

std::vector<engine::Ref<FigureRenderer>> Renderers(engine::Scene& scene, const std::string& name, const json& list,
                                                   engine::Transform& parent) {
    std::vector<engine::Ref<FigureRenderer>> out;
    int k = 0;
    for (const json& parts : list) out.emplace_back(&Renderer(scene, name + "_" + std::to_string(++k), parts, parent));
    return out;
}

engine::GameObject& Group(engine::Scene& scene, const std::string& name, const json& parts, engine::Transform& parent) {
    engine::GameObject& go = scene.CreateObject(name, &parent);
    BuildParts(scene, parts, go.transform, "ambient.json " + name);
    return go;
}

// The pedestrian to copy: every body, hairstyle and hat it may wear, switched on its first
// frame by its details.
engine::GameObject& PedestrianTemplate(engine::Scene& scene, const json& c) {
    engine::GameObject& root = scene.CreateTemplate(c.value("name", std::string("Pedestrian_Walker")));
    auto* foot = root.AddComponent<engine::SphereCollider>();
    foot->SetRadius(kFootRadius);
    foot->SetCenter({0, kFootRadius + 0.05f, 0});
    auto* body = root.AddComponent<engine::Rigidbody>();
    foot->SetLayers(kWalkerLayer);
    foot->SetListensTo(0);
    auto* move = root.AddComponent<PedestrianMovement>();
    move->speed = c.value("speed", move->speed);
    move->rb = engine::Ref<engine::Rigidbody>(body);

    auto* d = root.AddComponent<PedestrianDetails>();
    // Its parts hang under one object of their own: every step's move marks the walker's
    // subtree stale, and one child to look at is cheaper than a dozen.
    engine::Transform& t = scene.CreateObject("Figure", &root.transform).transform;
    d->head = engine::Ref<engine::GameObject>(Group(scene, "Head", c.value("head", json::array()), t));
    d->eyes = engine::Ref<engine::GameObject>(Group(scene, "Eyes", c.value("eyes", json::array()), t));
    d->boy = engine::Ref<FigureRenderer>(&Renderer(scene, "Boy", c.value("boy", json::array()), t));
    d->girl = engine::Ref<FigureRenderer>(&Renderer(scene, "Girl", c.value("girl", json::array()), t));
    d->boy_hairs = Renderers(scene, "BoyHair", c.value("boy_hairs", json::array()), t);
    d->boy_hat = Renderers(scene, "BoyHat", c.value("boy_hat", json::array()), t);
    d->girl_hairs = Renderers(scene, "GirlHair", c.value("girl_hairs", json::array()), t);
    d->mouth = engine::Ref<FigureRenderer>(&Renderer(scene, "Mouth", c.value("mouth", json::array()), t));
    d->moustache = engine::Ref<FigureRenderer>(&Renderer(scene, "Moustache", c.value("moustache", json::array()), t));
    d->shades = Renderers(scene, "Shades", c.value("shades", json::array()), t);
    d->bag = engine::Ref<engine::GameObject>(Group(scene, "Bag", c.value("bag", json::array()), t));
    return root;
}

// A walkway: a chain of trigger points. With "jumpBack" its last point puts walkers back
// at the first; without, the last leads on to the first and the walkway is a ring. The
// points stand at the top of the scene, under no group: every walker reads where its point
// is every frame, and a point with no parent has its place as it is.
void Walkway(engine::Scene& scene, const json& w, GeneratePedestrians& generator) {
    // Prefixed: other builders look scene objects up by name ("Pavement" is the slab's).
    const std::string name = "Walkway_" + w.value("name", std::string("Path"));
    std::vector<PedestriansNextPoint*> points;
    for (const json& p : w.value("points", json::array())) {
        engine::BoxCollider& box =
            props::Volume(scene, name + "_" + std::to_string(points.size()), Point(p), kPointSize, nullptr);
        box.SetCenter({0, kPointSize.y * 0.5f, 0});
        points.push_back(box.gameObject().AddComponent<PedestriansNextPoint>());
        box.SetListensTo(kWalkerLayer);  // it acts on walkers only (the cars still hear it)
    }
    if (points.empty()) return;
    for (size_t i = 0; i < points.size(); ++i) {
        points[i]->nextPoint = engine::Ref<engine::GameObject>(points[(i + 1) % points.size()]->gameObject());
    }
    points.back()->isEndPoint = w.value("jumpBack", false);
    for (int s : w.value("starts", std::vector<int>{})) {
        if (s >= 0 && s < static_cast<int>(points.size())) {
            generator.startPoint.emplace_back(points[static_cast<size_t>(s)]->gameObject());
        }
    }
}

void Pedestrians(engine::Scene& scene, const json& c) {
    engine::GameObject& go = scene.CreateObject("PedestrianGenerator");
    auto* g = go.AddComponent<GeneratePedestrians>();
    const json p = c.value("pedestrians", json::object());
    g->maxPedestrians = p.value("most", g->maxPedestrians);
    std::vector<int> interval = p.value("interval", std::vector<int>{g->minInterval, g->maxInterval});
    if (interval.size() == 2) {
        g->minInterval = interval[0];
        g->maxInterval = interval[1];
    }
    g->topM = Colours(p.value("topM", json::array()));
    g->bottomM = Colours(p.value("bottomM", json::array()));
    g->hairM = Colours(p.value("hairM", json::array()));
    g->pedestrianTemplate = engine::Ref<engine::GameObject>(PedestrianTemplate(scene, p.value("figure", json::object())));

    for (const json& w : c.value("walkways", json::array())) Walkway(scene, w, *g);
}

std::vector<StationManager*> StationsInOrder(engine::Scene& scene) {
    std::vector<StationManager*> out;
    for (const auto& go : scene.objects()) {
        auto* s = go->GetComponent<StationManager>();
        if (!s) continue;
        if (static_cast<int>(out.size()) <= s->stationIndex) out.resize(static_cast<size_t>(s->stationIndex) + 1);
        out[static_cast<size_t>(s->stationIndex)] = s;
    }
    return out;
}

// A staff figure and its loop, laid out in the station's own frame under the part of the
// station that is shown once it is bought: the staff start work with their station.
void Staff(engine::Scene& scene, const json& s, const json& uniforms, const std::vector<StationManager*>& stations) {
    const int index = s.value("station", 0);
    if (index < 0 || index >= static_cast<int>(stations.size()) || !stations[static_cast<size_t>(index)]) return;
    StationManager& station = *stations[static_cast<size_t>(index)];
    engine::Transform* parent = station.unlockedGo ? &station.unlockedGo->transform() : &station.transform();
    const std::string name = s.value("name", std::string("Staff"));

    engine::GameObject& loopGo = scene.CreateObject(name + "Loop", parent);
    auto* loop = loopGo.AddComponent<NpcWaypoints>();
    for (const json& p : s.value("loop", json::array())) {
        const int k = loop->count();
        engine::BoxCollider& box = props::Volume(scene, "Pos_" + std::to_string(k), Point(p), kPointSize, &loopGo.transform);
        box.SetCenter({0, kPointSize.y * 0.5f, 0});
        box.gameObject().AddComponent<GetWayPoint>()->waypointNumber = k;
        box.SetLayers(kWaypointLayer);
        box.SetListensTo(0);  // it only marks the way: the staff hear it, it has no code for them
        loop->stationWaypoints.waypoints.emplace_back(box.gameObject());
    }
    if (loop->count() == 0) return;

    engine::GameObject& figure = scene.CreateObject("Npc_" + name, parent);
    auto* npc = figure.AddComponent<NpcCharacters>();
    npc->npcSpeed = s.value("speed", npc->npcSpeed);
    npc->npcWaypoints = engine::Ref<NpcWaypoints>(loop);
    const int n = loop->count();
    npc->wayPointIndex = ((s.value("startIndex", 1) % n) + n) % n;
    // It starts on the waypoint before the one it heads for.
    figure.transform.SetLocalPosition(loop->At(npc->wayPointIndex - 1)->transform.localPosition());
    auto* foot = figure.AddComponent<engine::SphereCollider>();
    foot->SetRadius(kFootRadius);
    foot->SetCenter({0, kFootRadius + 0.05f, 0});
    figure.AddComponent<engine::Rigidbody>()->isKinematic = true;  // moved by its steps, seen by the triggers
    foot->SetListensTo(kWaypointLayer);
    BuildParts(scene, uniforms.value(s.value("uniform", std::string()), json::array()), figure.transform,
               "ambient.json staff " + name);
}

}  // namespace

void BuildAmbient(engine::Scene& scene, const json& /*layout*/) {
    const json c = LoadContent("ambient");
    Pedestrians(scene, c);
    const std::vector<StationManager*> stations = StationsInOrder(scene);
    const json uniforms = c.value("uniforms", json::object());
    for (const json& s : c.value("staff", json::array())) Staff(scene, s, uniforms, stations);
}

}  // namespace game
