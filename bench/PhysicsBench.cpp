// One fixed physics step over a station-sized scene: cars driving down three lanes past
// rows of trigger sensors and slots, so most cars sit in two or three triggers each step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/physics/PhysicsWorld.h"

namespace {

using namespace engine;

// Rows of trigger boxes with cars spread along them, shared by the step and raycast benchmarks.
// The runtime owns the objects and `cars` just points at their bodies, so the pointers last as
// long as `rt` keeps the scene.
struct Station {
    Runtime rt;
    std::vector<Rigidbody*> cars;

    Station(int carCount, int sensorCount) {
        rt.RegisterScene(0, "bench", [](Scene&) {});
        rt.LoadScene(0);
        // The scene opens on a step, and activeScene() is dereferenced just below; a step of zero
        // time opens it without moving anything on.
        rt.Step(0.0f);
        Scene& s = *rt.activeScene();
        const float lanes[] = {-4.0f, 0.0f, 4.0f};
        for (int i = 0; i < sensorCount; ++i) {
            GameObject& go = s.CreateObject("sensor");
            // Three sensors to a row, rows 2 units apart: sensor 7 stands in the middle lane at z
            // = 4. At 1.5 deep they leave gaps of 0.5, so a moving car keeps entering and leaving
            // them.
            go.transform.SetLocalPosition({lanes[i % 3], 0.0f, 2.0f * static_cast<float>(i / 3)});
            auto* c = go.AddComponent<BoxCollider>();
            c->SetSize({3.0f, 2.0f, 1.5f});
            c->SetTrigger(true);
        }
        // Whole rows count: 150 sensors make 50 rows and a length of 100, along which 50 cars
        // start 2 apart, or 6 apart within a lane.
        float length = 2.0f * static_cast<float>(sensorCount / 3);
        for (int i = 0; i < carCount; ++i) {
            GameObject& go = s.CreateObject("car");
            float z = length * static_cast<float>(i) / static_cast<float>(carCount);
            go.transform.SetLocalPosition({lanes[i % 3], 0.0f, z});
            // Yaws run from 0 to 18 degrees, so most shells are not aligned with the axes.
            go.transform.SetLocalEulerAngles({0.0f, static_cast<float>(i % 7) * 3.0f, 0.0f});
            auto* shell = go.AddComponent<BoxCollider>();
            shell->SetSize({1.8f, 1.5f, 4.0f});
            auto* body = go.AddComponent<Rigidbody>();
            body->velocity = {0.0f, 0.0f, 4.0f + static_cast<float>(i % 5)};
            cars.push_back(body);
        }
    }
};

// Steps the physics world directly, so the runtime's own step is not timed. The counters are read
// after the loop and show the state at the last step, not an average.
void BM_PhysicsStep(benchmark::State& state) {
    Station st(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    PhysicsWorld& world = st.rt.physics();
    int n = 0;
    for (auto _ : state) {
        world.Step(0.02f);
        // Turn the traffic round now and then so it stays among the sensors.
        if (++n % 250 == 0) {
            // 250 steps of 0.02 s are 5 s, in which an unhindered car at 8 units a second covers
            // 40 before it heads back.
            for (Rigidbody* b : st.cars) b->velocity = -b->velocity;
        }
    }
    state.counters["colliders"] = static_cast<double>(world.colliderCount());
    state.counters["contacts"] = static_cast<double>(world.contactCount());
}
// Each pair is cars, then sensors, with one collider apiece: 200, 500 and 1000 colliders.
BENCHMARK(BM_PhysicsStep)->Args({50, 150})->Args({200, 300})->Args({400, 600});

// The make-up of a busy late game: walkers on a ring of waypoint triggers, each turning a
// little every step, staff moved by hand, twenty cars with their nose sensors (half of
// them queued and standing), and the site's still triggers and solids.
// With `ownLayer`, the walkers are as the game has them: on a layer of their own that only
// the waypoints listen to, listening to none, walking straight on; and the noses hear cars only.
struct Crowd {
    Runtime rt;
    std::vector<Transform*> walkers, staff;
    std::vector<Rigidbody*> cars, walkerBodies;
    float yaw = 0.0f;
    // Read by both the constructor and Step. Changing it after construction would alter how the
    // walkers are driven but leave the colliders on the layers they were built with.
    bool ownLayer = false;
    // One bit each, since layers and listening are masks; a mask of 0 listens to nothing.
    static constexpr uint32_t kCarLayer = 2, kWalkerLayer = 4, kSensorLayer = 16;

    // Builds 176 colliders either way, so the two crowd benchmarks differ in layers and in how the
    // walkers are driven, not in size.
    explicit Crowd(bool walkersApart = false) : ownLayer(walkersApart) {
        rt.RegisterScene(0, "bench", [](Scene&) {});
        rt.LoadScene(0);
        rt.Step(0.0f);
        Scene& s = *rt.activeScene();
        GameObject& walkway = s.CreateObject("walkway");
        for (int i = 0; i < 60; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / 60.0f;
            GameObject& go = s.CreateObject("point", &walkway.transform);
            go.transform.SetLocalPosition({30.0f * std::cos(a), 0.0f, 40.0f * std::sin(a)});
            auto* c = go.AddComponent<BoxCollider>();
            c->SetSize({1.0f, 1.0f, 1.0f});
            c->SetTrigger(true);
            if (ownLayer) c->SetListensTo(kWalkerLayer);
        }
        for (int i = 0; i < 15; ++i) {
            GameObject& go = s.CreateObject("slot");
            go.transform.SetLocalPosition({-6.0f + 4.0f * static_cast<float>(i % 5), 0.0f, 6.0f * static_cast<float>(i / 5)});
            auto* c = go.AddComponent<BoxCollider>();
            c->SetSize({3.0f, 2.0f, 5.0f});
            c->SetTrigger(true);
        }
        for (int i = 0; i < 6; ++i) {
            GameObject& go = s.CreateObject("solid");
            go.transform.SetLocalPosition({-10.0f + 5.0f * static_cast<float>(i), 0.0f, -8.0f});
            go.AddComponent<BoxCollider>()->SetSize({4.0f, 3.0f, 4.0f});
        }
        for (int i = 0; i < 50; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / 50.0f;
            GameObject& go = s.CreateObject("walker");
            go.transform.SetLocalPosition({30.0f * std::cos(a), 0.0f, 40.0f * std::sin(a)});
            auto* c = go.AddComponent<SphereCollider>();
            c->SetRadius(0.3f);
            c->SetCenter({0.0f, 0.35f, 0.0f});
            if (ownLayer) {
                c->SetLayers(kWalkerLayer);
                c->SetListensTo(0);
            }
            auto* body = go.AddComponent<Rigidbody>();
            // At a = 0 a walker stands at x = 30 and heads along -z at 1.5 units a second. Nothing
            // here steers it round the ring afterwards.
            body->velocity = {std::sin(a) * 1.5f, 0.0f, -std::cos(a) * 1.5f};
            walkers.push_back(&go.transform);
            walkerBodies.push_back(body);
        }
        for (int i = 0; i < 5; ++i) {
            GameObject& go = s.CreateObject("staff");
            go.transform.SetLocalPosition({-6.0f + 4.0f * static_cast<float>(i), 0.0f, 3.0f});
            go.AddComponent<SphereCollider>()->SetRadius(0.3f);
            go.AddComponent<Rigidbody>()->isKinematic = true;
            staff.push_back(&go.transform);
        }
        for (int i = 0; i < 20; ++i) {
            GameObject& go = s.CreateObject("car");
            go.transform.SetLocalPosition({-4.0f + 4.0f * static_cast<float>(i % 3), 0.0f, -30.0f + 5.0f * static_cast<float>(i)});
            auto* shell = go.AddComponent<BoxCollider>();
            shell->SetSize({1.8f, 1.5f, 4.0f});
            auto* body = go.AddComponent<Rigidbody>();
            // Cars of one lane are three indices and 15 units apart, so standing and moving cars
            // alternate along it.
            body->velocity = {0.0f, 0.0f, i % 2 ? 3.0f : 0.0f};
            cars.push_back(body);
            GameObject& nose = s.CreateObject("sensor", &go.transform);
            // The nose spans z 2.1 to 3.7 and the shell ends at 2.0. Moved back by more than 0.1,
            // it would overlap its own car.
            nose.transform.SetLocalPosition({0.0f, 0.9f, 2.9f});
            auto* c = nose.AddComponent<BoxCollider>();
            c->SetSize({1.6f, 1.0f, 1.6f});
            c->SetTrigger(true);
            nose.AddComponent<Rigidbody>()->isKinematic = true;
            if (ownLayer) {  // a nose that hears cars only, as the game's do
                shell->SetLayers(kCarLayer);
                c->SetLayers(kSensorLayer);
                c->SetListensTo(kCarLayer);
            }
        }
    }
    // `n` is the caller's step count, going up by one from 1; it drives the staff's sway and the
    // turning back. Transforms are written before the physics step so that it sees them, while
    // velocities turned after it act from the next step.
    void Step(int n) {
        yaw += 0.3f;
        const glm::quat turn = glm::angleAxis(glm::radians(yaw), glm::vec3(0.0f, 1.0f, 0.0f));
        if (!ownLayer) {
            // The sphere's centre lies on the axis of this turn, so the rotation changes but the
            // sphere stays in place.
            for (Transform* w : walkers) w->SetLocalRotation(turn);
        }
        // z sways between 2.5 and 3.5, the gap between the first two rows of slots. With a radius
        // of 0.3, a worker reaches into the first row below 2.8 and into the second above 3.2, so
        // contacts keep starting and ending. One sway takes about 126 steps.
        for (Transform* t : staff) t->SetLocalPosition({t->localPosition().x, t->localPosition().y, 3.0f + 0.5f * std::sin(0.05f * static_cast<float>(n))});
        rt.physics().Step(1.0f / 60.0f);
        if (n % 600 == 0) {
            for (Rigidbody* b : cars) b->velocity = -b->velocity;
            // Those walking straight on turn back, to pass the same points again.
            if (ownLayer) {
                for (Rigidbody* b : walkerBodies) b->velocity = -b->velocity;
            }
        }
    }
};

void BM_PhysicsCrowdStep(benchmark::State& state) {
    Crowd crowd;
    int n = 0;
    // Two seconds of warm-up keep the first overlaps out of the timing. `n` runs on into the timed
    // loop, so the first turn comes at timed step 480.
    for (int i = 0; i < 120; ++i) crowd.Step(++n);
    for (auto _ : state) crowd.Step(++n);
    state.counters["colliders"] = static_cast<double>(crowd.rt.physics().colliderCount());
    state.counters["contacts"] = static_cast<double>(crowd.rt.physics().contactCount());
}
BENCHMARK(BM_PhysicsCrowdStep);

void BM_PhysicsWalkwayStep(benchmark::State& state) {
    Crowd crowd(true);
    int n = 0;
    for (int i = 0; i < 120; ++i) crowd.Step(++n);
    for (auto _ : state) crowd.Step(++n);
    state.counters["colliders"] = static_cast<double>(crowd.rt.physics().colliderCount());
    state.counters["contacts"] = static_cast<double>(crowd.rt.physics().contactCount());
}
BENCHMARK(BM_PhysicsWalkwayStep);

void BM_PhysicsRaycast(benchmark::State& state) {
    Station st(200, 300);
    PhysicsWorld& world = st.rt.physics();
    // Falling at 45 degrees from a height of 30, the ray reaches y = 0 at z = 10, in the middle
    // lane among sensors and cars.
    Ray ray{{0.0f, 30.0f, -20.0f}, glm::normalize(glm::vec3(0.0f, -1.0f, 1.0f))};
    for (auto _ : state) {
        RaycastHit hit;
        // Physics is not stepped in this loop, so each cast meets the same scene.
        benchmark::DoNotOptimize(world.Raycast(ray, 1000.0f, hit));
    }
}
BENCHMARK(BM_PhysicsRaycast);

}  // namespace
