#pragma once
#include <functional>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/GameFixture.h"
#include "game/ambient/GeneratePedestrians.h"
#include "game/ambient/GetWayPoint.h"
#include "game/ambient/NpcCharacters.h"
#include "game/ambient/NpcWaypoints.h"
#include "game/ambient/PedestrianMovement.h"
#include "game/ambient/PedestriansNextPoint.h"

// A bare scene of walkways and loops, built from the real components without the rest of
// the game, so a path's shape is exactly what the test lays out.
struct WalkwayFixture : GameFixture {
    engine::Scene* scene = nullptr;
    std::function<void(WalkwayFixture&)> build;

    void Open() {
        rt->RegisterScene(1, "Walkways", [this](engine::Scene& s) {
            scene = &s;
            if (build) build(*this);
        });
        rt->LoadScene(1);
        Frame();
    }

    // A trigger point of a walkway, a small box on the ground as the game lays them.
    game::PedestriansNextPoint& Point(glm::vec3 at, bool endPoint = false) {
        engine::GameObject& go = scene->CreateObject("Point");
        go.transform.SetLocalPosition(at);
        auto* box = go.AddComponent<engine::BoxCollider>();
        box->SetTrigger(true);
        box->SetSize(glm::vec3(0.5f));
        box->SetCenter({0, 0.25f, 0});
        auto* p = go.AddComponent<game::PedestriansNextPoint>();
        p->isEndPoint = endPoint;
        return *p;
    }
    // Points chained in order; with `jumpBack` the last is an end point back to the first.
    std::vector<game::PedestriansNextPoint*> Chain(const std::vector<glm::vec3>& at, bool jumpBack) {
        std::vector<game::PedestriansNextPoint*> out;
        for (size_t i = 0; i < at.size(); ++i) out.push_back(&Point(at[i], jumpBack && i + 1 == at.size()));
        for (size_t i = 0; i < out.size(); ++i) out[i]->nextPoint = &out[(i + 1) % out.size()]->gameObject();
        return out;
    }
    engine::GameObject& PedestrianTemplate(const char* name = "Pedestrian_Test") {
        engine::GameObject& t = scene->CreateTemplate(name);
        auto* foot = t.AddComponent<engine::SphereCollider>();
        foot->SetRadius(0.15f);
        foot->SetCenter({0, 0.2f, 0});
        t.AddComponent<engine::Rigidbody>();
        t.AddComponent<game::PedestrianMovement>();
        return t;
    }
    game::GeneratePedestrians& Generator(engine::GameObject& templ, const std::vector<engine::GameObject*>& starts) {
        auto* g = scene->CreateObject("Generator").AddComponent<game::GeneratePedestrians>();
        g->pedestrianTemplate = &templ;
        for (auto* s : starts) g->startPoint.emplace_back(s);
        return *g;
    }
    // A loop of waypoints as the game lays them, each a "Pos" trigger with its marker.
    game::NpcWaypoints& Loop(const std::vector<glm::vec3>& at) {
        auto* loop = scene->CreateObject("Loop").AddComponent<game::NpcWaypoints>();
        for (const glm::vec3& p : at) {
            engine::GameObject& go = scene->CreateObject("Pos");
            go.transform.SetLocalPosition(p);
            auto* box = go.AddComponent<engine::BoxCollider>();
            box->SetTrigger(true);
            box->SetSize(glm::vec3(0.5f));
            box->SetCenter({0, 0.25f, 0});
            go.AddComponent<game::GetWayPoint>()->waypointNumber = -1;  // numbered by the loop
            loop->stationWaypoints.waypoints.emplace_back(go);
        }
        return *loop;
    }
    game::NpcCharacters& Staff(game::NpcWaypoints& loop, glm::vec3 at, int startIndex, float speed) {
        engine::GameObject& go = scene->CreateObject("Npc_Test");
        go.transform.SetLocalPosition(at);
        auto* foot = go.AddComponent<engine::SphereCollider>();
        foot->SetRadius(0.15f);
        foot->SetCenter({0, 0.2f, 0});
        go.AddComponent<engine::Rigidbody>()->isKinematic = true;
        auto* npc = go.AddComponent<game::NpcCharacters>();
        npc->npcWaypoints = &loop;
        npc->wayPointIndex = startIndex;
        npc->npcSpeed = speed;
        return *npc;
    }
};
