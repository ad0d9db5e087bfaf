// The surroundings of the station site: ground, trees and buildings around it, the sun,
// and the camera rig with its pan bounds (content/layout.json, "camera").
#include <algorithm>
#include <glm/vec2.hpp>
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
#include "game/ui/CameraFit.h"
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
    t.transform.SetLocalPosition(at);
    t.transform.SetLocalScale(glm::vec3(size));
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
    h.transform.SetLocalPosition(at);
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
    lamp.transform.SetLocalPosition(at);
    lamp.transform.SetLocalEulerAngles({0, yaw, 0});
    Prop(scene, "Pole", MeshKind::Cylinder, {0, 2.2f, 0}, {0.16f, 4.4f, 0.16f}, 0, {M(palette::trim)}, &lamp.transform);
    Prop(scene, "Arm", MeshKind::Box, {0, 4.35f, 0.5f}, {0.12f, 0.12f, 1.1f}, 0, {M(palette::trim)}, &lamp.transform);
    Prop(scene, "Head", MeshKind::Box, {0, 4.25f, 1.0f}, {0.4f, 0.14f, 0.6f}, 0, {Glow(palette::lampLight)}, &lamp.transform);
}

// Road and exit road run north (+z) at these x; the stations lie between them. The
// scenery fills what the camera can see from anywhere inside its bounds, on any portrait
// screen, and the roads run on past that so cars come and go out of sight.
struct Lay {
    float roadWest = -7.3f;  // outer kerb of the main road
    float roadEast = 0.3f;   // inner kerb of the main road
    float exitWest = 15.7f;  // inner kerb of the exit road
    float exitEast = 21.4f;  // outer kerb of the exit road
    float exitSouth = -20;   // where the exit road's first piece begins
    float south = -160, north = 220;  // where the roads are drawn
    float lastStation = 6;            // north edge of the last lot
    glm::vec2 seenX{-22, 36}, seenZ{-60, 132};  // the ground the camera can show
};

Lay ReadLay(const nlohmann::json& layout) {
    Lay l;
    nlohmann::json road = layout.value("road", nlohmann::json::object());
    if (road.contains("laneX") && road["laneX"].size() == 2) {
        float centre = 0.5f * (road["laneX"][0].get<float>() + road["laneX"][1].get<float>());
        l.roadWest = centre - props::kRoadHalfWidth;
        l.roadEast = centre + props::kRoadHalfWidth;
    }
    l.south = road.value("drawFromZ", l.south);
    l.north = road.value("drawToZ", l.north);
    nlohmann::json exitRoad = layout.value("exitRoad", nlohmann::json::object());
    float exitX = exitRoad.value("x", 18.6f);
    l.exitWest = exitX - props::kExitRoadHalfWidth;
    l.exitEast = exitX + 2.8f;
    // The exit road is laid in 10-long pieces, the first centred 5 before the exit turn.
    l.exitSouth = layout.value("exitTurn", nlohmann::json::object()).value("fromZ", -10.0f) - 10;
    nlohmann::json c = layout.value("camera", nlohmann::json::object());
    // Half the width and the depth of ground a 9:21 screen shows past its rig position.
    l.seenX = {c.value("minX", 2.0f) - 24, c.value("maxX", 12.0f) + 24};
    l.seenZ = {c.value("minZ", -34.0f) - 4, c.value("maxZ", 40.0f) + 92};
    for (const nlohmann::json& st : LoadContent("stations").value("stations", nlohmann::json::array())) {
        l.lastStation = std::max(l.lastStation, st.value("z", 0.0f) + 6);
    }
    return l;
}

void Ground(engine::Scene& scene, const Lay& l) {
    engine::GameObject& g = scene.CreateObject("Ground");
    // A tap on open ground closes the station panels. The slab lies under everything, so
    // it meets no car, sensor or route volume, and every other tap target is hit first.
    auto* slab = g.AddComponent<engine::BoxCollider>();
    slab->SetCenter({6, -0.6f, 10});
    slab->SetSize({600, 0.2f, 600});
    g.AddComponent<DisableAllPanels>();
    Prop(scene, "Grass", MeshKind::Plane, {6, 0, 30}, {520, 1, 520}, 0, {M(palette::grass)}, &g.transform);
    // Darker meadows break up the flat green.
    Prop(scene, "Meadow", MeshKind::Plane, {l.roadWest - 16, 0.005f, 12}, {14, 1, 22}, 12, {M(palette::grassDark)}, &g.transform);
    Prop(scene, "Meadow", MeshKind::Plane, {l.exitEast + 14, 0.005f, -6}, {16, 1, 18}, -10, {M(palette::grassDark)}, &g.transform);
    // A pavement along the west side of the main road, with lamps facing it.
    float length = l.north - l.south;
    Prop(scene, "Pavement", MeshKind::Box, {l.roadWest - 1.0f, 0.06f, l.south + length * 0.5f}, {2.0f, 0.12f, length}, 0,
         {M(palette::sidewalk)}, &g.transform);
    for (float z = -60 + 6; z < l.seenZ.y; z += 14) StreetLamp(scene, g.transform, {l.roadWest - 1.4f, 0, z}, 90);
}

// A field of crop rows: soil between rows of one crop.
void Field(engine::Scene& scene, engine::Transform& parent, glm::vec2 from, glm::vec2 to, glm::vec4 crop) {
    glm::vec2 size = to - from, mid = (from + to) * 0.5f;
    // Rows before the soil: drawn in this order, the soil they cover is never shaded.
    for (float x = from.x + 0.9f; x < to.x - 0.5f; x += 1.6f) {
        Prop(scene, "CropRow", MeshKind::Box, {x, 0.2f, mid.y}, {0.9f, 0.36f, size.y - 1.0f}, 0, {M(crop)}, &parent);
    }
    Prop(scene, "Soil", MeshKind::Box, {mid.x, 0.02f, mid.y}, {size.x, 0.04f, size.y}, 0, {M(palette::soil)}, &parent);
}

void Barn(engine::Scene& scene, engine::Transform& parent, glm::vec3 at, float yaw) {
    engine::GameObject& b = scene.CreateObject("Barn", &parent);
    b.transform.SetLocalPosition(at);
    b.transform.SetLocalEulerAngles({0, yaw, 0});
    Prop(scene, "Walls", MeshKind::Box, {0, 2.2f, 0}, {8, 4.4f, 6}, 0, {M(palette::barnRed)}, &b.transform);
    Prop(scene, "Roof", MeshKind::Wedge, {0, 5.3f, -1.6f}, {8.6f, 1.8f, 3.4f}, 180, {M(palette::roofGrey)}, &b.transform);
    Prop(scene, "Roof", MeshKind::Wedge, {0, 5.3f, 1.6f}, {8.6f, 1.8f, 3.4f}, 0, {M(palette::roofGrey)}, &b.transform);
    Prop(scene, "Door", MeshKind::Box, {0, 1.5f, -3.03f}, {2.6f, 3.0f, 0.08f}, 0, {M(palette::fence)}, &b.transform);
    Prop(scene, "Silo", MeshKind::Cylinder, {5.6f, 3.5f, 1}, {2.6f, 7, 2.6f}, 0, {M(palette::kerb)}, &b.transform);
    Prop(scene, "SiloCap", MeshKind::Sphere, {5.6f, 7, 1}, {2.6f, 1.6f, 2.6f}, 0, {M(palette::roofGrey)}, &b.transform);
    for (int i = 0; i < 3; ++i) {
        Prop(scene, "HayBale", MeshKind::Cylinder, {-5.6f, 0.6f, -2.0f + 1.6f * static_cast<float>(i)}, {1.3f, 1.2f, 1.3f}, 0,
             {M(palette::hay)}, &b.transform);
    }
}

// A clump of trees, a few to a cluster, spread so that no two stand in one spot.
void Woods(engine::Scene& scene, engine::Transform& parent, glm::vec2 from, glm::vec2 to, float spacing, int& n) {
    for (float z = from.y; z < to.y; z += spacing) {
        int row = static_cast<int>((z - from.y) / spacing);
        for (float x = from.x + (row % 2 ? spacing * 0.5f : 0); x < to.x; x += spacing) {
            float jx = static_cast<float>((n * 37) % 11) / 11.0f - 0.5f, jz = static_cast<float>((n * 53) % 13) / 13.0f - 0.5f;
            Tree(scene, parent, {x + jx * spacing * 0.6f, 0, z + jz * spacing * 0.6f}, 0.9f + 0.06f * static_cast<float>(n % 5), n);
            ++n;
        }
    }
}

void Scenery(engine::Scene& scene, const Lay& l) {
    engine::GameObject& s = scene.CreateObject("Scenery");
    int n = 0;
    // West of the road: a street of houses behind a fence, trees in the gardens.
    float wx = l.roadWest - 9.0f;
    const glm::vec4 walls[] = {palette::wallCream, palette::wallPeach, palette::wallMint, palette::wallCream, palette::wallPeach};
    const glm::vec4 roofs[] = {palette::roofTeal, palette::roofRed, palette::roofGrey, palette::roofRed, palette::roofTeal};
    int h = 0;
    for (float z = l.seenZ.x + 4; z < l.seenZ.y; z += 11, ++h) {
        House(scene, s.transform, {wx - static_cast<float>(h % 2), 0, z}, 90, walls[h % 5], roofs[(h * 3) % 5]);
        Tree(scene, s.transform, {wx + 3.2f, 0, z + 5.5f}, 0.8f + 0.1f * static_cast<float>(h % 3), n++);
        Tree(scene, s.transform, {wx - 8.0f, 0, z + 2.0f}, 1.1f, n++);
    }
    float fenceFrom = l.seenZ.x, fenceTo = l.seenZ.y;
    for (float z = fenceFrom; z < fenceTo; z += 2.5f) {
        Prop(scene, "FencePost", MeshKind::Box, {l.roadWest - 3.2f, 0.45f, z}, {0.14f, 0.9f, 0.14f}, 0, {M(palette::fence)}, &s.transform);
    }
    Prop(scene, "FenceRail", MeshKind::Box, {l.roadWest - 3.2f, 0.7f, (fenceFrom + fenceTo) * 0.5f}, {0.08f, 0.1f, fenceTo - fenceFrom},
         0, {M(palette::fence)}, &s.transform);

    // East of the exit road: an orchard in rows, then fields and a farm to the north.
    for (float z = l.seenZ.x + 2; z < l.lastStation + 8; z += 7) {
        for (float dx : {3.5f, 9.5f, 15.5f}) {
            Tree(scene, s.transform, {l.exitEast + dx + (static_cast<int>(z) % 2 ? 1.0f : -1.0f), 0, z}, 0.85f, 3 * n++);
        }
    }
    Field(scene, s.transform, {l.exitEast + 2, l.lastStation + 10}, {l.exitEast + 12, l.lastStation + 40}, palette::wheat);
    Field(scene, s.transform, {l.exitEast + 14, l.lastStation + 10}, {l.seenX.y, l.lastStation + 40}, palette::crop);
    Woods(scene, s.transform, {l.exitEast + 3, l.lastStation + 46}, {l.seenX.y, l.seenZ.y}, 6.5f, n);

    // North of the last lot, between the roads: the farm that sells the station its hay.
    float midX = 0.5f * (l.roadEast + l.exitWest);
    Field(scene, s.transform, {l.roadEast + 1.5f, l.lastStation + 3}, {l.exitWest - 1.5f, l.lastStation + 17}, palette::crop);
    Barn(scene, s.transform, {midX - 1.5f, 0, l.lastStation + 26}, 0);
    Field(scene, s.transform, {l.roadEast + 1.5f, l.lastStation + 36}, {l.exitWest - 1.5f, l.lastStation + 54}, palette::wheat);
    Woods(scene, s.transform, {l.roadEast + 2, l.lastStation + 60}, {l.exitWest - 1, l.seenZ.y}, 5.5f, n);

    // South of the stations, by the road: a flower bed and bushes greet the cars, and a
    // hedge closes the end of the exit road.
    for (int i = 0; i < 7; ++i) {
        float x = 2.5f + 2.2f * static_cast<float>(i);
        Prop(scene, "Bush", MeshKind::Sphere, {x, 0.45f, -9.5f}, {1.5f, 1.0f, 1.5f}, static_cast<float>(i) * 40,
             {M(i % 2 ? palette::leaves : palette::leavesLight)}, &s.transform);
        Prop(scene, "Flowers", MeshKind::Sphere, {x + 1.1f, 0.3f, -10.6f}, {0.6f, 0.45f, 0.6f}, 0,
             {M(i % 2 ? palette::flowerPink : palette::flowerYellow)}, &s.transform);
    }
    Prop(scene, "Hedge", MeshKind::Box, {0.5f * (l.exitWest + l.exitEast), 0.6f, l.exitSouth - 0.7f},
         {l.exitEast - l.exitWest + 0.6f, 1.2f, 1.2f}, 0, {M(palette::pine)}, &s.transform);
    // The park's far side: a row of trees, woods beyond the lamps and benches.
    Woods(scene, s.transform, {l.roadEast + 2, l.seenZ.x}, {l.exitEast + 18, -30}, 5.0f, n);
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
        m.transform.SetLocalPosition(at);
        return engine::Ref<engine::GameObject>(m);
    };
    engine::GameObject& rig = scene.CreateObject("CameraRig");
    rig.transform.SetLocalPosition(start);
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
    auto* fit = cam.AddComponent<CameraFit>();
    fit->designFov = camera->fieldOfView;
    fit->designAspect = c.value("designAspect", fit->designAspect);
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
