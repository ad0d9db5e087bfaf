// The surroundings of the station site: ground, trees and buildings around it, the sun,
// and the camera rig with its pan bounds (content/layout.json, "camera").
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>

#include "engine/Camera.h"
#include "engine/Runtime.h"
#include "engine/rendering/Light.h"
#include "engine/rendering/MeshRenderer.h"
#include "game/scene/Content.h"
#include "game/scene/Palette.h"
#include "game/scene/Props.h"
#include "game/scene/Scenes.h"
#include "engine/physics/Collider.h"
#include "game/ui/CameraMovement.h"
#include "game/ui/DisableAllPanels.h"
#include "game/ui/CameraShake.h"

namespace game {

namespace {

using engine::MeshKind;
using props::Glow;
using props::M;
using props::Prop;



void Tree(engine::Scene& scene, engine::Transform& parent, glm::vec3 at, float size, int variant) {
    engine::GameObject& t = scene.CreateObject("Tree", &parent);
    t.transform.localPosition = at;
    t.transform.localScale = glm::vec3(size);
    t.transform.SetLocalEulerAngles({0, static_cast<float>(variant * 47 % 360), 0});
    Prop(scene, "Trunk", MeshKind::Cylinder, {0, 0.7f, 0}, {0.35f, 1.4f, 0.35f}, 0, {M(palette::trunk)}, &t.transform);
    if (variant % 3 == 1) {
        Prop(scene, "Crown", MeshKind::Cone, {0, 2.3f, 0}, {2.0f, 2.6f, 2.0f}, 0, {M(palette::pine)}, &t.transform);
        Prop(scene, "Top", MeshKind::Cone, {0, 3.4f, 0}, {1.4f, 1.8f, 1.4f}, 0, {M(palette::pine)}, &t.transform);
    } else {
        glm::vec4 c = variant % 3 == 0 ? palette::leaves : palette::leavesLight;
        Prop(scene, "Crown", MeshKind::Sphere, {0, 2.5f, 0}, {2.5f, 2.3f, 2.5f}, 0, {M(c)}, &t.transform);
    }
}

void House(engine::Scene& scene, engine::Transform& parent, glm::vec3 at, float yaw, glm::vec4 wall, glm::vec4 roof) {
    engine::GameObject& h = scene.CreateObject("House", &parent);
    h.transform.localPosition = at;
    h.transform.SetLocalEulerAngles({0, yaw, 0});
    Prop(scene, "Walls", MeshKind::Box, {0, 1.6f, 0}, {6, 3.2f, 5}, 0, {M(wall)}, &h.transform);
    // Two wedges back to back make the gable roof.
    Prop(scene, "Roof", MeshKind::Wedge, {0, 3.9f, -1.35f}, {6.6f, 1.4f, 2.9f}, 180, {M(roof)}, &h.transform);
    Prop(scene, "Roof", MeshKind::Wedge, {0, 3.9f, 1.35f}, {6.6f, 1.4f, 2.9f}, 0, {M(roof)}, &h.transform);
    Prop(scene, "Door", MeshKind::Box, {0, 0.9f, -2.52f}, {1.0f, 1.8f, 0.08f}, 0, {M(palette::trim, 0.4f)}, &h.transform);
    for (float x : {-1.8f, 1.8f}) {
        Prop(scene, "Window", MeshKind::Box, {x, 1.8f, -2.52f}, {1.1f, 0.9f, 0.08f}, 0, {M(palette::glass, 0.8f)}, &h.transform);
    }
}

void StreetLamp(engine::Scene& scene, engine::Transform& parent, glm::vec3 at, float yaw) {
    engine::GameObject& lamp = scene.CreateObject("StreetLamp", &parent);
    lamp.transform.localPosition = at;
    lamp.transform.SetLocalEulerAngles({0, yaw, 0});
    Prop(scene, "Pole", MeshKind::Cylinder, {0, 2.2f, 0}, {0.16f, 4.4f, 0.16f}, 0, {M(palette::trim)}, &lamp.transform);
    Prop(scene, "Arm", MeshKind::Box, {0, 4.35f, 0.5f}, {0.12f, 0.12f, 1.1f}, 0, {M(palette::trim)}, &lamp.transform);
    Prop(scene, "Head", MeshKind::Box, {0, 4.25f, 1.0f}, {0.4f, 0.14f, 0.6f}, 0, {Glow(palette::lampLight)}, &lamp.transform);
}

// Road and exit road run north (+z) at these x; the stations lie between them.
struct Lay {
    float roadWest = -7.3f;  // outer kerb of the main road
    float exitEast = 21.4f;  // outer kerb of the exit road
    float south = -60, north = 84;
};

Lay ReadLay(const nlohmann::json& layout) {
    Lay l;
    nlohmann::json road = layout.value("road", nlohmann::json::object());
    if (road.contains("laneX") && road["laneX"].size() == 2) {
        float centre = 0.5f * (road["laneX"][0].get<float>() + road["laneX"][1].get<float>());
        l.roadWest = centre - 3.8f;
    }
    l.south = road.value("startZ", l.south);
    nlohmann::json exitRoad = layout.value("exitRoad", nlohmann::json::object());
    l.exitEast = exitRoad.value("x", 18.6f) + 2.8f;
    l.north = exitRoad.value("endZ", l.north);
    return l;
}

void Ground(engine::Scene& scene, const Lay& l) {
    engine::GameObject& g = scene.CreateObject("Ground");
    // A tap on open ground closes the station panels. The slab lies under everything, so
    // it meets no car, sensor or route volume, and every other tap target is hit first.
    auto* slab = g.AddComponent<engine::BoxCollider>();
    slab->center = {6, -0.6f, 10};
    slab->size = {400, 0.2f, 400};
    g.AddComponent<DisableAllPanels>();
    Prop(scene, "Grass", MeshKind::Plane, {6, 0, 10}, {320, 1, 320}, 0, {M(palette::grass)}, &g.transform);
    // Darker meadows break up the flat green.
    Prop(scene, "Meadow", MeshKind::Plane, {l.roadWest - 16, 0.005f, 12}, {14, 1, 22}, 12, {M(palette::grassDark)}, &g.transform);
    Prop(scene, "Meadow", MeshKind::Plane, {l.exitEast + 14, 0.005f, -6}, {16, 1, 18}, -10, {M(palette::grassDark)}, &g.transform);
    Prop(scene, "Meadow", MeshKind::Plane, {l.exitEast + 12, 0.005f, 40}, {14, 1, 16}, 20, {M(palette::grassDark)}, &g.transform);
    // A pavement along the west side of the main road, with lamps facing it.
    float length = l.north - l.south;
    Prop(scene, "Pavement", MeshKind::Box, {l.roadWest - 1.0f, 0.06f, l.south + length * 0.5f}, {2.0f, 0.12f, length}, 0,
         {M(palette::sidewalk)}, &g.transform);
    for (float z = l.south + 6; z < l.north; z += 14) StreetLamp(scene, g.transform, {l.roadWest - 1.4f, 0, z}, 90);
}

void Scenery(engine::Scene& scene, const Lay& l) {
    engine::GameObject& s = scene.CreateObject("Scenery");
    // West of the road: a row of houses behind a fence, trees in between.
    float wx = l.roadWest - 9.0f;
    House(scene, s.transform, {wx, 0, -14}, 90, palette::wallCream, palette::roofTeal);
    House(scene, s.transform, {wx - 1, 0, 8}, 90, palette::wallPeach, palette::roofRed);
    House(scene, s.transform, {wx, 0, 32}, 90, palette::wallCream, palette::roofRed);
    House(scene, s.transform, {wx - 1, 0, 54}, 90, palette::wallPeach, palette::roofTeal);
    for (float z = l.south + 10; z < l.north; z += 2.5f) {
        Prop(scene, "FencePost", MeshKind::Box, {l.roadWest - 3.2f, 0.45f, z}, {0.14f, 0.9f, 0.14f}, 0, {M(palette::fence)}, &s.transform);
    }
    Prop(scene, "FenceRail", MeshKind::Box, {l.roadWest - 3.2f, 0.7f, (l.south + 10 + l.north) * 0.5f},
         {0.08f, 0.1f, l.north - l.south - 10}, 0, {M(palette::fence)}, &s.transform);

    const glm::vec4 west[] = {{-3, 0, -26, 1.1f}, {1, 0, -3, 0.95f}, {-2, 0, 20, 1.15f}, {2, 0, 43, 1.0f},
                              {-4, 0, 66, 1.1f},  {-9, 0, -36, 1.2f}, {-10, 0, 0, 1.0f}, {-11, 0, 24, 1.1f},
                              {-9, 0, 46, 1.25f}, {-12, 0, 70, 1.0f}};
    int n = 0;
    for (const glm::vec4& t : west) Tree(scene, s.transform, {wx + t.x, 0, t.z}, t.w, n++);
    // East of the exit road: an orchard-like scatter.
    const glm::vec4 east[] = {{3, 0, -30, 1.0f}, {6, 0, -18, 1.2f}, {3, 0, -4, 0.9f},  {8, 0, 6, 1.1f},
                              {4, 0, 18, 1.0f},  {9, 0, 29, 1.2f},  {3, 0, 40, 0.95f}, {7, 0, 52, 1.1f},
                              {4, 0, 64, 1.0f},  {12, 0, -8, 1.0f}, {14, 0, 16, 1.1f}, {13, 0, 44, 1.0f}};
    for (const glm::vec4& t : east) Tree(scene, s.transform, {l.exitEast + t.x, 0, t.z}, t.w, n++);
    // South of the stations, by the road: a flower bed and bushes greet the cars.
    for (int i = 0; i < 7; ++i) {
        float x = 2.5f + 2.2f * static_cast<float>(i);
        Prop(scene, "Bush", MeshKind::Sphere, {x, 0.45f, -9.5f}, {1.5f, 1.0f, 1.5f}, static_cast<float>(i) * 40,
             {M(i % 2 ? palette::leaves : palette::leavesLight)}, &s.transform);
        Prop(scene, "Flowers", MeshKind::Sphere, {x + 1.1f, 0.3f, -10.6f}, {0.6f, 0.45f, 0.6f}, 0,
             {M(i % 2 ? palette::flowerPink : palette::flowerYellow)}, &s.transform);
    }
    // Low hills close the view far away.
    Prop(scene, "Hill", MeshKind::Sphere, {-40, -10, 110}, {80, 30, 40}, 0, {M(palette::grassDark)}, &s.transform);
    Prop(scene, "Hill", MeshKind::Sphere, {40, -12, 120}, {90, 34, 44}, 30, {M(palette::grassDark)}, &s.transform);
}

void Sun(engine::Scene& scene) {
    engine::GameObject& sun = scene.CreateObject("Directional Light");
    // High in the north west: shadows fall towards the camera and to the right, where
    // the view shows them instead of hiding them behind what casts them.
    sun.transform.SetLocalEulerAngles({52, 148, 0});
    sun.AddComponent<engine::Light>();
}

void CameraRig(engine::Scene& scene, const nlohmann::json& layout) {
    nlohmann::json c = layout.value("camera", nlohmann::json::object());
    glm::vec3 start = Vec3(c, "start", {5.5f, 34, -24});
    float y = c.value("y", start.y);

    engine::GameObject& bounds = scene.CreateObject("CameraBounds");
    auto marker = [&](const char* name, glm::vec3 at) {
        engine::GameObject& m = scene.CreateObject(name, &bounds.transform);
        m.transform.localPosition = at;
        return engine::Ref<engine::GameObject>(m);
    };
    engine::GameObject& rig = scene.CreateObject("CameraRig");
    rig.transform.localPosition = start;
    auto* move = rig.AddComponent<CameraMovement>();
    move->camAtStart = start;
    move->minX = marker("minX", {c.value("minX", 0.0f), y, start.z});
    move->maxX = marker("maxX", {c.value("maxX", 12.0f), y, start.z});
    move->minZ = marker("minZ", {start.x, y, c.value("minZ", -34.0f)});
    move->maxZ = marker("maxZ", {start.x, y, c.value("maxZ", 46.0f)});
    move->minY = marker("minY", {start.x, c.value("minY", y), start.z});
    move->maxY = marker("maxY", {start.x, c.value("maxY", y), start.z});

    // The camera rides on the rig and shakes in its own frame, so a shake never undoes a pan.
    engine::GameObject& cam = scene.CreateObject("Main Camera", &rig.transform);
    cam.tag = "MainCamera";
    cam.transform.SetLocalEulerAngles({c.value("pitch", 55.0f), 0, 0});
    auto* camera = cam.AddComponent<engine::Camera>();
    camera->fieldOfView = c.value("fov", 52.0f);
    camera->nearClip = 1.0f;
    camera->farClip = 400.0f;
    camera->backgroundColor = {0.58f, 0.80f, 0.94f, 1.0f};
    cam.AddComponent<CameraShake>();
}

}  // namespace

void BuildWorld(engine::Scene& scene, const nlohmann::json& layout) {
    Lay l = ReadLay(layout);
    Ground(scene, l);
    Scenery(scene, l);
    Sun(scene);
    CameraRig(scene, layout);
}

}  // namespace game
