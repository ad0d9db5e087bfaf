/*
 * Gives physics tests a running scene and one-line placement of colliders. Box and Ball both go
 * through Object, which sets the pose before the collider is added, then set size and trigger
 * flag. They pass no parent, so their positions are world positions.
 */
#pragma once
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <string>

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/physics/PhysicsWorld.h"

// A runtime with an empty scene loaded, and quick ways to place colliders in it.
struct PhysicsFixture : ::testing::Test {
    engine::Runtime rt;
    engine::Scene* scene = nullptr;

    // Being in the constructor, this runs before any SetUp, so a derived fixture can override
    // SetUp and still find scene set.
    PhysicsFixture() {
        rt.RegisterScene(0, "physics", [](engine::Scene&) {});
        rt.LoadScene(0);
        rt.Step(1.0f / 60);
        scene = rt.activeScene();
    }

    engine::GameObject& Object(const std::string& name, glm::vec3 pos = glm::vec3(0.0f),
                               glm::vec3 euler = glm::vec3(0.0f), engine::Transform* parent = nullptr) {
        engine::GameObject& go = scene->CreateObject(name, parent);
        // Position and angles are local: under a parent they are relative to it.
        go.transform.SetLocalPosition(pos);
        go.transform.SetLocalEulerAngles(euler);
        return go;
    }
    engine::BoxCollider& Box(const std::string& name, glm::vec3 pos, glm::vec3 size = glm::vec3(1.0f),
                             bool trigger = false, glm::vec3 euler = glm::vec3(0.0f)) {
        auto* c = Object(name, pos, euler).AddComponent<engine::BoxCollider>();
        c->SetSize(size);
        c->SetTrigger(trigger);
        return *c;
    }
    engine::SphereCollider& Ball(const std::string& name, glm::vec3 pos, float radius, bool trigger = false) {
        auto* c = Object(name, pos).AddComponent<engine::SphereCollider>();
        c->SetRadius(radius);
        c->SetTrigger(trigger);
        return *c;
    }
};
