// One fixed physics step over a station-sized scene: cars driving down three lanes past
// rows of trigger sensors and slots, so most cars sit in two or three triggers each step.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/physics/PhysicsWorld.h"

namespace {

using namespace engine;

struct Station {
    Runtime rt;
    std::vector<Rigidbody*> cars;

    Station(int carCount, int sensorCount) {
        rt.RegisterScene(0, "bench", [](Scene&) {});
        rt.LoadScene(0);
        rt.Step(0.0f);
        Scene& s = *rt.activeScene();
        const float lanes[] = {-4.0f, 0.0f, 4.0f};
        for (int i = 0; i < sensorCount; ++i) {
            GameObject& go = s.CreateObject("sensor");
            go.transform.localPosition = {lanes[i % 3], 0.0f, 2.0f * static_cast<float>(i / 3)};
            auto* c = go.AddComponent<BoxCollider>();
            c->size = {3.0f, 2.0f, 1.5f};
            c->isTrigger = true;
        }
        float length = 2.0f * static_cast<float>(sensorCount / 3);
        for (int i = 0; i < carCount; ++i) {
            GameObject& go = s.CreateObject("car");
            float z = length * static_cast<float>(i) / static_cast<float>(carCount);
            go.transform.localPosition = {lanes[i % 3], 0.0f, z};
            go.transform.SetLocalEulerAngles({0.0f, static_cast<float>(i % 7) * 3.0f, 0.0f});
            go.AddComponent<BoxCollider>()->size = {1.8f, 1.5f, 4.0f};
            auto* body = go.AddComponent<Rigidbody>();
            body->velocity = {0.0f, 0.0f, 4.0f + static_cast<float>(i % 5)};
            cars.push_back(body);
        }
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    Station st(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    PhysicsWorld& world = st.rt.physics();
    int n = 0;
    for (auto _ : state) {
        world.Step(0.02f);
        // Turn the traffic round now and then so it stays among the sensors.
        if (++n % 250 == 0) {
            for (Rigidbody* b : st.cars) b->velocity = -b->velocity;
        }
    }
    state.counters["colliders"] = static_cast<double>(world.colliderCount());
    state.counters["contacts"] = static_cast<double>(world.contactCount());
}
BENCHMARK(BM_PhysicsStep)->Args({50, 150})->Args({200, 300})->Args({400, 600});

void BM_PhysicsRaycast(benchmark::State& state) {
    Station st(200, 300);
    PhysicsWorld& world = st.rt.physics();
    Ray ray{{0.0f, 30.0f, -20.0f}, glm::normalize(glm::vec3(0.0f, -1.0f, 1.0f))};
    for (auto _ : state) {
        RaycastHit hit;
        benchmark::DoNotOptimize(world.Raycast(ray, 1000.0f, hit));
    }
}
BENCHMARK(BM_PhysicsRaycast);

}  // namespace
