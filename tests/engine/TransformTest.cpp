#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <glm/gtc/epsilon.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Runtime.h"

using namespace engine;

namespace {
void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, eps))) << a.x << "," << a.y << "," << a.z << " vs " << b.x << "," << b.y << "," << b.z;
}

Scene& EmptyScene(Runtime& rt) {
    rt.RegisterScene(0, "s", [](Scene&) {});
    rt.LoadScene(0);
    rt.Step(0);
    return *rt.activeScene();
}
}  // namespace

TEST(Transform, EulerAnglesReadBackAsSetAndYawTurnsForwardToRight) {
    Runtime rt;
    GameObject go;
    for (glm::vec3 e : {glm::vec3(0, 90, 0), glm::vec3(30, 200, 10), glm::vec3(0, 270, 0), glm::vec3(85, 45, 0)}) {
        go.transform.SetEulerAngles(e);
        ExpectNear(go.transform.eulerAngles(), e, 1e-2f);
    }
    go.transform.SetEulerAngles({0, 90, 0});
    ExpectNear(go.transform.forward(), {1, 0, 0});
    go.transform.SetEulerAngles({90, 0, 0});
    ExpectNear(go.transform.forward(), {0, -1, 0});
}

TEST(Transform, ChildrenFollowParentsAndKeepWorldPoseWhenReparented) {
    Runtime rt;
    Scene& s = EmptyScene(rt);
    GameObject& parent = s.CreateObject("p");
    parent.transform.SetLocalPosition({10, 0, 0});
    parent.transform.SetEulerAngles({0, 90, 0});
    GameObject& child = s.CreateObject("c", &parent.transform);
    child.transform.SetLocalPosition({0, 0, 1});
    ExpectNear(child.transform.position(), {11, 0, 0});
    child.transform.SetParent(nullptr);
    ExpectNear(child.transform.position(), {11, 0, 0});
    ExpectNear(child.transform.forward(), {1, 0, 0});
    child.transform.LookAt({11, 0, 5});
    ExpectNear(child.transform.forward(), {0, 0, 1});
}

// An upright figure turns about the vertical only: its forward is the flat direction to the
// target whatever the target's height, the half turn included, under a turned and tilted
// parent too; a target straight above keeps the heading.
TEST(Transform, TurnTowardFacesTheFlatDirectionAndStaysUpright) {
    Runtime rt;
    Scene& s = EmptyScene(rt);
    GameObject& parent = s.CreateObject("p");
    parent.transform.SetLocalPosition({3, 1, -2});
    GameObject& walker = s.CreateObject("w", &parent.transform);
    walker.transform.SetLocalPosition({1, 0, 1});
    const glm::vec3 parentTurns[] = {{0, 0, 0}, {0, 90, 0}, {0, 217, 0}, {20, 30, 0}};
    const glm::vec3 offsets[] = {{0, 0, 5}, {0, 0, -5}, {0, 2, -1e-3f}, {3, -4, 0}, {-2, 7, 2}, {-1e-3f, 0, -4}, {2, 0, 2}};
    for (glm::vec3 turn : parentTurns) {
        parent.transform.SetEulerAngles(turn);
        for (glm::vec3 o : offsets) {
            const glm::vec3 at = walker.transform.position();
            walker.transform.TurnToward(at + o);
            const glm::vec3 flat = glm::normalize(glm::vec3(o.x, 0, o.z));
            SCOPED_TRACE(testing::Message() << "turn " << turn.y << " offset " << o.x << "," << o.y << "," << o.z);
            ExpectNear(walker.transform.forward(), flat);
            ExpectNear(walker.transform.up(), {0, 1, 0});
            ExpectNear(walker.transform.position(), at);
        }
        const glm::vec3 before = walker.transform.forward();
        walker.transform.TurnToward(walker.transform.position() + glm::vec3(0, 3, 0));
        ExpectNear(walker.transform.forward(), before);
    }
}

// A walker needs no turn only when it is level and already points at the target: not when
// the target is behind it, off to a side by more than the tolerance, or it leans.
TEST(Transform, HeadsAtOnlyWhenLevelAndPointingAtTheTarget) {
    const glm::vec3 from{2, 1, 3};
    struct Case {
        glm::vec3 forward, to;
        bool heads;
    } cases[] = {
        {{0, 0, 1}, {2, 5, 13}, true},           // straight ahead, whatever the height
        {{0, 0, 1}, {2 + 1e-5f, 1, 13}, true},   // 1e-6 rad off
        {{0, 0, 1}, {2 + 1e-3f, 1, 13}, false},  // 1e-4 rad off
        {{0, 0, 1}, {2, 1, -7}, false},          // behind
        {{0.6f, 0, 0.8f}, {8, 0, 11}, true},
        {{0.8f, 0, 0.6f}, {8, 0, 11}, false},
        {{0, 0.1f, 0.995f}, {2, 1, 13}, false},  // leaning
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HeadsAt(c.forward, from, c.to, 1e-5f), c.heads) << c.to.x << "," << c.to.z;
    }
}

// The world matrix is kept between queries: whatever changes, at any level above, the next
// query must give exactly what a fresh product of the local matrices gives.
TEST(Transform, AKeptWorldMatrixFollowsEveryChangeUpTheHierarchyExactly) {
    Runtime rt;
    Scene& s = EmptyScene(rt);
    GameObject& root = s.CreateObject("root");
    GameObject& mid = s.CreateObject("mid", &root.transform);
    GameObject& leaf = s.CreateObject("leaf", &mid.transform);
    GameObject& other = s.CreateObject("other");
    other.transform.SetLocalPosition({-3, 1, 2});
    root.transform.SetLocalPosition({10, 0, 0});
    mid.transform.SetLocalEulerAngles({0, 90, 0});
    leaf.transform.SetLocalPosition({0, 0, 1});
    auto local = [](const Transform& t) {
        return glm::translate(glm::mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
               glm::scale(glm::mat4(1.0f), t.localScale());
    };
    auto fresh = [&](const Transform& t) {
        glm::mat4 m = local(t);
        for (const Transform* p = t.parent(); p; p = p->parent()) m = local(*p) * m;
        return m;
    };
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"nothing", [] {}},
        {"the root moves", [&] { root.transform.SetLocalPosition({root.transform.localPosition().x, root.transform.localPosition().y, root.transform.localPosition().z + 2.5f}); }},
        {"the middle turns", [&] { mid.transform.SetLocalRotation(QuatFromEuler({10, 45, 0})); }},
        {"the middle scales", [&] { mid.transform.SetLocalScale({2, 1, 0.5f}); }},
        {"the leaf moves by a field", [&] { leaf.transform.SetLocalPosition({-1, leaf.transform.localPosition().y, leaf.transform.localPosition().z}); }},
        {"the middle moves, then turns", [&] {
             mid.transform.SetLocalPosition({2, mid.transform.localPosition().y, mid.transform.localPosition().z});
             (void)leaf.transform.WorldAffine();
             mid.transform.SetLocalEulerAngles({0, 80, 0});
         }},
        {"a zero turns negative", [&] { root.transform.SetLocalPosition({root.transform.localPosition().x, -0.0f, root.transform.localPosition().z}); }},
        {"the leaf changes parent", [&] { leaf.transform.SetParent(&other.transform); }},
        {"its new parent moves", [&] { other.transform.SetLocalPosition({4, 4, 4}); }},
        {"the old parent moves, which is no longer its", [&] { mid.transform.SetLocalPosition({7, 7, 7}); }},
        {"back under the middle, kept in place", [&] { leaf.transform.SetParent(&mid.transform, true); }},
    };
    // The affine frame made level by level, as a query with nothing kept makes it.
    auto freshAffine = [](const Transform& t) {
        std::vector<const Transform*> chain;
        for (const Transform* p = &t; p; p = p->parent()) chain.insert(chain.begin(), p);
        Transform::Affine a;
        bool first = true;
        for (const Transform* p : chain) {
            const glm::mat3 r = glm::mat3_cast(p->localRotation());
            const glm::vec3 sc = p->localScale();
            const Transform::Affine own{glm::mat3(r[0] * sc.x, r[1] * sc.y, r[2] * sc.z), p->localPosition()};
            a = first ? own : Transform::Affine{a.linear * own.linear, a.linear * own.origin + a.origin};
            first = false;
        }
        return a;
    };
    // The world rotation as the product from the top down, as a query with nothing kept
    // makes it.
    auto freshRotation = [](const Transform& t) {
        std::vector<const Transform*> chain;
        for (const Transform* p = &t; p; p = p->parent()) chain.insert(chain.begin(), p);
        glm::quat q = chain.front()->localRotation();
        for (size_t i = 1; i < chain.size(); ++i) q = q * chain[i]->localRotation();
        return q;
    };
    for (const auto& [what, change] : changes) {
        (void)leaf.transform.position();  // a query before the change keeps the matrix
        (void)leaf.transform.WorldAffine();
        (void)leaf.transform.rotation();
        const uint64_t before = leaf.transform.worldStamp();
        const glm::mat4 was = leaf.transform.localToWorldMatrix();
        change();
        const glm::mat4 now = leaf.transform.localToWorldMatrix();
        const glm::mat4 expected = fresh(leaf.transform);
        EXPECT_EQ(std::memcmp(&now, &expected, sizeof now), 0) << what;
        // A move alone keeps the linear part: it must still be the one a fresh query makes.
        const Transform::Affine affine = leaf.transform.WorldAffine(), expectedAffine = freshAffine(leaf.transform);
        EXPECT_EQ(std::memcmp(&affine, &expectedAffine, sizeof affine), 0) << what;
        const glm::quat rotation = leaf.transform.rotation(), expectedRotation = freshRotation(leaf.transform);
        EXPECT_EQ(std::memcmp(&rotation, &expectedRotation, sizeof rotation), 0) << what;
        ExpectNear(glm::vec3(now * glm::vec4(0, 0, 0, 1)), leaf.transform.position());
        const glm::vec3 p(1, 2, 3);
        ExpectNear(leaf.transform.InverseTransformPoint(leaf.transform.TransformPoint(p)), p);
        if (std::memcmp(&was, &now, sizeof now) != 0) {
            EXPECT_NE(leaf.transform.worldStamp(), before) << what;
        }
    }
}

// The physics moves bodies with MoveBy: a run must play as it did with SetPosition, so the
// two agree to the bit, under a turned and scaled parent as well as at the top.
TEST(Transform, MoveByLandsExactlyWhereSetPositionDoes) {
    Runtime rt;
    Scene& s = EmptyScene(rt);
    GameObject& group = s.CreateObject("group");
    group.transform.SetLocalPosition({3.3f, -1.7f, 12.9f});
    group.transform.SetLocalEulerAngles({7, 33, 2});
    group.transform.SetLocalScale({1.3f, 0.7f, 2.1f});
    GameObject& under = s.CreateObject("under", &group.transform);
    GameObject& top = s.CreateObject("top");
    GameObject& twinUnder = s.CreateObject("twin", &group.transform);
    GameObject& twinTop = s.CreateObject("twinTop");
    for (int i = 0; i < 200; ++i) {
        const glm::vec3 d(0.011f * static_cast<float>(i % 7), -0.0031f * static_cast<float>(i % 3), 0.017f);
        if (i == 100) group.transform.SetLocalPosition({group.transform.localPosition().x + 0.5f, group.transform.localPosition().y, group.transform.localPosition().z});  // the parent's matrix is made again
        for (auto [moved, set] : {std::pair{&under, &twinUnder}, std::pair{&top, &twinTop}}) {
            moved->transform.MoveBy(d);
            set->transform.SetPosition(set->transform.position() + d);
            ASSERT_EQ(std::memcmp(&moved->transform.localPosition(), &set->transform.localPosition(), sizeof(glm::vec3)), 0)
                << moved->name << " step " << i;
        }
    }
}

// A watched transform is listed once when a write anywhere above it may have moved it, and
// again only after its world values were read and its watcher took it off the list; a
// write of the same bits, or of an object outside its chain, lists nothing.
TEST(Transform, AWatchedTransformIsListedOnceForEachChangeItIsShownAfter) {
    Runtime rt;
    Scene& s = EmptyScene(rt);
    GameObject& root = s.CreateObject("root");
    GameObject& mid = s.CreateObject("mid", &root.transform);
    GameObject& leaf = s.CreateObject("leaf", &mid.transform);
    GameObject& other = s.CreateObject("other");
    GameObject& elsewhere = s.CreateObject("elsewhere");
    Transform::ChangeList list;
    Transform& t = leaf.transform;
    (void)t.World();
    t.Watch(list);
    auto listed = [&] { return static_cast<int>(std::count(list.changed.begin(), list.changed.end(), &t)); };
    // After each, how often the leaf stands on the list; `take` has the watcher take it and
    // read its world values, as the physics does.
    auto take = [&] {
        t.Unlist();
        list.changed.clear();
        (void)t.WorldAffine();
    };
    const std::vector<std::tuple<const char*, std::function<void()>, int>> steps = {
        {"nothing yet", [] {}, 0},
        {"the root moves", [&] { root.transform.SetLocalPosition({1, 0, 0}); }, 1},
        {"the middle turns as well", [&] { mid.transform.SetLocalEulerAngles({0, 30, 0}); }, 1},
        {"taken and read", take, 0},
        {"the same bits written", [&] { root.transform.SetLocalPosition({1, 0, 0}); }, 0},
        {"another object moves", [&] { other.transform.SetLocalPosition({5, 5, 5}); }, 0},
        {"the middle scales", [&] { mid.transform.SetLocalScale({2, 2, 2}); }, 1},
        {"read but not taken", [&] { (void)t.World(); }, 1},
        {"the leaf moves itself", [&] { t.SetLocalPosition({0, 0, 3}); }, 1},
        {"taken and read again", take, 0},
        {"the middle changes parent", [&] { mid.transform.SetParent(&elsewhere.transform); }, 1},
        {"taken and read once more", take, 0},
        {"the new parent turns", [&] { elsewhere.transform.SetLocalRotation(QuatFromEuler({0, 90, 0})); }, 1},
        {"the old one moves: nothing", [&] { take(); root.transform.SetLocalPosition({9, 9, 9}); }, 0},
        {"a second watcher, then one stops", [&] { t.Watch(list); t.Unwatch(); t.SetLocalPosition({0, 1, 3}); }, 1},
    };
    for (const auto& [what, step, count] : steps) {
        step();
        EXPECT_EQ(listed(), count) << what;
    }
    t.Unwatch();
    EXPECT_EQ(listed(), 0) << "no longer watched, it leaves no entry behind";
    t.SetLocalPosition({4, 4, 4});
    EXPECT_EQ(listed(), 0);
}

// A write marks only the children read since the last one: whichever of them went stale on
// its own, changed parent or was destroyed in between, every child left must follow the
// next write of the parent, and a destroyed one must leave nothing behind to mark.
TEST(Transform, ChildrenReadInAnyOrderFollowEveryLaterWriteOfTheParent) {
    Runtime rt;
    Scene& s = EmptyScene(rt);
    GameObject& parent = s.CreateObject("parent");
    GameObject& elsewhere = s.CreateObject("elsewhere");
    std::vector<GameObject*> kids;
    for (int i = 0; i < 4; ++i) {
        GameObject& k = s.CreateObject("kid", &parent.transform);
        k.transform.SetLocalPosition({static_cast<float>(i), 0, 1});
        kids.push_back(&k);
    }
    GameObject& withKid = *kids[1];
    GameObject& grandkid = s.CreateObject("grandkid", &withKid.transform);
    grandkid.transform.SetLocalPosition({0, 2, 0});
    auto readAll = [&] {
        for (GameObject* k : kids) (void)k->transform.position();
        (void)grandkid.transform.position();
    };
    auto expectFollows = [&](const char* what) {
        SCOPED_TRACE(what);
        const glm::vec3 p = parent.transform.localPosition();
        for (GameObject* k : kids) {
            if (k->transform.parent() != &parent.transform) continue;
            ExpectNear(k->transform.position(), p + k->transform.localPosition());
        }
        ExpectNear(grandkid.transform.position(), p + withKid.transform.localPosition() + glm::vec3(0, 2, 0));
    };
    const std::vector<std::pair<const char*, std::function<void()>>> between = {
        {"nothing", [] {}},
        {"the first read moves itself", [&] { kids[0]->transform.SetLocalPosition({0, 0, 5}); }},
        {"one in the middle moves itself", [&] { kids[2]->transform.SetLocalPosition({2, 0, 7}); }},
        {"the last read moves itself", [&] { kids[3]->transform.SetLocalPosition({3, 1, 1}); }},
        {"one changes parent and back", [&] {
             kids[2]->transform.SetParent(&elsewhere.transform, false);
             (void)kids[2]->transform.position();
             kids[2]->transform.SetParent(&parent.transform, false);
         }},
        {"one is destroyed while fresh", [&] {
             GameObject* gone = kids[0];
             kids.erase(kids.begin());
             rt.Destroy(*gone);
             rt.Step(0.0f);  // freed at the end of the frame
         }},
    };
    float x = 0;
    for (const auto& [what, step] : between) {
        readAll();
        step();
        readAll();  // all fresh again, in whatever order
        parent.transform.SetLocalPosition({x += 1.5f, 0, 0});
        expectFollows(what);
    }
}
