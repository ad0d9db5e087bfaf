#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "PhysicsFixture.h"

using namespace engine;

namespace {

struct Heard {
    std::string who, what, other;
    int step;   // fixed step it came in
    float carX;  // where the car was then
};

std::vector<Heard> g_heard;
int g_step = 0;
Transform* g_car = nullptr;

// Counts fixed steps; FixedUpdate runs just before the world steps.
class StepCounter : public Behaviour<StepCounter> {
public:
    void FixedUpdate() override { ++g_step; }
};

class Probe : public Behaviour<Probe> {
public:
    std::string id;
    std::function<void(Collider&)> onEnter, onStay;

    void OnTriggerEnter(Collider& o) override {
        Note("enter", o);
        if (onEnter) onEnter(o);
    }
    void OnTriggerStay(Collider& o) override {
        Note("stay", o);
        if (onStay) onStay(o);
    }
    void OnTriggerExit(Collider& o) override { Note("exit", o); }

private:
    void Note(const char* what, Collider& o) {
        g_heard.push_back({id, what, o.gameObject().name, g_step, g_car ? g_car->position().x : 0.0f});
    }
};

std::vector<std::string> Said(const std::string& who) {
    std::vector<std::string> out;
    for (const Heard& h : g_heard) {
        if (h.who == who) out.push_back(h.what + " " + h.other);
    }
    return out;
}

using Lines = std::vector<std::string>;

struct PhysicsTriggers : PhysicsFixture {
    PhysicsTriggers() {
        g_heard.clear();
        g_step = 0;
        g_car = nullptr;
        Object("clock").AddComponent<StepCounter>();
    }
    ~PhysicsTriggers() override { g_car = nullptr; }

    Probe& Listen(Component& c, const std::string& id) {
        auto* p = c.gameObject().AddComponent<Probe>();
        p->id = id;
        return *p;
    }
    // A one-unit sensor at the origin and a one-unit car to its left.
    BoxCollider& Sensor(const std::string& name = "sensor", glm::vec3 pos = {0, 0, 0}) {
        BoxCollider& s = Box(name, pos, glm::vec3(1.0f), true);
        Listen(s, name);
        return s;
    }
    BoxCollider& Car(float x, glm::vec3 velocity = {0, 0, 0}) {
        BoxCollider& c = Box("car", {x, 0, 0});
        c.gameObject().AddComponent<Rigidbody>()->velocity = velocity;
        Listen(c, "car");
        g_car = &c.transform();
        return c;
    }
    void FixedSteps(int n) {
        for (int i = 0; i < n; ++i) rt.Step(rt.time.fixedDeltaTime);
    }
    // One step: the enters and stays heard, and the pairs of `all` that `qualifies` says
    // should be heard, each sorted.
    template <class Qualifies>
    std::pair<Lines, Lines> StepHeardAndExpected(const std::vector<Collider*>& all, Qualifies&& qualifies) {
        g_heard.clear();
        FixedSteps(1);
        Lines heard, expected;
        for (const Heard& h : g_heard) {
            if (h.what != "exit") heard.push_back(h.who + " " + h.other);
        }
        for (Collider* a : all) {
            for (Collider* b : all) {
                if (a != b && qualifies(*a, *b)) expected.push_back(a->gameObject().name + " " + b->gameObject().name);
            }
        }
        std::sort(heard.begin(), heard.end());
        std::sort(expected.begin(), expected.end());
        return {heard, expected};
    }
};

}  // namespace

TEST_F(PhysicsTriggers, CarDrivingThroughHearsEnterOnceStayEachStepExitOnce) {
    Sensor();
    BoxCollider& car = Car(-2.05f, {5, 0, 0});  // 0.1 per fixed step
    FixedSteps(40);

    EXPECT_NEAR(car.transform().position().x, -2.05f + 5.0f * 0.02f * 40, 1e-4f);
    for (const char* who : {"sensor", "car"}) {
        SCOPED_TRACE(who);
        std::vector<Heard> mine;
        for (const Heard& h : g_heard) {
            if (h.who == who) mine.push_back(h);
        }
        ASSERT_GE(mine.size(), 3u);
        EXPECT_EQ(mine.front().what, "enter");
        EXPECT_EQ(mine.back().what, "exit");
        EXPECT_EQ(mine.front().other, std::string(who) == "car" ? "sensor" : "car");
        // Enter on the first step the boxes meet, exit on the first they have parted.
        EXPECT_GE(mine.front().carX, -1.0f);
        EXPECT_LT(mine.front().carX, -0.9f);
        EXPECT_GT(mine.back().carX, 1.0f);
        EXPECT_LE(mine.back().carX, 1.1f);
        // Exactly one stay on every step in between.
        for (size_t i = 1; i + 1 < mine.size(); ++i) {
            EXPECT_EQ(mine[i].what, "stay");
            EXPECT_EQ(mine[i].step, mine.front().step + static_cast<int>(i));
        }
        EXPECT_EQ(mine.back().step, mine.front().step + static_cast<int>(mine.size()) - 1);
    }
}

TEST_F(PhysicsTriggers, StaysComeOncePerFixedStepNotPerFrame) {
    Sensor();
    Car(0.0f);
    // Frames of three fixed steps each, then frames with none.
    for (int i = 0; i < 3; ++i) rt.Step(0.06f);
    for (int i = 0; i < 4; ++i) rt.Step(0.001f);
    int steps = g_step;
    EXPECT_EQ(Said("sensor").size(), static_cast<size_t>(steps));
    EXPECT_GE(steps, 8);
}

TEST_F(PhysicsTriggers, BodiesMoveByVelocityPerFixedStepOfScaledTime) {
    for (float scale : {1.0f, 1.7f}) {
        SCOPED_TRACE(scale);
        BoxCollider& car = Car(0.0f, {1, 0, 0});
        rt.time.timeScale = scale;
        double fixedStart = rt.time.fixedTime;
        for (int i = 0; i < 60; ++i) rt.Step(1.0f / 60);  // one real second
        int steps = static_cast<int>(std::lround((rt.time.fixedTime - fixedStart) / rt.time.fixedDeltaTime));
        EXPECT_NEAR(car.transform().position().x, 0.02f * static_cast<float>(steps), 1e-4f);
        EXPECT_NEAR(car.transform().position().x, scale, 0.021f);
        rt.Destroy(car.gameObject());
        rt.Step(0.0f);
    }
}

TEST_F(PhysicsTriggers, KinematicBodyIgnoresVelocityButStillTriggers) {
    Sensor();
    BoxCollider& car = Car(-3.0f, {1, 0, 0});
    auto* body = car.gameObject().GetComponent<Rigidbody>();
    body->isKinematic = true;
    FixedSteps(5);
    EXPECT_FLOAT_EQ(car.transform().position().x, -3.0f);
    car.transform().SetLocalPosition({0.0f, car.transform().localPosition().y, car.transform().localPosition().z});  // the game moves it
    FixedSteps(1);
    EXPECT_EQ(Said("sensor"), (Lines{"enter car"}));
}

TEST_F(PhysicsTriggers, PairsNeedATriggerAndABody) {
    struct Case {
        const char* name;
        bool aTrigger, bTrigger, aBody, bBody;
        bool heard;
    };
    const Case cases[] = {
        {"two triggers, no body", true, true, false, false, false},
        {"body, no trigger", false, false, true, false, false},
        {"two bodies, no trigger", false, false, true, true, false},
        {"trigger on the body", true, false, true, false, true},
        {"trigger without the body", true, false, false, true, true},
        {"two bodies, one trigger", false, true, true, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        g_heard.clear();
        BoxCollider& a = Box("a", {-3, 0, 0}, glm::vec3(1), k.aTrigger);
        BoxCollider& b = Box("b", {0, 0, 0}, glm::vec3(1), k.bTrigger);
        if (k.aBody) a.gameObject().AddComponent<Rigidbody>();
        if (k.bBody) b.gameObject().AddComponent<Rigidbody>();
        Listen(a, "a");
        Listen(b, "b");
        FixedSteps(1);
        a.transform().SetLocalPosition({0.2f, a.transform().localPosition().y, a.transform().localPosition().z});  // moved by hand, as the game might
        FixedSteps(2);
        a.transform().SetLocalPosition({3.0f, a.transform().localPosition().y, a.transform().localPosition().z});
        FixedSteps(1);
        Lines want = k.heard ? Lines{"enter b", "stay b", "exit b"} : Lines{};
        EXPECT_EQ(Said("a"), want);
        EXPECT_EQ(Said("b").size(), want.size());
        rt.Destroy(a.gameObject());
        rt.Destroy(b.gameObject());
        rt.Step(0.0f);
    }
}

TEST_F(PhysicsTriggers, ParentBodyHearsForItsCollidersWhichIgnoreEachOther) {
    GameObject& car = Object("car", {-3, 0, 0});
    car.AddComponent<Rigidbody>()->velocity = {10, 0, 0};
    Listen(*car.GetComponent<Rigidbody>(), "body");
    auto* hull = Object("hull", {}, {}, &car.transform).AddComponent<BoxCollider>();
    // The nose sensor pokes into the hull; they share the body, so they never pair.
    auto* nose = Object("nose", {0.6f, 0, 0}, {}, &car.transform).AddComponent<BoxCollider>();
    nose->SetTrigger(true);
    nose->SetSize(glm::vec3(0.5f));
    Listen(*hull, "hull");
    Listen(*nose, "nose");
    Sensor("pump", {0, 0, 0});
    g_car = &car.transform;

    FixedSteps(12);  // the nose reaches the pump first, then the hull
    EXPECT_EQ(Said("nose").front(), "enter pump");
    EXPECT_EQ(Said("hull").front(), "enter pump");
    Lines bodyEnters;
    for (const std::string& s : Said("body")) {
        if (s.rfind("enter", 0) == 0) bodyEnters.push_back(s);
    }
    EXPECT_EQ(bodyEnters, (Lines{"enter pump", "enter pump"})) << "once per collider of the body";
    for (const Heard& h : g_heard) {
        if (h.who != "pump") {
            EXPECT_EQ(h.other, "pump") << h.who << ": colliders of one body never pair";
        }
    }
    Lines pumpEnters;
    for (const std::string& s : Said("pump")) {
        if (s.rfind("enter", 0) == 0) pumpEnters.push_back(s);
    }
    EXPECT_EQ(pumpEnters, (Lines{"enter nose", "enter hull"}));
}

TEST_F(PhysicsTriggers, DisablingAColliderMidOverlapTellsOnlyTheOtherSide) {
    BoxCollider& sensor = Sensor();
    BoxCollider& car = Car(0.0f);
    FixedSteps(2);
    g_heard.clear();

    car.SetEnabled(false);
    EXPECT_EQ(Said("sensor"), (Lines{"exit car"})) << "at once, naming the collider that left";
    EXPECT_TRUE(Said("car").empty());
    FixedSteps(2);
    EXPECT_EQ(Said("sensor").size(), 1u);
    EXPECT_EQ(rt.physics().contactCount(), 0u);

    g_heard.clear();
    car.SetEnabled(true);
    FixedSteps(1);
    EXPECT_EQ(Said("sensor"), (Lines{"enter car"})) << "back again is a new contact";

    g_heard.clear();
    sensor.gameObject().SetActive(false);
    EXPECT_EQ(Said("car"), (Lines{"exit sensor"}));
    EXPECT_TRUE(Said("sensor").empty());
}

TEST_F(PhysicsTriggers, DisablingTheBodyEndsItsContacts) {
    Sensor();
    BoxCollider& car = Car(0.0f);
    FixedSteps(1);
    g_heard.clear();
    car.gameObject().GetComponent<Rigidbody>()->SetEnabled(false);
    FixedSteps(2);
    EXPECT_EQ(Said("sensor"), (Lines{"exit car"}));
    EXPECT_EQ(Said("car"), (Lines{"exit sensor"}));
}

TEST_F(PhysicsTriggers, DestroyingTheOtherInACallbackIsSafeAndEmptiesHandles) {
    BoxCollider& sensor = Sensor();
    BoxCollider& car = Car(-1.05f, {5, 0, 0});
    Ref<GameObject> carObject(car.gameObject());
    Ref<Collider> carCollider(&car);
    sensor.gameObject().GetComponent<Probe>()->onEnter = [this](Collider& other) {
        rt.Destroy(other.gameObject());
    };
    // A second sensor the car reaches in the same step: it still hears the enter, the car
    // is only gone at the end of the frame.
    Sensor("sensor2", {0, 0, 0.5f});

    FixedSteps(2);
    EXPECT_FALSE(carObject);
    EXPECT_FALSE(carCollider);
    g_car = nullptr;
    EXPECT_EQ(Said("sensor"), (Lines{"enter car", "exit car"}));
    EXPECT_EQ(Said("sensor2"), (Lines{"enter car", "exit car"}));
    EXPECT_EQ(Said("car"), (Lines{"enter sensor", "enter sensor2"})) << "the one destroyed hears no exit";
    FixedSteps(3);
    EXPECT_EQ(g_heard.size(), 6u);
    EXPECT_EQ(rt.physics().colliderCount(), 2u);
    EXPECT_EQ(rt.physics().contactCount(), 0u);
}

TEST_F(PhysicsTriggers, HidingTheOtherInACallbackStopsItsPendingEvents) {
    BoxCollider& first = Sensor("first");
    Sensor("second", {0, 0, 0.5f});
    BoxCollider& car = Car(0.0f);
    first.gameObject().GetComponent<Probe>()->onEnter = [](Collider& other) { other.gameObject().SetActive(false); };

    FixedSteps(3);
    EXPECT_EQ(Said("first"), (Lines{"enter car", "exit car"}));
    EXPECT_TRUE(Said("second").empty()) << "the car left before this pair was told";
    EXPECT_TRUE(Said("car").empty());

    g_heard.clear();
    car.gameObject().SetActive(true);
    first.gameObject().GetComponent<Probe>()->onEnter = nullptr;
    FixedSteps(1);
    EXPECT_EQ(Said("second"), (Lines{"enter car"}));
}

TEST_F(PhysicsTriggers, NoListenerIsLeftThinkingAHiddenCarIsInside) {
    BoxCollider& sensor = Sensor("s1");
    Listen(sensor, "s2");  // a second listener on the same sensor, told after s1
    Car(0.0f);
    sensor.gameObject().GetComponent<Probe>()->onEnter = [](Collider& other) { other.gameObject().SetActive(false); };
    FixedSteps(2);
    EXPECT_EQ(Said("s1"), (Lines{"enter car", "exit car"}));
    ASSERT_FALSE(Said("s2").empty());
    EXPECT_EQ(Said("s2").back(), "exit car");
}

TEST_F(PhysicsTriggers, DestroyingItselfMidStayIsSafe) {
    Sensor();
    BoxCollider& car = Car(0.0f);
    Ref<GameObject> carObject(car.gameObject());
    car.gameObject().GetComponent<Probe>()->onStay = [this](Collider& self) {
        (void)self;
        if (g_car) rt.Destroy(g_car->gameObject());
        g_car = nullptr;
    };
    FixedSteps(4);
    EXPECT_FALSE(carObject);
    EXPECT_EQ(Said("sensor"), (Lines{"enter car", "stay car", "exit car"}));
}

// The contacts of a crowded field, step after step, are exactly the pairs found by testing
// every pair one by one: moving and still colliders, triggers and solids, boxes and balls,
// with still ones moved, turned and resized now and then, by hand, through a group that
// moves or a parent they change, and by their own fields.
TEST_F(PhysicsTriggers, ContactsAreEveryOverlappingPairThatQualifies) {
    uint32_t seed = 12345;
    auto next = [&](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    std::vector<Collider*> all;
    for (int i = 0; i < 60; ++i) {
        const std::string name = "c" + std::to_string(i);
        const glm::vec3 at{next(-20, 20), next(-1, 1), next(-20, 20)};
        const bool trigger = i % 3 != 0;
        Collider* c = nullptr;
        if (i % 4 == 0) {
            c = &Ball(name, at, next(0.3f, 2.0f), trigger);
        } else {
            c = &Box(name, at, {next(0.5f, 6), next(0.5f, 2), next(0.5f, 6)}, trigger, {0, next(0, 90), 0});
        }
        if (i % 2 == 0) {
            auto* body = c->gameObject().AddComponent<Rigidbody>();
            body->velocity = {next(-6, 6), 0, next(-6, 6)};
            body->isKinematic = i % 6 == 0;
        }
        Listen(*c, name);
        all.push_back(c);
    }
    // Still ones far bigger than the rest, or far off: the broad phase must not lose them.
    for (auto [name, at, size] : {std::tuple{"strip", glm::vec3(0, 0, 3), glm::vec3(90, 1, 2)},
                                  std::tuple{"field", glm::vec3(5, 0, -5), glm::vec3(30, 1, 30)},
                                  std::tuple{"far", glm::vec3(400, 0, -300), glm::vec3(2, 1, 2)}}) {
        BoxCollider& b = Box(name, at, size, true);
        Listen(b, name);
        all.push_back(&b);
    }
    // A still ball, and still ones standing in a group that moves as a whole.
    SphereCollider& post = Ball("post", {2, 0, 2}, 1.0f, true);
    Listen(post, "post");
    all.push_back(&post);
    GameObject& group = Object("group");
    for (size_t i : {7u, 9u, 11u}) all[i]->transform().SetParent(&group.transform);
    auto qualifies = [](const Collider& a, const Collider& b) {
        const bool body = a.attachedRigidbody() || b.attachedRigidbody();
        return (a.isTrigger() || b.isTrigger()) && body && Overlap(a.worldShape(), b.worldShape());
    };
    for (int step = 0; step < 120; ++step) {
        if (step % 10 == 5) {
            // A still collider jumps, another turns, a third grows.
            auto* moved = all[static_cast<size_t>(1 + 2 * (step % 29))];
            moved->transform().SetLocalPosition({next(-20, 20), moved->transform().localPosition().y, moved->transform().localPosition().z});
            all[static_cast<size_t>(3 + 2 * (step % 13))]->transform().SetLocalEulerAngles({0, next(0, 90), 0});
            if (auto* box = dynamic_cast<BoxCollider*>(all[static_cast<size_t>(5 + 2 * (step % 7))])) box->SetSize({box->size().x + 1.5f, box->size().y, box->size().z});
            // Changes that reach still colliders through their group, their parent or their
            // own fields.
            group.transform.SetLocalPosition({next(-4, 4), 0, next(-4, 4)});
            if (step % 20 == 15) group.transform.SetLocalEulerAngles({0, next(0, 90), 0});
            post.SetRadius(next(0.3f, 4.0f));
            all[61]->SetTrigger(!all[61]->isTrigger());  // the field
        }
        // A new parent makes the world sort its colliders again: on a step of its own, so
        // that the changes above are found without it.
        if (step % 10 == 2) post.SetCenter({next(-3, 3), 0, next(-3, 3)});
        if (step % 10 == 8) all[13]->transform().SetParent(step % 20 == 8 ? &group.transform : nullptr);
        const auto [heard, expected] = StepHeardAndExpected(all, qualifies);
        ASSERT_EQ(heard, expected) << "step " << step;
    }
}

// Moving colliders of several kinds (layers, listened layers, trigger or not), as cars, their
// sensors, walkers and staff are: each side hears exactly the overlapping ones it listens to,
// whichever kinds the two are and wherever they stand in the sweep.
TEST_F(PhysicsTriggers, MovingCollidersOfManyKindsHearExactlyTheOverlapsTheyListenTo) {
    uint32_t seed = 777;
    auto next = [&](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    constexpr uint32_t kLayers[] = {1, 2, 4, 16};
    constexpr uint32_t kListens[] = {0, 2, 1, 6, Collider::kAllLayers};
    std::vector<Collider*> all;
    for (int i = 0; i < 70; ++i) {
        const std::string name = "m" + std::to_string(i);
        // Crowded along x, so the sweep's intervals overlap a lot.
        const glm::vec3 at{next(-6, 6), 0, next(-15, 15)};
        const bool trigger = i % 3 == 1;
        Collider* c = i % 2 ? static_cast<Collider*>(&Ball(name, at, next(0.3f, 1.5f), trigger))
                            : &Box(name, at, {next(0.5f, 3), 1, next(0.5f, 4)}, trigger, {0, next(0, 90), 0});
        c->SetLayers(kLayers[(i * 7) % 4]);
        c->SetListensTo(kListens[(i * 3) % 5]);
        auto* body = c->gameObject().AddComponent<Rigidbody>();
        body->velocity = {next(-3, 3), 0, next(-8, 8)};
        body->isKinematic = i % 5 == 0;
        Listen(*c, name);
        all.push_back(c);
    }
    for (int step = 0; step < 90; ++step) {
        if (step % 30 == 29) {
            for (Collider* c : all) c->attachedRigidbody()->velocity *= -1.0f;
        }
        const auto [heard, expected] = StepHeardAndExpected(all, [](const Collider& a, const Collider& b) {
            return (a.isTrigger() || b.isTrigger()) && (a.listensTo() & b.layers()) && Overlap(a.worldShape(), b.worldShape());
        });
        ASSERT_EQ(heard, expected) << "step " << step;
        if (step == 0) {
            ASSERT_GT(expected.size(), 20u);  // the layout is crowded enough to tell
        }
    }
}

// A contact kept from the last step is tested again once either shape changes, even when
// neither object moved: a turned sensor shrunk away from a standing ball hears it leave,
// though their bounds still overlap.
// A side hears only colliders on a layer it listens to; a pair neither side listens in is
// not tracked at all. Layers come along when an object is copied.
TEST_F(PhysicsTriggers, LayersChooseWhichSidesHear) {
    struct Case {
        const char* name;
        uint32_t aLayers, aListens, bLayers, bListens;
        bool aHears, bHears;
    };
    constexpr uint32_t all = Collider::kAllLayers, cars = 2;
    const Case cases[] = {
        {"defaults", 1, all, 1, all, true, true},
        {"a listens to cars, b is none", 1, cars, 1, all, false, true},
        {"a listens to cars, b is one", 1, cars, cars, all, true, true},
        {"neither listens to the other", cars, cars, 1, 1, false, false},
    };
    GameObject& templ = scene->CreateTemplate("a");
    auto* shape = templ.AddComponent<BoxCollider>();
    shape->SetTrigger(true);
    templ.AddComponent<Rigidbody>()->isKinematic = true;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        g_heard.clear();
        shape->SetLayers(k.aLayers);
        shape->SetListensTo(k.aListens);
        auto* a = rt.Instantiate(templ, glm::vec3(-3, 0, 0), glm::quat(1, 0, 0, 0)).GetComponent<BoxCollider>();
        BoxCollider& b = Box("b", {0, 0, 0});
        b.gameObject().AddComponent<Rigidbody>()->isKinematic = true;
        b.SetLayers(k.bLayers);
        b.SetListensTo(k.bListens);
        Listen(*a, "a");
        Listen(b, "b");
        a->transform().SetLocalPosition({0.2f, a->transform().localPosition().y, a->transform().localPosition().z});
        FixedSteps(2);
        EXPECT_EQ(rt.physics().contactCount(), k.aHears || k.bHears ? 1u : 0u);
        a->transform().SetLocalPosition({3.0f, a->transform().localPosition().y, a->transform().localPosition().z});
        FixedSteps(1);
        const Lines both = {"enter b", "stay b", "exit b"}, none;
        EXPECT_EQ(Said("a"), k.aHears ? both : none);
        EXPECT_EQ(Said("b"), k.bHears ? (Lines{"enter a(Clone)", "stay a(Clone)", "exit a(Clone)"}) : none);
        rt.Destroy(a->gameObject());
        rt.Destroy(b.gameObject());
        rt.Step(0.0f);
    }
}

// Whether a side listens is settled when the pair meets, so every enter it hears has its
// exit, however the layers change in between.
TEST_F(PhysicsTriggers, ChangingLayersMidContactKeepsEntersAndExitsPaired) {
    BoxCollider& sensor = Sensor();
    BoxCollider& car = Car(0.0f);
    car.SetListensTo(0);
    FixedSteps(1);
    car.SetListensTo(Collider::kAllLayers);  // too late for this contact
    FixedSteps(1);
    EXPECT_EQ(Said("car"), Lines{});
    sensor.SetListensTo(0);
    car.SetListensTo(0);  // now neither listens: the pair parts
    FixedSteps(1);
    EXPECT_EQ(Said("sensor"), (Lines{"enter car", "stay car", "exit car"}));
    EXPECT_EQ(Said("car"), Lines{});
    EXPECT_EQ(rt.physics().contactCount(), 0u);
}

TEST_F(PhysicsTriggers, ResizingAStillSensorEndsAndStartsContacts) {
    BoxCollider& sensor = Box("sensor", {0, 0, 0}, glm::vec3(2.0f), true, {0, 45, 0});
    Listen(sensor, "sensor");
    SphereCollider& ball = Ball("ball", {0.6f, 0, 0.6f}, 0.1f);
    ball.gameObject().AddComponent<Rigidbody>()->isKinematic = true;
    FixedSteps(2);
    EXPECT_EQ(Said("sensor"), (Lines{"enter ball", "stay ball"}));
    g_heard.clear();
    sensor.SetSize(glm::vec3(1.0f));
    FixedSteps(1);
    ASSERT_TRUE(sensor.bounds().Overlaps(ball.bounds()));
    EXPECT_EQ(Said("sensor"), (Lines{"exit ball"}));
    g_heard.clear();
    sensor.SetSize(glm::vec3(2.0f));
    FixedSteps(1);
    EXPECT_EQ(Said("sensor"), (Lines{"enter ball"}));
}

namespace {
// Has code for the enter only, so that an object with it alone has nothing to hear a stay.
class EnterOnly : public Behaviour<EnterOnly> {
public:
    void OnTriggerEnter(Collider&) override {}
};
}  // namespace

// The physics skips sides with no code for a call; a listener that turns up later, on the
// object or on a body the collider comes under, must hear from the next step on.
TEST_F(PhysicsTriggers, StaysReachListenersThatArriveMidContact) {
    BoxCollider& sensor = Box("sensor", {0, 0, 0}, glm::vec3(1.0f), true);
    sensor.gameObject().AddComponent<EnterOnly>();
    GameObject& cart = Object("cart", {0, 0, 0});
    cart.AddComponent<Rigidbody>()->isKinematic = true;
    auto* hull = Object("hull", {}, {}, &cart.transform).AddComponent<BoxCollider>();
    GameObject& truck = Object("truck", {0, 0, 0});
    truck.AddComponent<Rigidbody>()->isKinematic = true;
    Listen(*truck.GetComponent<Rigidbody>(), "truck");
    FixedSteps(2);
    EXPECT_TRUE(g_heard.empty());

    Listen(sensor, "sensor");
    FixedSteps(2);
    EXPECT_EQ(Said("sensor"), (Lines{"stay hull", "stay hull"}));

    // The hull moves under the other body: the pair is the same, its body's side another.
    hull->transform().SetParent(&truck.transform);
    FixedSteps(1);
    EXPECT_EQ(Said("truck"), (Lines{"stay sensor"}));
    EXPECT_EQ(Said("sensor").size(), 3u);
}

// A call visits only the components with code for it, in their order, however many the
// object has (past 64 they are looked at one by one); a disabled one is skipped.
// A listener that a stay call adds to another contact's side hears that contact's stay in
// the same step, and one disabled there does not: what a side hears is never taken from an
// earlier step once something changed.
TEST_F(PhysicsTriggers, ListenersAddedOrDisabledByAStayCountFromTheSameStep) {
    BoxCollider& first = Sensor("first", {0, 0, 0});
    BoxCollider& second = Sensor("second", {0.2f, 0, 0});
    Probe& secondProbe = *second.gameObject().GetComponent<Probe>();
    Car(0.1f);
    Probe& thirdProbe = *Sensor("third", {-0.2f, 0, 0}).gameObject().GetComponent<Probe>();
    FixedSteps(2);
    g_heard.clear();
    int step = 0;
    first.gameObject().GetComponent<Probe>()->onStay = [&](Collider&) {
        if (step == 1) Listen(second, "late");
        if (step == 2) {
            secondProbe.SetEnabled(false);
            thirdProbe.SetEnabled(false);
        }
    };
    step = 1;
    FixedSteps(1);
    EXPECT_EQ(Said("late"), (Lines{"stay car"}));
    EXPECT_EQ(Said("second"), (Lines{"stay car"}));
    EXPECT_EQ(Said("third"), (Lines{"stay car"}));
    g_heard.clear();
    step = 2;
    FixedSteps(1);
    EXPECT_TRUE(Said("second").empty());
    EXPECT_TRUE(Said("third").empty());
    EXPECT_EQ(Said("late"), (Lines{"stay car"}));
}

TEST_F(PhysicsTriggers, CallsReachEveryListeningComponentInOrder) {
    for (int count : {3, 70}) {
        SCOPED_TRACE(count);
        g_heard.clear();
        BoxCollider& sensor = Box("sensor", {0, 0, 0}, glm::vec3(1.0f), true);
        for (int i = 0; i < count; ++i) {
            if (i % 2) {
                sensor.gameObject().AddComponent<EnterOnly>();
            } else if (Probe& p = Listen(sensor, std::to_string(i)); i == 2) {
                p.SetEnabled(false);
            }
        }
        BoxCollider& car = Car(0.0f);
        FixedSteps(2);
        std::vector<std::string> order, expected;
        for (const Heard& h : g_heard) {
            if (h.other == "car") order.push_back(h.what + " " + h.who);
        }
        for (const char* what : {"enter", "stay"}) {
            for (int i = 0; i < count; i += 2) {
                if (i != 2) expected.push_back(std::string(what) + " " + std::to_string(i));
            }
        }
        EXPECT_EQ(order, expected);
        rt.Destroy(sensor.gameObject());
        rt.Destroy(car.gameObject());
        rt.Step(0.0f);
    }
}

// Calls go out in the order the colliders were enabled, lower first, however many pairs a
// step finds and however late in a run (serials past one byte) they were enabled; bodies
// listed right to left, so that the sweep meets the pairs out of that order.
TEST_F(PhysicsTriggers, ManyPairsAreCalledInTheOrderTheirCollidersCameIn) {
    // Enabled again and again, so that the pairs' serials run across 256.
    BoxCollider& churn = Box("churn", {500, 0, 500});
    for (int i = 0; i < 245; ++i) {
        churn.SetEnabled(false);
        churn.SetEnabled(true);
    }
    std::vector<std::string> triggers, bodies;
    for (int i = 0; i < 12; ++i) {
        triggers.push_back("t" + std::to_string(i));
        Listen(Box(triggers.back(), {static_cast<float>(i % 4), 0, 0}, glm::vec3(30.0f), true), triggers.back());
    }
    for (int i = 0; i < 12; ++i) {
        bodies.push_back("b" + std::to_string(i));
        BoxCollider& b = Box(bodies.back(), {10.0f - static_cast<float>(i), 0, 0});
        b.gameObject().AddComponent<Rigidbody>()->isKinematic = true;
        Listen(b, bodies.back());
    }
    FixedSteps(1);
    std::vector<std::string> heard, expected;
    for (const Heard& h : g_heard) heard.push_back(h.what + " " + h.who + " " + h.other);
    for (const std::string& t : triggers) {
        for (const std::string& b : bodies) {
            expected.push_back("enter " + t + " " + b);
            expected.push_back("enter " + b + " " + t);
        }
    }
    EXPECT_EQ(heard, expected);
}

// A pair of two bodies that stand still is kept from step to step without being looked at
// again; any change to either side's flags, layers or place must still end or start it.
TEST_F(PhysicsTriggers, StandingBodiesPairAgainWhenEitherSideChanges) {
    BoxCollider& sensor = Box("sensor", {0, 0, 0}, glm::vec3(1.0f), true);
    sensor.gameObject().AddComponent<Rigidbody>()->isKinematic = true;
    Listen(sensor, "sensor");
    BoxCollider& block = Box("block", {0.5f, 0, 0});
    block.gameObject().AddComponent<Rigidbody>()->isKinematic = true;
    const std::vector<std::tuple<const char*, std::function<void()>, Lines>> steps = {
        {"they meet", [] {}, {"enter block"}},
        {"both stand", [] {}, {"stay block"}},
        {"the block turns trigger too", [&] { block.SetTrigger(true); }, {"stay block"}},
        {"the sensor stops being one", [&] { sensor.SetTrigger(false); }, {"stay block"}},
        {"neither is a trigger", [&] { block.SetTrigger(false); }, {"exit block"}},
        {"standing apart from then on", [] {}, {}},
        {"the sensor is one again", [&] { sensor.SetTrigger(true); }, {"enter block"}},
        {"the block leaves the layers the sensor hears", [&] { block.SetLayers(2); sensor.SetListensTo(1); }, {"stay block"}},
        {"and the block stops listening", [&] { block.SetListensTo(0); }, {"exit block"}},
        {"the block listens again", [&] { block.SetListensTo(Collider::kAllLayers); }, {}},
        {"the sensor hears it again", [&] { sensor.SetListensTo(Collider::kAllLayers); }, {}},
        {"the block moves off", [&] { block.transform().SetLocalPosition({1.5f, 0, 0}); }, {}},
        {"and back", [&] { block.transform().SetLocalPosition({0.9f, 0, 0}); }, {"enter block"}},
        {"the block's body goes", [&] { block.gameObject().GetComponent<Rigidbody>()->SetEnabled(false); }, {"stay block"}},
        {"the sensor moves a hair away", [&] { sensor.transform().SetLocalPosition({-0.2f, 0, 0}); }, {"exit block"}},
    };
    for (const auto& [what, change, lines] : steps) {
        g_heard.clear();
        change();
        FixedSteps(1);
        EXPECT_EQ(Said("sensor"), lines) << what;
    }
}

// A car that drives a while inside a long sensor and stops there keeps one contact with it:
// whatever comes, goes or moves elsewhere (which has every pair looked at again), it hears one
// stay a step until it drives out.
TEST_F(PhysicsTriggers, ACarStoppedInASensorHearsOneStayAStepWhateverChangesElsewhere) {
    BoxCollider& sensor = Box("sensor", {0, 0, 0}, {6, 1, 1}, true);
    Listen(sensor, "sensor");
    BoxCollider& far = Box("far", {40, 0, 0}, glm::vec3(1.0f), true);
    BoxCollider& car = Car(-3.2f, {5, 0, 0});  // 0.1 a fixed step
    const Lines stay{"stay car"};
    const std::vector<std::tuple<const char*, std::function<void()>, int, Lines>> steps = {
        {"it drives in", [] {}, 1, {"enter car"}},
        {"and on inside", [] {}, 8, stay},
        {"it stops", [&] { car.attachedRigidbody()->velocity = glm::vec3(0.0f); }, 3, stay},
        {"a body comes elsewhere", [&] { Box("body", {-30, 0, 0}).gameObject().AddComponent<Rigidbody>(); }, 2, stay},
        {"a parent changes elsewhere", [&] { Object("child").transform.SetParent(&far.transform()); }, 2, stay},
        {"a collider comes elsewhere", [&] { Box("new", {-40, 0, 0}, glm::vec3(1.0f), true); }, 2, stay},
        {"a still one moves elsewhere", [&] { far.transform().SetLocalPosition({50, 0, 0}); }, 2, stay},
        {"one goes elsewhere", [&] { rt.Destroy(far.gameObject()); }, 2, stay},
        {"it drives on", [&] { car.attachedRigidbody()->velocity = {5, 0, 0}; }, 3, stay},
    };
    for (const auto& [what, change, count, lines] : steps) {
        change();
        for (int n = 0; n < count; ++n) {
            g_heard.clear();
            FixedSteps(1);
            EXPECT_EQ(Said("sensor"), n == 0 ? lines : stay) << what << ", step " << n;
        }
    }
}

// A moving collider looks its still neighbours up once for a box a little larger than its
// own and pairs with those until it leaves that box: stepping by small and large moves,
// turning into a trigger (when solids count too) and back, it must be in contact with just
// the still colliders its box meets at every step.
TEST_F(PhysicsTriggers, AMoverMeetsExactlyTheStillCollidersItsBoxMeetsAtEveryStep) {
    std::vector<BoxCollider*> still;
    for (int i = 0; i < 8; ++i) {
        const bool trigger = i % 4 != 3;
        BoxCollider& b = Box("still" + std::to_string(i), {1.3f * static_cast<float>(i), 0, 0}, {0.6f, 1, 1}, trigger);
        Listen(b, b.gameObject().name);
        still.push_back(&b);
    }
    BoxCollider& mover = Box("mover", {-1, 0, 0}, {0.4f, 1, 1});
    mover.gameObject().AddComponent<Rigidbody>()->isKinematic = true;
    float x = -1.0f;
    for (int step = 0; step < 160; ++step) {
        x += step % 20 == 19 ? 0.9f : 0.05f;  // now and then past the margin in one go
        // It turns on a solid's edge, and back off as it comes to the next.
        if (x > 3.6f && x < 7.0f) mover.SetTrigger(true);
        if (x > 8.7f) mover.SetTrigger(false);
        mover.transform().SetLocalPosition({x, 0, 0});
        g_heard.clear();
        FixedSteps(1);
        for (BoxCollider* b : still) {
            const std::string& id = b->gameObject().name;
            const bool meets = b->bounds().Overlaps(mover.bounds()) && (b->isTrigger() || mover.isTrigger());
            const Lines said = Said(id);
            const bool heard = !said.empty() && said.back() != "exit mover";
            EXPECT_EQ(heard, meets) << id << " at step " << step << ", x " << x;
        }
    }
}

// A standing moving collider is read again only when its transform goes stale: by its own
// write, by a parent's, or for every collider an object has. Each must stay in contact
// with just the sensors its box meets, however it was moved.
TEST_F(PhysicsTriggers, CollidersMovedAnyWayMeetExactlyTheSensorsTheirBoxesMeet) {
    std::vector<BoxCollider*> sensors;
    for (int i = 0; i < 6; ++i) sensors.push_back(&Sensor("sensor" + std::to_string(i), {1.5f * static_cast<float>(i), 0, 0}));
    GameObject& rig = Object("rig", {-2, 0, 0});
    GameObject& cart = Object("cart", {}, {}, &rig.transform);
    cart.AddComponent<Rigidbody>()->isKinematic = true;
    auto* front = cart.AddComponent<BoxCollider>();
    front->SetSize({0.4f, 1, 1});
    front->SetCenter({0.6f, 0, 0});
    auto* back = cart.AddComponent<BoxCollider>();
    back->SetSize({0.4f, 1, 1});
    back->SetCenter({-0.6f, 0, 0});
    for (int step = 0; step < 120; ++step) {
        if (step % 3 == 0) rig.transform.SetLocalPosition(rig.transform.localPosition() + glm::vec3(0.11f, 0, 0));
        if (step % 3 == 1) cart.transform.SetLocalPosition(cart.transform.localPosition() + glm::vec3(0.07f, 0, 0));
        if (step % 10 == 9) FixedSteps(1);  // a step with nothing moved
        FixedSteps(1);
        // The sensors pair with nothing else: each contact is a sensor and one of the two.
        size_t meets = 0;
        for (BoxCollider* s : sensors) meets += s->bounds().Overlaps(front->bounds()) + s->bounds().Overlaps(back->bounds());
        EXPECT_EQ(rt.physics().contactCount(), meets) << "step " << step;
    }
}

// Movers that can pair only with still triggers, as walkers with their waypoints: most steps
// they are far from any they could meet, and are not looked at again until they may be near
// one. Every enter, stay and exit must still come at the step the boxes meet and part,
// whichever way they are moved: by their velocity as it starts, stops and turns, by a
// teleport, a turn or a scale of their own, or as their layers, a still trigger or the
// moving kinds about them change.
TEST_F(PhysicsTriggers, MoversThatPairOnlyWithStillOnesHearEveryOverlapAtItsStep) {
    uint32_t seed = 4242;
    auto next = [&](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    constexpr uint32_t kWalk = 4, kCar = 2;
    std::vector<Collider*> all;
    std::vector<BoxCollider*> points;
    for (int i = 0; i < 25; ++i) {
        const std::string name = "point" + std::to_string(i);
        BoxCollider& b = Box(name, {4.0f * static_cast<float>(i % 5) - 8, 0, 4.0f * static_cast<float>(i / 5) - 8}, glm::vec3(0.5f), true);
        b.SetListensTo(kWalk);
        Listen(b, name);
        all.push_back(&b);
        points.push_back(&b);
    }
    // Still ones the walkers pair with none of, some across their ways.
    for (int i = 0; i < 4; ++i) {
        const std::string name = "lane" + std::to_string(i);
        BoxCollider& b = Box(name, {4.0f * static_cast<float>(i) - 6, 0, 2}, {1.5f, 1, 1.5f}, true);
        b.SetListensTo(kCar);
        Listen(b, name);
        all.push_back(&b);
    }
    BoxCollider& solid = Box("solid", {0, 0, -4}, {3, 1, 1});
    Listen(solid, "solid");
    all.push_back(&solid);
    std::vector<SphereCollider*> walkers;
    for (int i = 0; i < 12; ++i) {
        const std::string name = "walker" + std::to_string(i);
        SphereCollider& w = Ball(name, {next(-10, 10), 0, next(-10, 10)}, 0.15f + 0.05f * static_cast<float>(i % 3));
        w.SetCenter({0, 0.2f, i % 2 ? 0.4f : 0.0f});  // off the axis: a turn moves its box
        w.SetLayers(kWalk);
        w.SetListensTo(0);
        auto* body = w.gameObject().AddComponent<Rigidbody>();
        body->velocity = {next(-3, 3), 0, next(-3, 3)};
        body->isKinematic = i % 4 == 3;
        Listen(w, name);
        all.push_back(&w);
        walkers.push_back(&w);
    }
    // Moving ones of other kinds: a car with its nose, and a trigger that now and then comes
    // to listen to the walkers (then they are moving ones' partners too).
    BoxCollider& car = Box("car", {0, 0, -12}, {1.8f, 1.5f, 4});
    car.SetLayers(kCar);
    car.SetListensTo(1);
    car.gameObject().AddComponent<Rigidbody>()->velocity = {0, 0, 2.5f};
    BoxCollider& nose = Box("nose", {0, 0.5f, 2.9f}, {1.6f, 1, 1.6f}, true);
    nose.SetLayers(16);
    nose.SetListensTo(kCar);
    nose.transform().SetParent(&car.transform(), false);
    nose.gameObject().AddComponent<Rigidbody>()->isKinematic = true;
    BoxCollider& sweeper = Box("sweeper", {-10, 0, 0}, {2, 2, 2}, true);
    sweeper.SetLayers(8);
    sweeper.SetListensTo(0);
    sweeper.gameObject().AddComponent<Rigidbody>()->velocity = {1.5f, 0, 0.3f};
    for (Collider* c : {static_cast<Collider*>(&car), static_cast<Collider*>(&nose), static_cast<Collider*>(&sweeper)}) {
        Listen(*c, c->gameObject().name);
        all.push_back(c);
    }
    auto hears = [](const Collider& a, const Collider& b) {
        return (a.isTrigger() || b.isTrigger()) && (a.attachedRigidbody() || b.attachedRigidbody()) &&
               (!a.attachedRigidbody() || a.attachedRigidbody() != b.attachedRigidbody()) &&
               (a.listensTo() & b.layers()) && Overlap(a.worldShape(), b.worldShape());
    };
    Lines before;
    for (int step = 0; step < 600; ++step) {
        SphereCollider& w = *walkers[static_cast<size_t>(step % 12)];
        Rigidbody& body = *w.attachedRigidbody();
        Transform& t = w.transform();
        if (step % 50 == 10) t.SetPosition(points[static_cast<size_t>(step % 25)]->transform().position());  // onto a point
        if (step % 50 == 20) body.velocity = glm::vec3(0.0f);                                          // stops
        if (step % 50 == 35) body.velocity = {next(-3, 3), 0, next(-3, 3)};                             // and starts
        if (step % 60 == 30) t.SetLocalEulerAngles({0, next(0, 360), 0});                              // turns
        if (step % 45 == 15) t.SetLocalScale(glm::vec3(step % 90 == 15 ? 2.0f : 1.0f));                 // grows, shrinks
        if (step % 90 == 45) w.SetLayers(1);                                                           // no walker
        if (step % 90 == 60) w.SetLayers(kWalk);                                                       // one again
        if (step % 70 == 5) points[static_cast<size_t>(step % 25)]->transform().SetLocalPosition({next(-9, 9), 0, next(-9, 9)});
        if (step % 80 == 40) w.SetRadius(w.radius() == 0.15f ? 0.6f : 0.15f);
        if (step == 150 || step == 400) sweeper.SetListensTo(kWalk);
        if (step == 250 || step == 500) sweeper.SetListensTo(0);
        if (step % 200 == 199) car.attachedRigidbody()->velocity *= -1.0f;
        // Kept on the ground: each turns back at its edge.
        for (SphereCollider* k : walkers) {
            glm::vec3& v = k->attachedRigidbody()->velocity;
            const glm::vec3 at = k->transform().position();
            if ((at.x > 11 && v.x > 0) || (at.x < -11 && v.x < 0)) v.x = -v.x;
            if ((at.z > 11 && v.z > 0) || (at.z < -11 && v.z < 0)) v.z = -v.z;
            if (k->attachedRigidbody()->isKinematic) k->transform().SetPosition(at + v * rt.time.fixedDeltaTime);
        }
        if (step % 150 == 149) sweeper.transform().SetPosition({-10, 0, next(-8, 8)});
        const auto [heard, expected] = StepHeardAndExpected(all, hears);
        ASSERT_EQ(heard, expected) << "step " << step;
        // Each exit at the step its pair stops being heard.
        Lines exits, parted;
        for (const Heard& h : g_heard) {
            if (h.what == "exit") exits.push_back(h.who + " " + h.other);
        }
        std::set_difference(before.begin(), before.end(), expected.begin(), expected.end(), std::back_inserter(parted));
        std::sort(exits.begin(), exits.end());
        ASSERT_EQ(exits, parted) << "step " << step;
        before = expected;
        // Whoever else asks for a walker's box gets where it is now.
        const glm::vec3 foot = walkers[0]->transform().TransformPoint(walkers[0]->center());
        ASSERT_LT(glm::length(0.5f * (walkers[0]->bounds().min + walkers[0]->bounds().max) - foot), 1e-4f) << "step " << step;
        const std::vector<Collider*> found = rt.physics().OverlapSphere(walkers[5]->transform().TransformPoint(walkers[5]->center()), 0.01f);
        ASSERT_NE(std::find(found.begin(), found.end(), walkers[5]), found.end()) << "step " << step;
    }
}

// A mover that meets nothing, with few triggers it pairs with near it, is left alone while it
// only moves and stays clear of them: whatever else brings it to one (a turn or a scale of its
// own, a teleport, a new parent, a still trigger moved, grown, set to listen or added, a field of
// its own, a moving kind come to pair with it, a sudden speed, a small step onto a near one, a
// move or turn of the groups it stands in) is heard at that very step, whether it stands in a
// group or not.
TEST_F(PhysicsTriggers, ALoneMoverMeetsATriggerBroughtToItAnyWay) {
    constexpr uint32_t kWalk = 4;
    struct Scene {
        SphereCollider* walker;
        BoxCollider *behind, *ahead, *close, *deaf, *mover;
        GameObject *top, *group;
    };
    const float step = rt.time.fixedDeltaTime;
    const std::vector<std::tuple<const char*, std::function<void(Scene&)>, Lines>> cases = {
        {"it turns round", [](Scene& s) { s.walker->transform().SetLocalEulerAngles({0, 180, 0}); }, {"behind"}},
        {"it grows", [](Scene& s) { s.walker->transform().SetLocalScale(glm::vec3(2.0f)); }, {"ahead"}},
        {"it is put elsewhere", [](Scene& s) { s.walker->transform().SetPosition({0, 0, -2}); }, {"behind"}},
        {"a trigger is moved onto it", [](Scene& s) { s.behind->transform().SetLocalPosition({0, 0, 1}); }, {"behind"}},
        {"a trigger grows", [](Scene& s) { s.behind->SetSize({0.5f, 0.5f, 4.5f}); }, {"behind"}},
        {"its radius grows", [](Scene& s) { s.walker->SetRadius(1.5f); }, {"ahead", "close"}},
        {"its centre moves", [](Scene& s) { s.walker->SetCenter({0, 0, 2.5f}); }, {"ahead"}},
        {"a still trigger comes to listen", [](Scene& s) { s.deaf->SetListensTo(kWalk); }, {"deaf"}},
        {"a moving trigger comes to listen", [](Scene& s) { s.mover->SetListensTo(kWalk); }, {"mover"}},
        {"it runs off", [&](Scene& s) { s.walker->attachedRigidbody()->velocity = {0, 0, 1.1f / step}; }, {"ahead"}},
        {"it steps aside", [&](Scene& s) { s.walker->attachedRigidbody()->velocity = {0.2f / step, 0, 0}; }, {"close"}},
        {"it is put under another", [&](Scene& s) {
             s.walker->transform().SetParent(&Object("other", {0, 0, -2}, {}, &s.top->transform).transform, false);
         }, {"behind"}},
        {"a trigger is added on it", [&](Scene& s) {
             BoxCollider& added = Box("added", {0, 0, 1}, glm::vec3(0.5f), true);
             added.SetListensTo(kWalk);
             Listen(added, "added");
             added.transform().SetParent(&s.top->transform);
         }, {"added"}},
        // Only for one in a group.
        {"its group moves", [](Scene& s) { s.group->transform.SetLocalPosition({0, 0, -2}); }, {"behind"}},
        {"its group turns", [](Scene& s) { s.group->transform.SetLocalEulerAngles({0, 180, 0}); }, {"behind"}},
        {"its group's group moves", [](Scene& s) { s.group->transform.parent()->SetLocalPosition({0, 0, 1.5f}); }, {"ahead"}},
    };
    for (const bool grouped : {false, true})
    for (const auto& [what, change, who] : cases) {
        SCOPED_TRACE(std::string(what) + (grouped ? " (in a group)" : ""));
        const bool groupCase = std::string(what).find("group") != std::string::npos;
        if (groupCase && !grouped) continue;
        Scene s;
        s.top = &Object("top");
        s.group = &Object("group", {}, {}, &s.top->transform);
        // Its foot stands a unit ahead of it, 2 past one trigger, 1.3 short of another and
        // 0.2 beside a third, which its fat box holds.
        s.walker = &Ball("walker", {0, 0, 0}, 0.2f);
        if (grouped) s.walker->transform().SetParent(&s.group->transform);
        s.walker->SetCenter({0, 0, 1});
        s.walker->SetLayers(kWalk);
        s.walker->SetListensTo(0);
        s.walker->gameObject().AddComponent<Rigidbody>();
        s.behind = &Box("behind", {0, 0, -1}, glm::vec3(0.5f), true);
        s.ahead = &Box("ahead", {0, 0, 2.5f}, glm::vec3(0.5f), true);
        s.close = &Box("close", {0.65f, 0, 1}, glm::vec3(0.5f), true);
        // Two on its foot that do not listen to it yet, one still, one moving.
        s.deaf = &Box("deaf", {0, 0, 1}, glm::vec3(0.5f), true);
        s.mover = &Box("mover", {0, 0, 1}, glm::vec3(0.5f), true);
        s.mover->gameObject().AddComponent<Rigidbody>()->isKinematic = true;
        for (BoxCollider* b : {s.behind, s.ahead, s.close, s.deaf, s.mover}) {
            b->SetListensTo(b == s.deaf || b == s.mover ? 0 : kWalk);
            Listen(*b, b->gameObject().name);
        }
        FixedSteps(5);
        EXPECT_EQ(rt.physics().contactCount(), 0u);
        g_heard.clear();
        change(s);
        FixedSteps(1);
        for (const char* id : {"behind", "ahead", "close", "deaf", "mover", "added"}) {
            const bool hears = std::find(who.begin(), who.end(), id) != who.end();
            EXPECT_EQ(Said(id), hears ? Lines{"enter walker"} : Lines{}) << id;
        }
        for (GameObject* go : {&s.walker->gameObject(), &s.behind->gameObject(), &s.ahead->gameObject(),
                               &s.close->gameObject(), &s.deaf->gameObject(), &s.mover->gameObject(), s.top}) {
            rt.Destroy(*go);
        }
        rt.Step(0.0f);
    }
}

// Many kinds of moving colliders make the world sort them into kinds again from none: a mover
// left alone meanwhile is sorted again with the rest, and meets the one come to pair with it.
TEST_F(PhysicsTriggers, ALoneMoverIsSortedAgainWhenKindsAreManyAndMeetsItsNewPartner) {
    constexpr uint32_t kWalk = 4;
    SphereCollider& walker = Ball("walker", {0, 0, 0}, 0.2f);
    walker.SetLayers(kWalk);
    walker.SetListensTo(0);
    walker.gameObject().AddComponent<Rigidbody>()->velocity = {0.1f, 0, 0};
    // Forty of one kind, far off but the last, which stands on the walker.
    std::vector<BoxCollider*> others;
    for (int i = 0; i < 40; ++i) {
        BoxCollider& b = Box("kind" + std::to_string(i), {i == 39 ? 0.0f : 100.0f + 3.0f * static_cast<float>(i), 0, 0},
                             glm::vec3(1.0f), true);
        b.SetLayers(8);
        b.SetListensTo(1u << 8);
        b.gameObject().AddComponent<Rigidbody>()->isKinematic = true;
        Listen(b, b.gameObject().name);
        others.push_back(&b);
    }
    FixedSteps(3);
    // Each becomes a kind of its own, one a step, the last one listening to the walker.
    for (int i = 0; i < 40; ++i) {
        others[static_cast<size_t>(i)]->SetLayers(i < 20 ? 8 : 16);
        others[static_cast<size_t>(i)]->SetListensTo(i == 39 ? kWalk : 1u << (9 + i % 20));
        FixedSteps(1);
    }
    g_heard.clear();
    FixedSteps(1);
    EXPECT_EQ(Said("kind39"), (Lines{"stay walker"}));
}

// A lone mover creeping onto triggers far from the origin, where a float's step is coarse, by
// steps of a few of those and at a slant: it meets each at the very step its box first touches
// theirs, and parts at the step it no longer does, going and coming back.
TEST_F(PhysicsTriggers, ALoneMoverCreepingOntoTriggersFarOutMeetsThemAtTheStepItsBoxTouches) {
    constexpr uint32_t kWalk = 4;
    auto hears = [](const Collider& a, const Collider& b) {
        return a.isTrigger() && (a.listensTo() & b.layers()) && Overlap(a.worldShape(), b.worldShape());
    };
    for (const float far : {0.0f, 1000.0f, 20000.0f}) {
        SCOPED_TRACE(far);
        std::vector<Collider*> all;
        // Ahead of it, beside it and at a slant, a quarter or less from its box.
        for (const auto& [name, at] : {std::pair{"ahead", glm::vec3(0.05f, 0, 0.8f)}, std::pair{"beside", glm::vec3(0.75f, 0, 0.1f)},
                                       std::pair{"slant", glm::vec3(0.6f, 0, 0.65f)}}) {
            BoxCollider& b = Box(name, glm::vec3(far, 0, far) + at, glm::vec3(0.5f), true);
            b.SetListensTo(kWalk);
            Listen(b, name);
            all.push_back(&b);
        }
        SphereCollider& walker = Ball("walker", {far, 0, far}, 0.2f);
        walker.SetCenter({0.05f, 0, 0.1f});
        walker.SetLayers(kWalk);
        walker.SetListensTo(0);
        walker.gameObject().AddComponent<Rigidbody>()->isKinematic = true;
        all.push_back(&walker);
        const float ulp = std::nextafter(far, 2 * far + 1) - far;
        const float step = 1.37f * std::max(3 * ulp, 0.004f);
        Lines before;
        size_t most = 0;
        for (int n = 0; n < 400; ++n) {
            const glm::vec3 way = n < 100 ? glm::vec3(1, 0, 1) : n < 200 ? glm::vec3(-1, 0, -1) : n < 300 ? glm::vec3(1, 0, 0.3f) : glm::vec3(-1, 0, -0.3f);
            walker.transform().SetPosition(walker.transform().position() + way * step);
            const auto [heard, expected] = StepHeardAndExpected(all, hears);
            ASSERT_EQ(heard, expected) << "step " << n;
            Lines exits, parted;
            for (const Heard& h : g_heard) {
                if (h.what == "exit") exits.push_back(h.who + " " + h.other);
            }
            std::set_difference(before.begin(), before.end(), expected.begin(), expected.end(), std::back_inserter(parted));
            std::sort(exits.begin(), exits.end());
            ASSERT_EQ(exits, parted) << "step " << n;
            before = expected;
            most = std::max(most, expected.size());
        }
        EXPECT_EQ(most, 3u);  // it came to stand in all three at once
        for (Collider* c : all) rt.Destroy(c->gameObject());
        rt.Step(0.0f);
    }
}
