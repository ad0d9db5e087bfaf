/*
 * Checks built-in mesh data, the choice of material per submesh, and panels pinned to points in
 * the world. The mesh tests fetch a mesh by kind and detail and walk its index list three entries
 * at a time, comparing faces with stored normals, bounds and submesh ranges. The anchor tests
 * register a scene whose builder fills pointers held by the test, load it, then step the runtime
 * and compare the panel with the camera's own projection. Those pointers are null until the scene
 * is built, and a changed input is compared only after a further step.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <functional>
#include <utility>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/rendering/Mesh.h"
#include "engine/rendering/MeshRenderer.h"
#include "engine/rendering/WorldAnchor.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace {

// Relies on the enumerators running from 0 without gaps, with Count last. A kind added before
// Count then joins each test that loops over this list.
std::vector<MeshKind> AllKinds() {
    std::vector<MeshKind> out;
    for (int k = 0; k < static_cast<int>(MeshKind::Count); ++k) out.push_back(static_cast<MeshKind>(k));
    return out;
}

// `tri` is the position of the triangle's first entry in the index list, not the triangle's
// number, so callers advance by 3. The result is not normalised: its length is twice the
// triangle's area, and zero for a degenerate one. For a = (0,0,0), b = (0,0,1), c = (1,0,0) it
// gives (0,1,0), facing up.
glm::vec3 FaceNormal(const Mesh& m, size_t tri) {
    const glm::vec3& a = m.vertices[m.indices[tri]].position;
    const glm::vec3& b = m.vertices[m.indices[tri + 1]].position;
    const glm::vec3& c = m.vertices[m.indices[tri + 2]].position;
    return glm::cross(b - a, c - a);
}

}  // namespace

// Back faces are culled, so a triangle wound against its normals is a hole on screen.
TEST(RenderMeshLibrary, EveryMeshIsWellFormedAndWoundAlongItsNormals) {
    for (MeshKind kind : AllKinds()) {
      // Hull is left out here; its winding is checked in the hull test below.
      for (MeshDetail detail : {MeshDetail::Full, MeshDetail::Coarse}) {
        const Mesh& m = MeshLibrary::Get(kind, detail);
        SCOPED_TRACE(m.name + (detail == MeshDetail::Coarse ? " coarse" : ""));
        if (detail == MeshDetail::Full) {
            // Compares addresses, so a lookup by name must return the same object as Get, and that
            // object is the full mesh, not a cut.
            EXPECT_EQ(MeshLibrary::Find(m.name), &m);
        }
        // An empty index list would let the triangle loop below pass without checking anything.
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        // Running end of the submeshes seen so far. With counts 6 and 12 they must start at 0 and
        // 6, and `next` ends at 18, which must be the size of the index list; a gap, an overlap or
        // a leftover tail fails.
        uint32_t next = 0;
        for (const SubMesh& s : m.submeshes) {
            EXPECT_EQ(s.firstIndex, next) << "submeshes tile the index list in order";
            EXPECT_GT(s.indexCount, 0u);
            next += s.indexCount;
        }
        EXPECT_EQ(next, m.indices.size());
        // Must come before the triangle loop, which uses the indices unchecked. ASSERT leaves the
        // test at the first bad one.
        for (uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size());
        for (const Vertex& v : m.vertices) ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
        for (size_t t = 0; t < m.indices.size(); t += 3) {
            // Summing the corner normals lets a smooth-shaded corner lean away from the face, as
            // long as the three together lie on its side. The strict comparison also rejects a
            // triangle without area, whose face normal is zero.
            glm::vec3 n = m.vertices[m.indices[t]].normal + m.vertices[m.indices[t + 1]].normal +
                          m.vertices[m.indices[t + 2]].normal;
            ASSERT_GT(glm::dot(FaceNormal(m, t), n), 0.0f) << "triangle " << t / 3;
        }
      }
    }
    EXPECT_EQ(MeshLibrary::Find("Spaceship"), nullptr);
}

// Normals that all point inwards would pass the winding check and still show the inside.
TEST(RenderMeshLibrary, ClosedShapesFaceOutwards) {
    // Only convex shapes belong in this list: on a concave one, a correct face can point back
    // towards the centre.
    for (MeshKind kind : {MeshKind::Box, MeshKind::Cylinder, MeshKind::Wedge, MeshKind::Sphere, MeshKind::Cone}) {
      for (MeshDetail detail : {MeshDetail::Full, MeshDetail::Coarse}) {
        const Mesh& m = MeshLibrary::Get(kind, detail);
        SCOPED_TRACE(m.name + (detail == MeshDetail::Coarse ? " coarse" : ""));
        // These are convex, so the mean of their vertices lies strictly inside.
        glm::vec3 centre(0.0f);
        // Vertices repeated along seams pull the mean towards them but cannot push it out of a
        // convex shape.
        for (const Vertex& v : m.vertices) centre += v.position / static_cast<float>(m.vertices.size());
        for (size_t t = 0; t < m.indices.size(); t += 3) {
            glm::vec3 mid = (m.vertices[m.indices[t]].position + m.vertices[m.indices[t + 1]].position +
                             m.vertices[m.indices[t + 2]].position) / 3.0f;
            // On a unit cube centred on the origin, a top triangle has mid.y = 0.5 and face normal
            // (0,1,0), giving 0.5; wound the other way it gives -0.5.
            ASSERT_GT(glm::dot(FaceNormal(m, t), mid - centre), 0.0f) << "triangle " << t / 3;
        }
      }
    }
}

// The coarse cut stands in for the full mesh wherever the view looks down on it: the same
// material slots and the same place and size, nothing turned to the ground, and fewer
// triangles where the full mesh is rounded.
TEST(RenderMeshLibrary, CoarseCutsKeepSlotsAndOutlineSeenFromAbove) {
    auto triangles = [](const Mesh& m) { return m.indices.size() / 3; };
    for (MeshKind kind : AllKinds()) {
        const Mesh& full = MeshLibrary::Get(kind);
        const Mesh& coarse = MeshLibrary::Get(kind, MeshDetail::Coarse);
        SCOPED_TRACE(full.name);
        EXPECT_EQ(coarse.submeshes.size(), full.submeshes.size());
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(coarse.boundsMax[a], full.boundsMax[a], 0.03f) << "axis " << a;
            // Without its bottom a shape may end a little higher, never lower.
            EXPECT_NEAR(coarse.boundsMin[a], full.boundsMin[a], a == 1 ? 0.2f : 0.03f) << "axis " << a;
        }
        // Equality is allowed because a kind with nothing rounded may have no triangles to lose;
        // the loop at the end demands a real saving from chosen kinds.
        EXPECT_LE(triangles(coarse), triangles(full));
        for (size_t t = 0; t < coarse.indices.size(); t += 3) {
            // Normalised so that n.y is the cosine of the angle to straight up. The limit of -0.9
            // rejects faces within about 26 degrees of straight down and lets walls and moderate
            // overhangs through.
            glm::vec3 n = glm::normalize(FaceNormal(coarse, t));
            ASSERT_GT(n.y, -0.9f) << "triangle " << t / 3 << " faces the ground";
        }
    }
    for (MeshKind kind : {MeshKind::CarBody, MeshKind::Pump, MeshKind::Cylinder}) {
        // Coarse below two thirds of full, kept in whole numbers. With 300 full triangles, 199
        // coarse ones pass (597 < 600) and 200 fail.
        EXPECT_LT(triangles(MeshLibrary::Get(kind, MeshDetail::Coarse)) * 3, triangles(MeshLibrary::Get(kind)) * 2)
            << MeshLibrary::Name(kind);
    }
}

// A hull casts the shadow its shape casts: the same slots (so the same batches find it),
// the same top and footprint, each triangle wound along its normals, and no more triangles
// than the coarse cut.
TEST(RenderMeshLibrary, HullsCastTheShapesOutline) {
    for (MeshKind kind : AllKinds()) {
        const Mesh& full = MeshLibrary::Get(kind);
        const Mesh& hull = MeshLibrary::Get(kind, MeshDetail::Hull);
        SCOPED_TRACE(full.name);
        ASSERT_EQ(hull.submeshes.size(), full.submeshes.size());
        ASSERT_FALSE(hull.indices.empty());
        EXPECT_NEAR(hull.boundsMax.y, full.boundsMax.y, 0.03f);
        // Only x and z, the footprint, with a looser tolerance than the coarse cut gets. The lower
        // y bound is not compared.
        for (int a : {0, 2}) {
            EXPECT_NEAR(hull.boundsMin[a], full.boundsMin[a], 0.1f) << "axis " << a;
            EXPECT_NEAR(hull.boundsMax[a], full.boundsMax[a], 0.1f) << "axis " << a;
        }
        EXPECT_LE(hull.indices.size(), MeshLibrary::Get(kind, MeshDetail::Coarse).indices.size());
        for (size_t t = 0; t < hull.indices.size(); t += 3) {
            glm::vec3 n = hull.vertices[hull.indices[t]].normal + hull.vertices[hull.indices[t + 1]].normal +
                          hull.vertices[hull.indices[t + 2]].normal;
            ASSERT_GT(glm::dot(FaceNormal(hull, t), n), 0.0f) << "triangle " << t / 3;
        }
    }
}

// Game code places these by their footprint and sets materials by slot.
TEST(RenderMeshLibrary, PlacedMeshesStandOnTheGroundWithTheirMaterialSlots) {
    struct Case {
        MeshKind kind;
        size_t slots;
    };
    for (Case c : {Case{MeshKind::CarBody, 4}, Case{MeshKind::RoadPiece, 3}, Case{MeshKind::Pump, 3},
                   Case{MeshKind::Canopy, 3}}) {
        const Mesh& m = MeshLibrary::Get(c.kind);
        SCOPED_TRACE(m.name);
        EXPECT_EQ(m.submeshes.size(), c.slots);
        EXPECT_NEAR(m.boundsMin.y, 0.0f, 0.03f);
    }
    const Mesh& car = MeshLibrary::Get(MeshKind::CarBody);
    // A body modelled a quarter turn off would still pass the slot and height checks above.
    EXPECT_GT(car.boundsMax.z - car.boundsMin.z, car.boundsMax.x - car.boundsMin.x) << "long along z";
}

// The body has four slots but gets two materials: slots 0 and 1 take their own, and slot 3 falls
// back to index 1.
TEST(RenderMeshRenderer, SubmeshesPastTheLastMaterialReuseIt) {
    MeshRenderer r(MeshKind::CarBody, {Material::Of({1, 0, 0, 1}), Material::Of({0, 0, 1, 1})});
    EXPECT_EQ(r.MaterialFor(0).color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(r.MaterialFor(1).color, glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(r.MaterialFor(3).color, glm::vec4(0, 0, 1, 1));
}

TEST(RenderWorldAnchor, PanelStaysOverItsWorldPointAsTheCameraMoves) {
    Runtime rt;
    rt.screen = {540, 960};
    GameObject *camObj = nullptr, *target = nullptr, *panel = nullptr;
    rt.RegisterScene(0, "s", [&](Scene& s) {
        camObj = &s.CreateObject("Main Camera");
        camObj->tag = "MainCamera";
        camObj->transform.SetLocalPosition({0, 20, -15});
        camObj->transform.SetLocalEulerAngles({50, 0, 0});
        camObj->AddComponent<Camera>();
        target = &s.CreateObject("Station");
        target->transform.SetLocalPosition({4, 0, 3});
        GameObject& canvas = CreateCanvas(s, "World");
        panel = &s.CreateObject("Panel", &canvas.transform);
        panel->AddComponent<RectTransform>()->sizeDelta = {200, 100};
        auto* a = panel->AddComponent<WorldAnchor>();
        a->target = Ref<GameObject>(target);
        // Lifts the target's (4,0,3) to (4,3,3), the point projected in the loop below.
        a->worldOffset = {0, 3, 0};
        a->screenOffset = {0, 40};  // canvas units: 20 px on a half-size screen
    });
    rt.LoadScene(0);
    rt.Step(1.0f / 60);
    // The first place is where the camera already stands, so the resting case is checked before
    // the move.
    for (glm::vec3 camAt : {glm::vec3(0, 20, -15), glm::vec3(-6, 20, -9)}) {
        camObj->transform.SetLocalPosition(camAt);
        rt.Step(1.0f / 60);
        glm::vec3 want = Camera::main()->WorldToScreenPoint(glm::vec3(4, 3, 3));
        glm::vec3 at = panel->transform.position();
        EXPECT_NEAR(at.x, want.x, 1e-3);
        EXPECT_NEAR(at.y, want.y + 20.0f, 1e-3);
    }
}

// A panel at rest is left alone, and follows at once whatever it is placed from: the
// target, the camera's place, turn and lens, the screen, the offsets, the canvas's scale, or
// someone else moving the panel.
TEST(RenderWorldAnchor, RestingPanelIsLeftAloneAndFollowsEachOfItsInputs) {
    Runtime rt;
    rt.screen = {540, 960};
    GameObject *cam = nullptr, *target = nullptr, *canvas = nullptr, *panel = nullptr;
    WorldAnchor* a = nullptr;
    rt.RegisterScene(0, "s", [&](Scene& s) {
        cam = &s.CreateObject("Main Camera");
        cam->tag = "MainCamera";
        cam->transform.SetLocalPosition({0, 20, -15});
        cam->transform.SetLocalEulerAngles({50, 0, 0});
        cam->AddComponent<Camera>();
        target = &s.CreateObject("Station");
        target->transform.SetLocalPosition({4, 0, 3});
        canvas = &CreateCanvas(s, "World");
        panel = &s.CreateObject("Panel", &canvas->transform);
        panel->AddComponent<RectTransform>();
        a = panel->AddComponent<WorldAnchor>();
        a->target = Ref<GameObject>(target);
        a->worldOffset = {0, 3, 0};
        a->screenOffset = {0, 40};
    });
    rt.LoadScene(0);
    // Lets the layout settle before the stamp is taken, so that start-up writes are not mistaken
    // for movement.
    for (int i = 0; i < 3; ++i) rt.Step(1.0f / 60);
    const uint64_t rest = panel->transform.worldStamp();
    rt.Step(1.0f / 60);
    EXPECT_EQ(panel->transform.worldStamp(), rest) << "nothing moved: the panel is not written";

    // The changes add up: each runs on the state the earlier ones left, so their order matters. A
    // near clip of 200 hides the target, then some 24 units from the camera, and the next entry
    // must undo it or the later cases would compare only the hidden position.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"target moves", [&] { target->transform.SetLocalPosition({-2, 0, 6}); }},
        {"camera moves", [&] { cam->transform.SetLocalPosition({3, 18, -12}); }},
        {"camera turns", [&] { cam->transform.SetLocalEulerAngles({40, 10, 0}); }},
        {"field of view", [&] { cam->GetComponent<Camera>()->fieldOfView = 45; }},
        {"near clip past the target", [&] { cam->GetComponent<Camera>()->nearClip = 200; }},
        {"near clip back", [&] { cam->GetComponent<Camera>()->nearClip = 0.3f; }},
        {"screen height", [&] { rt.screen = {540, 1280}; }},
        {"world offset", [&] { a->worldOffset = {1, 2, 0}; }},
        {"screen offset", [&] { a->screenOffset = {-30, 10}; }},
        {"canvas scale", [&] { canvas->GetComponent<Canvas>()->scaleFactor = 3; }},
        {"panel moved by hand", [&] { panel->transform.SetLocalPosition({7, 7, 5}); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        for (int i = 0; i < 2; ++i) rt.Step(1.0f / 60);
        Camera& c = *Camera::main();
        const glm::vec3 s = c.WorldToScreenPoint(target->transform.position() + a->worldOffset);
        // The scale is read after the steps, so the expectation uses what the canvas holds now,
        // even if a frame has changed the value set by hand.
        glm::vec2 want = glm::vec2(s) + a->screenOffset * canvas->GetComponent<Canvas>()->scaleFactor;
        // A target at or nearer than the near clip sends the panel far off screen, with no offset
        // added. Floats of this size lie 1/128 apart, so the tolerance below in effect demands
        // exactly this value.
        if (s.z <= c.nearClip) want = glm::vec2(-1e5f);
        const glm::vec3 at = panel->transform.position();
        EXPECT_NEAR(at.x, want.x, 1e-3);
        EXPECT_NEAR(at.y, want.y, 1e-3);
    }
}

// The screen offset is in the units of the canvas the panel is under, and the panel follows
// whichever that is now: moved to another canvas, off every canvas, or under an object that
// becomes a canvas.
TEST(RenderWorldAnchor, OffsetFollowsTheCanvasThePanelIsUnderNow) {
    Runtime rt;
    rt.screen = {540, 960};
    GameObject *target = nullptr, *panel = nullptr, *small = nullptr, *big = nullptr, *plain = nullptr;
    rt.RegisterScene(0, "s", [&](Scene& s) {
        GameObject& cam = s.CreateObject("Main Camera");
        cam.tag = "MainCamera";
        cam.transform.SetLocalPosition({0, 20, -15});
        cam.transform.SetLocalEulerAngles({50, 0, 0});
        cam.AddComponent<Camera>();
        target = &s.CreateObject("Station");
        small = &CreateCanvas(s, "Small");  // 1080x1920 reference: half scale here
        big = &CreateCanvas(s, "Big");
        // 540 / 270 and 960 / 480 are both 2, so width and height agree on the scale.
        big->GetComponent<Canvas>()->referenceResolution = {270, 480};  // double scale
        plain = &s.CreateObject("Plain");
        panel = &s.CreateObject("Panel", &small->transform);
        panel->AddComponent<RectTransform>();
        auto* a = panel->AddComponent<WorldAnchor>();
        a->target = Ref<GameObject>(target);
        a->screenOffset = {0, 40};
    });
    rt.LoadScene(0);
    rt.Step(1.0f / 60);
    // Steps a frame first so that a new parent or canvas takes effect, then measures how far the
    // panel sits above the target's projected point at the origin: 20 pixels at half scale, 80 at
    // double.
    auto rise = [&] {
        rt.Step(1.0f / 60);
        return panel->transform.position().y - Camera::main()->WorldToScreenPoint(glm::vec3(0)).y;
    };
    auto scaleOf = [](GameObject* go) { return go->GetComponent<Canvas>()->scaleFactor; };
    EXPECT_NEAR(rise(), 40 * scaleOf(small), 1e-3);
    panel->transform.SetParent(&big->transform);
    EXPECT_NEAR(rise(), 40 * scaleOf(big), 1e-3);
    // If both canvases had the same scale, a panel still using the old one would pass the check
    // above.
    EXPECT_NE(scaleOf(big), scaleOf(small));
    // With no canvas above the panel the offset counts as plain pixels, a scale of 1.
    panel->transform.SetParent(&plain->transform);
    EXPECT_NEAR(rise(), 40, 1e-3);
    // The panel's parent stays the same here and only gains a component, so noticing a change of
    // parent is not enough to find the new canvas.
    plain->AddComponent<Canvas>()->scaleFactor = 3;
    // Kept in a variable because each call steps another frame; both checks must judge the same
    // one.
    const float now = rise();
    EXPECT_NEAR(now, 40 * scaleOf(plain), 1e-3);
    EXPECT_NE(now, 40);
    // Returns to a canvas used earlier, straight from under another canvas, so the scale found in
    // between must not stick.
    panel->transform.SetParent(&big->transform);
    EXPECT_NEAR(rise(), 40 * scaleOf(big), 1e-3);
}
