// Car templates and the spawner, from content/cars.json and content/layout.json.
#include <string>

#include "engine/Audio.h"
#include "engine/PressSquash.h"
#include "engine/Runtime.h"
#include "engine/physics/Rigidbody.h"
#include "engine/rendering/ParticleSystem.h"
#include "engine/rendering/SpriteRenderer.h"
#include "game/scene/Content.h"
#include "game/scene/Props.h"
#include "game/scene/Scenes.h"
#include "game/traffic/CarMovement.h"
#include "game/traffic/CarSpawner.h"
#include "game/traffic/CarStopByPointCol.h"

namespace game {

namespace {

using json = nlohmann::json;

// Names must match exactly, capitals included. Any other word, a misspelt one too, gives a sedan.
CarType CarTypeFromName(const std::string& name) {
    if (name == "MICRO") return CarType::MICRO;
    if (name == "HATCHBACK") return CarType::HATCHBACK;
    return CarType::SEDAN;
}

// The car body is 2 wide, 1.9 tall and 4.2 long before the model's scale.
constexpr glm::vec3 kBody{2.0f, 1.9f, 4.2f};

// Sets up one complete car as a template, with body, sensor, icon and effect already referring to
// each other. `c` is the entry of this car; `all` is the whole content file, which holds the trim
// and glass colours shared by the cars.
CarMovement& CarTemplate(engine::Scene& scene, const json& c, const json& all) {
    engine::GameObject& car = scene.CreateTemplate(c.value("name", std::string("Sedan")));
    glm::vec3 scale = Vec3(c, "scale", glm::vec3(1.0f));
    auto* move = car.AddComponent<CarMovement>();
    move->type = CarTypeFromName(c.value("type", std::string("SEDAN")));
    // The default is a whole number, so the value is read as one too: 6.8 in the content becomes
    // 6.
    move->carSpeed = c.value("speed", 7);
    move->indexToChange = 0;

    auto* body = car.AddComponent<engine::BoxCollider>();
    // The scale is applied to the model below and not to the car object, so the box has to be
    // scaled by hand. At scale 1.5 it is 3 by 2.85 by 6.3, and a centre at half the height, 1.425,
    // puts its underside at 0.
    body->SetSize(kBody * scale);
    body->SetCenter({0, kBody.y * scale.y * 0.5f, 0});
    body->SetLayers(kCarLayer);
    move->rb = engine::Ref<engine::Rigidbody>(car.AddComponent<engine::Rigidbody>());
    // A car acts only on the route points and road ends, which are on the first layer: it is
    // not paired with the walkways' and the staff's points it passes.
    body->SetListensTo(engine::Collider::kDefaultLayer);
    auto* horn = car.AddComponent<engine::AudioSource>();
    horn->clip = std::make_shared<engine::AudioClip>(engine::AudioClip{c.value("horn", std::string("horn")), 0.6f});

    // Paint, trim, windows, then the dirt layer, which is always last.
    glm::vec4 trim = Color(all, "trim", {0.12f, 0.12f, 0.14f, 1});
    glm::vec4 glass = Color(all, "glass", {0.55f, 0.75f, 0.9f, 1});
    // The order of the four materials has to be kept, since they are told apart by position. The
    // dirt starts with an alpha of 0 and cannot be seen until that is raised.
    engine::GameObject& model = props::Prop(scene, "Model", engine::MeshKind::CarBody, {0, 0, 0}, scale, 0,
                                            {props::M({1, 1, 1, 1}, 0.6f), props::M(trim), props::M(glass, 0.8f),
                                             props::M({0.45f, 0.33f, 0.2f, 0.0f})},
                                            &car.transform);
    move->mesh = engine::Ref<engine::MeshRenderer>(model.GetComponent<engine::MeshRenderer>());
    // A car under the finger squats on its wheels; its body volume keeps its size.
    auto* squash = car.AddComponent<engine::PressSquash>();
    squash->target = engine::Ref<engine::GameObject>(model);
    squash->pressedScale = engine::PressSquash::kModel;

    // The front sensor carries its own body, so its contacts are its own and not the car's.
    engine::BoxCollider& sensorBox = props::Volume(scene, "Sensor", {0, 0.9f, kBody.z * scale.z * 0.5f + 0.9f},
                                                   {1.6f, 1.0f, 1.6f}, &car.transform);
    // At scale 1 the nose is at z 2.1 and the box is centred at 3.0 with a length of 1.6, so it
    // covers 2.2 to 3.8. It starts 0.1 ahead of the car's own body and does not overlap it.
    sensorBox.SetLayers(kSensorLayer);
    // The sensor answers to car bodies alone. Being on a layer of its own, it is not set off by
    // the sensor of another car.
    sensorBox.SetListensTo(kCarLayer);
    auto* sensorBody = sensorBox.gameObject().AddComponent<engine::Rigidbody>();
    // Kinematic, so it is carried along by the car as its child and not pushed by forces.
    sensorBody->isKinematic = true;
    auto* sensor = sensorBox.gameObject().AddComponent<CarStopByPointCol>();
    // Car and sensor refer to each other: the sensor has to reach the car it belongs to, and the
    // car its sensor.
    sensor->carObj = engine::Ref<CarMovement>(move);
    move->carStopper = engine::Ref<CarStopByPointCol>(sensor);

    engine::GameObject& icon = scene.CreateObject("StationIcon", &car.transform);
    // The height is fixed and does not follow the model's scale; a body at scale 1 is 1.9 tall. A
    // much larger car needs this raised too.
    icon.transform.SetLocalPosition({0, 3.4f, 0});
    auto* sprite = icon.AddComponent<engine::SpriteRenderer>();
    sprite->size = {1.7f, 1.7f};
    sprite->alwaysOnTop = true;
    move->stationIcon = engine::Ref<engine::GameObject>(icon);

    engine::GameObject& clean = scene.CreateObject("CleanFX", &car.transform);
    clean.transform.SetLocalPosition({0, 2.0f, 0});
    auto* sparkle = clean.AddComponent<engine::ParticleSystem>();
    // The burst starts when the object comes to life, so switching it on is enough to play it.
    sparkle->playOnAwake = true;
    sparkle->sprite = "star";
    sparkle->startColor = {0.7f, 0.95f, 1.0f, 1};
    sparkle->burstCount = 20;
    move->cleanFX = engine::Ref<engine::GameObject>(clean);
    return *move;
}

}  // namespace

// Builds the spawner and fills its lists: car templates, paints, then starting points. Each has a
// default or may stay empty when the content lacks it.
void BuildTraffic(engine::Scene& scene, const json& layout) {
    json cars = LoadContent("cars");
    auto* spawner = scene.CreateObject("CarSpawner").AddComponent<CarSpawner>();

    for (const json& c : cars.value("cars", json::array())) {
        spawner->carObj.emplace_back(&CarTemplate(scene, c, cars));
    }
    for (const json& p : cars.value("paints", json::array())) {
        // A paint is a list of four numbers, red to alpha. Entries of another shape are passed
        // over without a message.
        if (p.is_array() && p.size() == 4) {
            spawner->carMaterials.push_back(
                props::M({p[0].get<float>(), p[1].get<float>(), p[2].get<float>(), p[3].get<float>()}, 0.6f));
        }
    }
    // Makes sure there is at least one paint to choose from, even if the content gives none that
    // can be used.
    if (spawner->carMaterials.empty()) spawner->carMaterials.push_back(props::M({0.9f, 0.3f, 0.25f, 1}, 0.6f));

    json road = layout.value("road", json::object());
    std::vector<float> lanes = road.value("laneX", std::vector<float>{-5.25f, -1.75f});
    float spawnZ = road.value("spawnZ", -44.0f);
    // Takes two lanes at most; a third in the layout is ignored. Objects are named from 1 while
    // the spawner's list counts from 0, so SpawnPoint_1 is entry 0.
    for (size_t i = 0; i < lanes.size() && i < 2; ++i) {
        engine::GameObject& point = scene.CreateObject("SpawnPoint_" + std::to_string(i + 1));
        point.transform.SetLocalPosition({lanes[i], 0, spawnZ});
        spawner->spawnPos.emplace_back(&point);
    }
    json dirt = layout.value("dirt", json::object());
    // The spawner's present value is passed as the fallback, so a colour missing from the layout
    // leaves its default in place.
    spawner->alpha = Color(dirt, "clean", spawner->alpha);
    spawner->noAlpha = Color(dirt, "dirty", spawner->noAlpha);
}

}  // namespace game
