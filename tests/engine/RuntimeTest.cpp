#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Runtime.h"

using namespace engine;

namespace {

std::vector<std::string> g_log;

class Probe : public Behaviour<Probe> {
public:
    std::string id;
    void Awake() override { g_log.push_back(id + ".Awake"); }
    void OnEnable() override { g_log.push_back(id + ".OnEnable"); }
    void Start() override { g_log.push_back(id + ".Start"); }
    void Update() override { g_log.push_back(id + ".Update"); }
    void LateUpdate() override { g_log.push_back(id + ".LateUpdate"); }
    void OnDisable() override { g_log.push_back(id + ".OnDisable"); }
    void OnDestroy() override { g_log.push_back(id + ".OnDestroy"); }
};

class Holder : public Behaviour<Holder> {
public:
    Ref<GameObject> target;
    Ref<Probe> probe;
    void RemapRefs(const RefMap& m) override {
        target.Remap(m);
        probe.Remap(m);
    }
};

struct RuntimeFixture : ::testing::Test {
    Runtime rt;
    void SetUp() override { g_log.clear(); }
    Scene& LoadEmpty(int index = 0) {
        rt.RegisterScene(index, "s", [](Scene&) {});
        rt.LoadScene(index);
        rt.Step(1.0f / 60);
        return *rt.activeScene();
    }
};


// One step; the ids of the probes that logged `call` in it, in order.
std::string StepAndList(Runtime& rt, const std::string& call) {
    g_log.clear();
    rt.Step(1.0f / 60);
    std::string order;
    for (const auto& e : g_log) {
        if (e.ends_with(call)) order += e.substr(0, e.find('.'));
    }
    return order;
}

}  // namespace

TEST_F(RuntimeFixture, SceneComponentsWakeAfterTheWholeSceneIsBuiltThenStartBeforeUpdate) {
    rt.RegisterScene(1, "game", [](Scene& s) {
        auto* a = s.CreateObject("a").AddComponent<Probe>();
        a->id = "a";
        auto* b = s.CreateObject("b").AddComponent<Probe>();
        b->id = "b";
        g_log.push_back("built");
    });
    rt.LoadScene(1);
    EXPECT_TRUE(g_log.empty()) << "load waits for the next frame";
    rt.Step(0.016f);
    std::vector<std::string> want{"built",   "a.Awake", "a.OnEnable", "b.Awake",      "b.OnEnable",
                                  "a.Start", "b.Start", "a.Update",   "b.Update",     "a.LateUpdate",
                                  "b.LateUpdate"};
    EXPECT_EQ(g_log, want);
}

TEST_F(RuntimeFixture, HiddenObjectsWakeWhenFirstShownAndStopUpdating) {
    Scene& s = LoadEmpty();
    GameObject& parent = s.CreateObject("parent");
    parent.SetActive(false);
    GameObject& child = s.CreateObject("child", &parent.transform);
    child.AddComponent<Probe>()->id = "c";
    EXPECT_TRUE(g_log.empty());
    EXPECT_FALSE(child.activeInHierarchy());
    parent.SetActive(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    g_log.clear();
    parent.SetActive(false);
    rt.Step(0.016f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"c.OnDisable"}));
}

TEST_F(RuntimeFixture, DestroyIsDeferredToFrameEndAndHandlesThenReadEmpty) {
    Scene& s = LoadEmpty();
    GameObject& car = s.CreateObject("Car_1");
    GameObject& wheel = s.CreateObject("wheel", &car.transform);
    auto* p = wheel.AddComponent<Probe>();
    p->id = "w";
    Ref<GameObject> carRef(car);
    Ref<Probe> probeRef(p);
    g_log.clear();

    rt.Destroy(car);
    EXPECT_TRUE(carRef) << "still there for the rest of the frame";
    EXPECT_TRUE(probeRef == p);
    EXPECT_FALSE(probeRef == nullptr);
    const Probe* oldAddress = p;  // what a new probe may be made at
    rt.Step(0.016f);
    EXPECT_FALSE(carRef);
    EXPECT_FALSE(probeRef);
    EXPECT_EQ(probeRef.get(), nullptr);
    EXPECT_FALSE(probeRef == oldAddress) << "an empty handle matches nothing but null";
    EXPECT_TRUE(probeRef == nullptr);
    EXPECT_TRUE(Ref<Probe>() == nullptr);
    ASSERT_GE(g_log.size(), 2u);
    EXPECT_EQ(g_log[g_log.size() - 2], "w.OnDisable");
    EXPECT_EQ(g_log.back(), "w.OnDestroy");
    EXPECT_EQ(rt.liveObjectCount(), 0u);
}

// A destroy takes its whole subtree out of the scene's list, wherever its objects stand
// (a child made later stands after others), and the rest keep their order.
TEST_F(RuntimeFixture, ADestroyLeavesTheOtherObjectsInTheirOrder) {
    Scene& s = LoadEmpty();
    auto names = [&] {
        std::string all;
        for (const auto& o : s.objects()) all += o->name;
        return all;
    };
    GameObject& a = s.CreateObject("a");
    s.CreateObject("b", &a.transform);
    s.CreateObject("c");
    GameObject& d = s.CreateObject("d");
    s.CreateObject("e", &a.transform);
    s.CreateObject("f", &d.transform);
    GameObject& g = s.CreateObject("g");
    s.CreateObject("h", &g.transform);
    ASSERT_EQ(names(), "abcdefgh");
    rt.Destroy(a);
    rt.Step(0.016f);
    EXPECT_EQ(names(), "cdfgh");
    rt.Destroy(g);
    rt.Destroy(s.CreateObject("i"));
    rt.Step(0.016f);
    EXPECT_EQ(names(), "cdf");
    rt.Destroy(d);
    rt.Step(0.016f);
    EXPECT_EQ(names(), "c");
    EXPECT_EQ(rt.liveObjectCount(), 1u);
}

TEST_F(RuntimeFixture, InstantiateCopiesTheTreeAndPointsInnerHandlesAtTheCopy) {
    Scene& s = LoadEmpty();
    GameObject& templ = s.CreateTemplate("Car_Sedan");
    GameObject& sensor = s.CreateObject("sensor", &templ.transform);
    sensor.transform.SetLocalPosition({0, 0, 2});
    auto* probe = sensor.AddComponent<Probe>();
    probe->id = "sensor";
    GameObject& outside = s.CreateObject("road");
    auto* h = templ.AddComponent<Holder>();
    h->target = Ref<GameObject>(outside);
    h->probe = Ref<Probe>(probe);
    EXPECT_TRUE(g_log.empty()) << "templates never wake";

    GameObject& car = rt.Instantiate(templ, glm::vec3(5, 0, 0), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(car.name, "Car_Sedan(Clone)");
    auto* copy = car.GetComponent<Holder>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->target.get(), &outside) << "handles outside the template stay";
    ASSERT_TRUE(copy->probe);
    EXPECT_NE(copy->probe.get(), probe);
    EXPECT_EQ(&copy->probe->gameObject(), &car.transform.GetChild(0).gameObject());
    EXPECT_EQ(car.transform.GetChild(0).position(), glm::vec3(5, 0, 2));
    EXPECT_EQ(g_log, (std::vector<std::string>{"sensor.Awake", "sensor.OnEnable"}));
}

TEST_F(RuntimeFixture, LoadingASceneKeepsOnlyObjectsMarkedToSurvive) {
    rt.RegisterScene(0, "boot", [](Scene& s) {
        s.CreateObject("keeper").AddComponent<Probe>()->id = "keep";
        s.CreateObject("loader").AddComponent<Probe>()->id = "load";
    });
    rt.RegisterScene(1, "game", [](Scene& s) { s.CreateObject("world"); });
    rt.LoadScene(0);
    rt.Step(0.016f);
    rt.DontDestroyOnLoad(*rt.Find("keeper"));
    rt.LoadScene(1);
    g_log.clear();
    rt.Step(0.016f);
    EXPECT_EQ(rt.activeScene()->buildIndex(), 1);
    EXPECT_NE(rt.Find("keeper"), nullptr);
    EXPECT_EQ(rt.Find("loader"), nullptr);
    EXPECT_NE(rt.Find("world"), nullptr);
    EXPECT_EQ(g_log.front(), "load.OnDisable");
    EXPECT_EQ(g_log[1], "load.OnDestroy");
}

TEST_F(RuntimeFixture, FixedStepsFollowScaledGameTime) {
    struct Counter : Behaviour<Counter> {
        int fixed = 0;
        void FixedUpdate() override { ++fixed; }
    };
    Scene& s = LoadEmpty();
    auto* c = s.CreateObject("c").AddComponent<Counter>();
    rt.time.timeScale = 1.0f;
    for (int i = 0; i < 60; ++i) rt.Step(1.0f / 60);
    int atNormal = c->fixed;
    rt.time.timeScale = 2.0f;
    for (int i = 0; i < 60; ++i) rt.Step(1.0f / 60);
    EXPECT_NEAR(atNormal, 50, 1);
    EXPECT_NEAR(c->fixed - atNormal, 100, 1);
}

TEST_F(RuntimeFixture, PointerTapReachesTheObjectReleasedOver) {
    struct Tappable : Behaviour<Tappable> {
        int downs = 0, ups = 0, taps = 0;
        void OnPointerDown() override { ++downs; }
        void OnPointerUp() override { ++ups; }
        void OnPointerUpAsButton() override { ++taps; }
    };
    Scene& s = LoadEmpty();
    GameObject& a = s.CreateObject("a");
    GameObject& b = s.CreateObject("b");
    auto* ta = a.AddComponent<Tappable>();
    rt.pickObject = [&](glm::vec2 p) { return p.x < 100 ? &a : &b; };

    rt.input.PointerDown({10, 10});
    rt.Step(0.016f);
    rt.input.PointerUp({10, 10});
    rt.Step(0.016f);
    rt.input.PointerDown({10, 10});
    rt.Step(0.016f);
    rt.input.PointerUp({500, 10});  // released over another object: no tap
    rt.Step(0.016f);
    EXPECT_EQ(ta->downs, 2);
    EXPECT_EQ(ta->ups, 2);
    EXPECT_EQ(ta->taps, 1);
}

// The frame loop calls only the steps a class has code for, and a component switched off by
// another one's step is not called later in that step.
class Switcher : public Behaviour<Switcher> {
public:
    Ref<GameObject> target;
    void Update() override {
        g_log.push_back("switcher.Update");
        if (target) target->SetActive(false);
    }
};
class Still : public Behaviour<Still> {};

TEST_F(RuntimeFixture, OnlyTheStepsAClassHasAreCalledAndSwitchingOffTakesEffectAtOnce) {
    EXPECT_EQ(Still().Phases(), 0);
    EXPECT_EQ(Probe().Phases(), Component::kUpdate | Component::kLateUpdate);
    Scene& s = LoadEmpty();
    GameObject& a = s.CreateObject("a");
    GameObject& b = s.CreateObject("b");
    a.AddComponent<Switcher>()->target = Ref<GameObject>(b);
    b.AddComponent<Probe>()->id = "b";
    b.AddComponent<Still>();
    rt.Step(0.016f);  // starts both; the switcher turns b off before b's update
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "b.Update"), 0);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "b.OnDisable"), 1);
    g_log.clear();
    a.GetComponent<Switcher>()->target = Ref<GameObject>();
    b.SetActive(true);
    rt.Step(0.016f);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "b.Update"), 1) << "back on: updated again";
}

// Switching components off and on and destroying objects among them: the ones left run in
// the order they were made, whatever order they came back in, and the destroyed ones are
// gone from every list.
TEST_F(RuntimeFixture, UpdatesKeepTheOrderOfCreationThroughSwitchesAndDestroys) {
    Scene& s = LoadEmpty();
    std::vector<Probe*> p;
    std::vector<GameObject*> objects;
    for (int i = 0; i < 7; ++i) {
        GameObject& go = s.CreateObject("o" + std::to_string(i));
        // Objects 4 and 5 are a parent and its child: destroying the parent takes both.
        if (i == 5) go.transform.SetParent(&objects[4]->transform, false);
        p.push_back(go.AddComponent<Probe>());
        p.back()->id = std::to_string(i);
        objects.push_back(&go);
    }
    auto updates = [&] { return StepAndList(rt, ".Update"); };
    EXPECT_EQ(updates(), "0123456");
    p[3]->SetEnabled(false);
    p[1]->SetEnabled(false);
    rt.Destroy(*objects[2]);
    rt.Destroy(*objects[4]);
    EXPECT_EQ(updates(), "02456") << "destroys take effect at the end of the frame";
    EXPECT_EQ(updates(), "06");
    p[3]->SetEnabled(true);
    p[1]->SetEnabled(true);
    EXPECT_EQ(updates(), "0136");
    auto* late = s.CreateObject("late").AddComponent<Probe>();
    late->id = "7";
    p[0]->SetEnabled(false);
    p[0]->SetEnabled(true);
    EXPECT_EQ(updates(), "01367");
    std::vector<std::string> left;
    for (Probe* q : rt.FindObjectsOfType<Probe>()) left.push_back(q->id);
    EXPECT_EQ(left, (std::vector<std::string>{"0", "1", "3", "6", "7"}));
    // A switched-off component is still the object's and still destroyed with it.
    p[1]->SetEnabled(false);
    rt.Destroy(*objects[1]);
    updates();
    EXPECT_EQ(rt.liveComponents().size(), 4u);
    EXPECT_EQ(updates(), "0367");
}

namespace {
// A probe whose Update can be taken off the frame's list while it has nothing to do.
class Dozer : public Behaviour<Dozer> {
public:
    std::string id;
    void Update() override { g_log.push_back(id + ".Update"); }
    void Doze(bool on) { SetStepIdle(kUpdate, on); }
};
}  // namespace

// An idle step is not called, stays idle through a switch off and on, and comes back in the
// component's own place among the others.
TEST_F(RuntimeFixture, AnIdleStepIsSkippedAndComesBackInItsPlace) {
    Scene& s = LoadEmpty();
    std::vector<Dozer*> d;
    for (int i = 0; i < 4; ++i) {
        d.push_back(s.CreateObject("o" + std::to_string(i)).AddComponent<Dozer>());
        d.back()->id = std::to_string(i);
    }
    auto updates = [&] { return StepAndList(rt, ".Update"); };
    EXPECT_EQ(updates(), "0123");
    d[1]->Doze(true);
    d[2]->Doze(true);
    EXPECT_EQ(updates(), "03");
    d[1]->SetEnabled(false);
    d[1]->SetEnabled(true);
    EXPECT_EQ(updates(), "03") << "still idle after a switch off and on";
    d[2]->Doze(false);
    d[1]->Doze(false);
    EXPECT_EQ(updates(), "0123");
    d[0]->Doze(true);
    d[0]->SetEnabled(false);
    d[0]->Doze(false);  // woken while off: listed again when it is back on
    EXPECT_EQ(updates(), "123");
    d[0]->SetEnabled(true);
    EXPECT_EQ(updates(), "0123");
}

namespace {
// On its Start, shows one object further down the scene and one behind it, hides another
// further down that has not started yet, and makes a new one.
class ShowOnStart : public Behaviour<ShowOnStart> {
public:
    Ref<GameObject> ahead, behind, hide;
    void Start() override {
        g_log.push_back("S.Start");
        ahead->SetActive(true);
        behind->SetActive(true);
        hide->SetActive(false);
        GameObject& made = gameObject().scene()->CreateObject("made");
        made.AddComponent<Probe>()->id = "N";
    }
};
}  // namespace

// Starts run in the order the components were made, as one walk down the list would: one
// that goes live during the walk further down starts in it, one behind it or new starts in
// the next frame, and one that went off before its turn (before the walk or in it) starts
// when it is back on.
TEST_F(RuntimeFixture, StartsFollowTheOrderOfCreation) {
    Scene& s = LoadEmpty();
    auto probe = [&](const char* id, bool shown) -> GameObject& {
        GameObject& go = s.CreateObject(id);
        go.SetActive(shown);
        go.AddComponent<Probe>()->id = id;
        return go;
    };
    GameObject& behind = probe("B", false);
    auto* starter = s.CreateObject("starter").AddComponent<ShowOnStart>();
    GameObject& ahead = probe("A", false);
    GameObject& blink = probe("C", false);
    GameObject& hidden = probe("D", true);
    starter->ahead = Ref<GameObject>(ahead);
    starter->behind = Ref<GameObject>(behind);
    starter->hide = Ref<GameObject>(hidden);
    blink.SetActive(true);
    blink.SetActive(false);
    auto starts = [&] { return StepAndList(rt, ".Start"); };
    EXPECT_EQ(starts(), "SA");
    EXPECT_EQ(starts(), "BN");
    EXPECT_EQ(starts(), "");
    blink.SetActive(true);
    EXPECT_EQ(starts(), "C");
    blink.SetActive(false);
    blink.SetActive(true);
    EXPECT_EQ(starts(), "") << "started once only";
    hidden.SetActive(true);
    EXPECT_EQ(starts(), "D") << "hidden before its turn in the walk, it starts once shown";
}

namespace {
// A dozer that, in its first update, changes the others as it is told.
class Meddler : public Behaviour<Meddler> {
public:
    std::string id;
    std::function<void()> meddle;
    void Update() override {
        g_log.push_back(id + ".Update");
        if (auto m = std::exchange(meddle, nullptr)) m();
    }
    void Doze(bool on) { SetStepIdle(kUpdate, on); }
};
}  // namespace

// A pass walks the list as it stood when it began, whatever its steps change: one taken off
// further down is still called, one put on is called from the next frame, and the others are
// called once each, in order, however many changes come before or behind the one meddling.
TEST_F(RuntimeFixture, APassWalksTheListAsItBegan) {
    struct Case {
        const char* what;
        std::function<void(std::vector<Meddler*>&)> before, meddle;  // meddle runs in 1's update
        const char* thisFrame;
        const char* nextFrame;
    };
    using M = std::vector<Meddler*>&;
    const std::vector<Case> cases = {
        {"nothing", [](M) {}, [](M) {}, "0123", "0123"},
        {"idles one ahead", [](M) {}, [](M d) { d[2]->Doze(true); }, "0123", "013"},
        {"wakes one ahead", [](M d) { d[2]->Doze(true); }, [](M d) { d[2]->Doze(false); }, "013", "0123"},
        {"wakes one behind", [](M d) { d[0]->Doze(true); }, [](M d) { d[0]->Doze(false); }, "123", "0123"},
        {"idles one behind", [](M) {}, [](M d) { d[0]->Doze(true); }, "0123", "123"},
        {"switches one ahead off", [](M) {}, [](M d) { d[2]->SetEnabled(false); }, "013", "013"},
        {"switches one ahead on", [](M d) { d[2]->SetEnabled(false); }, [](M d) { d[2]->SetEnabled(true); }, "013", "0123"},
        {"switches one behind on", [](M d) { d[0]->SetEnabled(false); }, [](M d) { d[0]->SetEnabled(true); }, "123", "0123"},
        {"idles one behind, then one ahead", [](M) {},
         [](M d) {
             d[0]->Doze(true);
             d[2]->Doze(true);
         },
         "0123", "13"},
        {"wakes one behind, then idles one ahead", [](M d) { d[0]->Doze(true); },
         [](M d) {
             d[0]->Doze(false);
             d[3]->Doze(true);
         },
         "123", "012"},
        {"idles itself and wakes again", [](M) {},
         [](M d) {
             d[1]->Doze(true);
             d[1]->Doze(false);
         },
         "0123", "0123"},
        {"makes a new one", [](M) {},
         [](M d) {
             auto* made = d[0]->gameObject().scene()->CreateObject("made").AddComponent<Meddler>();
             made->id = "N";
         },
         "0123", "0123N"},
    };
    for (const Case& c : cases) {
        Runtime local;
        local.RegisterScene(0, "s", [](Scene&) {});
        local.LoadScene(0);
        local.Step(1.0f / 60);
        std::vector<Meddler*> d;
        for (int i = 0; i < 4; ++i) {
            d.push_back(local.activeScene()->CreateObject("o" + std::to_string(i)).AddComponent<Meddler>());
            d.back()->id = std::to_string(i);
        }
        EXPECT_EQ(StepAndList(local, ".Update"), "0123") << c.what;
        c.before(d);
        d[1]->meddle = [&] { c.meddle(d); };
        EXPECT_EQ(StepAndList(local, ".Update"), c.thisFrame) << c.what;
        EXPECT_EQ(StepAndList(local, ".Update"), c.nextFrame) << c.what;
    }
}
