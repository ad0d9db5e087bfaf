#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <initializer_list>
#include <string>

#include "engine/Camera.h"
#include "engine/Runtime.h"
#include "engine/rendering/Light.h"
#include "engine/rendering/MeshRenderer.h"
#include "game/scene/Scenes.h"
#include "game/ui/CameraMovement.h"
#include "game/ui/CameraShake.h"

namespace game {

namespace {

using engine::Material;
using engine::MeshKind;

// A bright, toy-like palette that reads well on a small screen.
namespace palette {
constexpr glm::vec4 grass{0.52f, 0.78f, 0.36f, 1};
constexpr glm::vec4 grassDark{0.40f, 0.66f, 0.30f, 1};
constexpr glm::vec4 asphalt{0.30f, 0.32f, 0.36f, 1};
constexpr glm::vec4 marking{0.97f, 0.97f, 0.94f, 1};
constexpr glm::vec4 kerb{0.78f, 0.78f, 0.76f, 1};
constexpr glm::vec4 concrete{0.86f, 0.86f, 0.84f, 1};
constexpr glm::vec4 sidewalk{0.93f, 0.88f, 0.78f, 1};
constexpr glm::vec4 brandRed{0.93f, 0.27f, 0.24f, 1};
constexpr glm::vec4 brandYellow{1.0f, 0.78f, 0.18f, 1};
constexpr glm::vec4 white{0.97f, 0.97f, 0.97f, 1};
constexpr glm::vec4 trim{0.22f, 0.24f, 0.28f, 1};
constexpr glm::vec4 display{0.25f, 0.75f, 0.95f, 1};
constexpr glm::vec4 glass{0.30f, 0.50f, 0.68f, 1};
constexpr glm::vec4 trunk{0.55f, 0.38f, 0.24f, 1};
constexpr glm::vec4 leaves{0.30f, 0.68f, 0.32f, 1};
constexpr glm::vec4 pine{0.20f, 0.55f, 0.36f, 1};
constexpr glm::vec4 shopWall{0.98f, 0.93f, 0.82f, 1};
constexpr glm::vec4 shopRoof{0.22f, 0.60f, 0.70f, 1};
constexpr glm::vec4 lampLight{1.0f, 0.95f, 0.75f, 1};
constexpr glm::vec4 headLamp{1.0f, 0.97f, 0.85f, 1};
}  // namespace palette

engine::GameObject& Prop(engine::Scene& scene, std::string name, MeshKind kind, glm::vec3 position,
                         glm::vec3 scale = glm::vec3(1.0f), float yawDegrees = 0.0f,
                         std::initializer_list<Material> materials = {Material{}},
                         engine::Transform* parent = nullptr) {
    engine::GameObject& go = scene.CreateObject(std::move(name), parent);
    go.transform.localPosition = position;
    go.transform.localScale = scale;
    go.transform.SetLocalEulerAngles({0, yawDegrees, 0});
    go.AddComponent<engine::MeshRenderer>(kind, std::vector<Material>(materials));
    return go;
}

Material M(glm::vec4 c, float gloss = 0.0f) { return Material::Of(c, gloss); }
Material Glow(glm::vec4 c) { return Material{c, 0.0f, true}; }

void Tree(engine::Scene& scene, glm::vec3 at, float size, bool pineTree) {
    engine::GameObject& t = scene.CreateObject("Tree");
    t.transform.localPosition = at;
    t.transform.localScale = glm::vec3(size);
    Prop(scene, "Trunk", MeshKind::Cylinder, {0, 0.7f, 0}, {0.35f, 1.4f, 0.35f}, 0, {M(palette::trunk)}, &t.transform);
    if (pineTree) {
        Prop(scene, "Crown", MeshKind::Cone, {0, 2.3f, 0}, {2.0f, 2.6f, 2.0f}, 0, {M(palette::pine)}, &t.transform);
        Prop(scene, "Top", MeshKind::Cone, {0, 3.4f, 0}, {1.4f, 1.8f, 1.4f}, 0, {M(palette::pine)}, &t.transform);
    } else {
        Prop(scene, "Crown", MeshKind::Sphere, {0, 2.4f, 0}, {2.4f, 2.2f, 2.4f}, 0, {M(palette::leaves)}, &t.transform);
    }
}

void Car(engine::Scene& scene, std::string name, glm::vec3 at, float yaw, glm::vec4 paint) {
    Prop(scene, std::move(name), MeshKind::CarBody, at, glm::vec3(0.8f), yaw,
         {M(paint, 0.6f), M(palette::trim), Glow(palette::headLamp), M(palette::glass, 0.8f)});
}

void StreetLamp(engine::Scene& scene, glm::vec3 at, float yaw) {
    engine::GameObject& lamp = scene.CreateObject("StreetLamp");
    lamp.transform.localPosition = at;
    lamp.transform.SetLocalEulerAngles({0, yaw, 0});
    Prop(scene, "Pole", MeshKind::Cylinder, {0, 2.2f, 0}, {0.16f, 4.4f, 0.16f}, 0, {M(palette::trim)}, &lamp.transform);
    Prop(scene, "Arm", MeshKind::Box, {0, 4.35f, -0.5f}, {0.12f, 0.12f, 1.1f}, 0, {M(palette::trim)}, &lamp.transform);
    Prop(scene, "Head", MeshKind::Box, {0, 4.25f, -1.0f}, {0.4f, 0.14f, 0.6f}, 0, {Glow(palette::lampLight)}, &lamp.transform);
}

void Ground(engine::Scene& scene) {
    Prop(scene, "Ground", MeshKind::Plane, {0, 0, 0}, {240, 1, 240}, 0, {M(palette::grass)});
    // Darker meadows break up the flat green.
    Prop(scene, "Meadow", MeshKind::Plane, {-22, 0.005f, 14}, {16, 1, 12}, 20, {M(palette::grassDark)});
    Prop(scene, "Meadow", MeshKind::Plane, {24, 0.005f, -20}, {18, 1, 10}, -15, {M(palette::grassDark)});
}

void Road(engine::Scene& scene) {
    engine::GameObject& road = scene.CreateObject("Road");
    road.transform.localPosition = {0, 0, -7};
    for (int i = -6; i < 6; ++i) {
        Prop(scene, "RoadPiece", MeshKind::RoadPiece, {static_cast<float>(i) * 10 + 5, 0, 0}, glm::vec3(1.0f), 90,
             {M(palette::asphalt), M(palette::marking), M(palette::kerb)}, &road.transform);
    }
    // Pavements either side, open where the forecourt meets the road.
    Prop(scene, "Pavement", MeshKind::Box, {-35.5f, 0.06f, -2.6f}, {49, 0.12f, 1.6f}, 0, {M(palette::sidewalk)});
    Prop(scene, "Pavement", MeshKind::Box, {35.5f, 0.06f, -2.6f}, {49, 0.12f, 1.6f}, 0, {M(palette::sidewalk)});
    Prop(scene, "Pavement", MeshKind::Box, {0, 0.06f, -11.4f}, {120, 0.12f, 1.6f}, 0, {M(palette::sidewalk)});
    for (int i = -5; i <= 5; ++i) StreetLamp(scene, {static_cast<float>(i) * 12.0f + 6, 0, -11.8f}, 180);
}

void Station(engine::Scene& scene) {
    engine::GameObject& station = scene.CreateObject("Station");
    station.transform.localPosition = {0, 0, 0};
    engine::Transform* s = &station.transform;
    Prop(scene, "Forecourt", MeshKind::Box, {0, 0.03f, 4.5f}, {22, 0.06f, 14}, 0, {M(palette::concrete)}, s);
    Prop(scene, "Driveway", MeshKind::Box, {0, 0.025f, -2.6f}, {22, 0.05f, 3.2f}, 0, {M(palette::asphalt)}, s);
    Prop(scene, "Canopy", MeshKind::Canopy, {0, 0, 4.5f}, glm::vec3(1.0f), 0, {M(palette::brandRed), M(palette::white)}, s);
    for (int i = 0; i < 2; ++i) {
        float x = i == 0 ? -2.2f : 2.2f;
        Prop(scene, "Island", MeshKind::Box, {x, 0.12f, 4.5f}, {1.3f, 0.18f, 3.6f}, 0, {M(palette::brandYellow)}, s);
        Prop(scene, "Pump_" + std::to_string(i + 1), MeshKind::Pump, {x, 0.2f, 4.5f}, glm::vec3(1.0f), 90,
             {M(palette::brandRed, 0.3f), M(palette::white), Glow(palette::display)}, s);
    }
    // The shop behind the pumps.
    Prop(scene, "Shop", MeshKind::Box, {0, 1.9f, 15}, {12, 3.8f, 5}, 0, {M(palette::shopWall)}, s);
    Prop(scene, "ShopRoof", MeshKind::Box, {0, 4.0f, 15}, {12.8f, 0.4f, 5.8f}, 0, {M(palette::shopRoof)}, s);
    Prop(scene, "ShopSign", MeshKind::Box, {0, 4.7f, 12.6f}, {6, 1.0f, 0.3f}, 0, {M(palette::brandRed)}, s);
    Prop(scene, "ShopWindow", MeshKind::Box, {-3.4f, 1.7f, 12.46f}, {3.6f, 1.8f, 0.1f}, 0, {M(palette::glass, 0.9f)}, s);
    Prop(scene, "ShopWindow", MeshKind::Box, {3.4f, 1.7f, 12.46f}, {3.6f, 1.8f, 0.1f}, 0, {M(palette::glass, 0.9f)}, s);
    Prop(scene, "ShopDoor", MeshKind::Box, {0, 1.3f, 12.46f}, {1.6f, 2.6f, 0.1f}, 0, {M(palette::trim, 0.5f)}, s);
    Prop(scene, "Awning", MeshKind::Wedge, {0, 3.2f, 12.0f}, {11, 0.5f, 1.0f}, 0, {M(palette::brandYellow)}, s);
    // Price board by the road.
    Prop(scene, "SignPole", MeshKind::Cylinder, {9.5f, 2.2f, -0.6f}, {0.3f, 4.4f, 0.3f}, 0, {M(palette::trim)}, s);
    Prop(scene, "SignBoard", MeshKind::Box, {9.5f, 4.9f, -0.6f}, {2.6f, 2.2f, 0.35f}, 0, {M(palette::brandRed)}, s);
    for (int i = 0; i < 3; ++i) {
        Prop(scene, "SignLine", MeshKind::Box, {9.5f, 5.5f - 0.6f * static_cast<float>(i), -0.8f}, {2.0f, 0.3f, 0.05f}, 0,
             {Glow(i == 0 ? palette::brandYellow : palette::white)}, s);
    }
    // Two cars filling up make the forecourt read at a glance.
    Car(scene, "ParkedCar", {-4.2f, 0.06f, 4.2f}, 0, {0.26f, 0.55f, 0.95f, 1});
    Car(scene, "ParkedCar", {4.2f, 0.06f, 5.0f}, 180, {1.0f, 0.72f, 0.16f, 1});
    // Planters along the forecourt edge.
    for (int i = 0; i < 6; ++i) {
        float x = -10 + 4 * static_cast<float>(i);
        Prop(scene, "Bush", MeshKind::Sphere, {x, 0.4f, 11.4f}, {1.4f, 1.0f, 1.4f}, static_cast<float>(i) * 40,
             {M(palette::leaves)}, s);
    }
}

void Scenery(engine::Scene& scene) {
    const glm::vec4 trees[] = {
        {-14, 0, 3, 1.1f},  {-17, 0, 9, 0.9f},  {-13, 0, 17, 1.2f}, {-20, 0, 21, 1.0f}, {14, 0, 2, 1.0f},
        {17, 0, 10, 1.2f},  {13, 0, 19, 0.9f},  {21, 0, 16, 1.1f},  {-6, 0, 22, 1.0f},  {6, 0, 23, 1.15f},
        {-26, 0, 2, 1.0f},  {27, 0, 5, 0.95f},  {-9, 0, -16, 1.0f}, {4, 0, -17, 1.2f},  {16, 0, -15, 0.9f},
        {-22, 0, -15, 1.1f}, {0, 0, 28, 1.3f},  {-16, 0, 28, 1.1f}, {18, 0, 27, 1.0f},  {28, 0, 22, 1.2f},
    };
    int n = 0;
    for (const glm::vec4& t : trees) Tree(scene, {t.x, t.y, t.z}, t.w, (n++ % 3) == 1);
    // Low hills close the view at the back.
    Prop(scene, "Hill", MeshKind::Sphere, {-30, -6, 48}, {50, 20, 26}, 0, {M(palette::grassDark)});
    Prop(scene, "Hill", MeshKind::Sphere, {20, -8, 56}, {60, 24, 30}, 30, {M(palette::grassDark)});
}

void LightAndCamera(engine::Scene& scene) {
    engine::GameObject& sun = scene.CreateObject("Directional Light");
    sun.transform.SetLocalEulerAngles({52, -38, 0});
    sun.AddComponent<engine::Light>();

    engine::GameObject& bounds = scene.CreateObject("CameraBounds");
    auto marker = [&](const char* name, glm::vec3 at) {
        engine::GameObject& m = scene.CreateObject(name, &bounds.transform);
        m.transform.localPosition = at;
        return engine::Ref<engine::GameObject>(m);
    };
    const glm::vec3 start{0, 20, -17};

    engine::GameObject& rig = scene.CreateObject("CameraRig");
    rig.transform.localPosition = start;
    auto* move = rig.AddComponent<CameraMovement>();
    move->camAtStart = start;
    move->minX = marker("minX", {-18, 0, 0});
    move->maxX = marker("maxX", {18, 0, 0});
    move->minZ = marker("minZ", {0, 0, -26});
    move->maxZ = marker("maxZ", {0, 0, 2});
    move->minY = marker("minY", {0, start.y, 0});
    move->maxY = marker("maxY", {0, start.y, 0});

    // The camera rides on the rig and shakes in its own frame, so a shake never undoes a pan.
    engine::GameObject& cam = scene.CreateObject("Main Camera", &rig.transform);
    cam.tag = "MainCamera";
    cam.transform.SetLocalEulerAngles({50, 0, 0});
    auto* camera = cam.AddComponent<engine::Camera>();
    camera->fieldOfView = 50.0f;
    camera->nearClip = 0.5f;
    camera->farClip = 400.0f;
    camera->backgroundColor = {0.58f, 0.80f, 0.94f, 1.0f};
    cam.AddComponent<CameraShake>();
}

}  // namespace

void BuildWorld(engine::Scene& scene) {
    Ground(scene);
    Road(scene);
    Station(scene);
    Scenery(scene);
    LightAndCamera(scene);
}

}  // namespace game
