#include <algorithm>
#include <cmath>
#include <map>

#include "engine/physics/Rigidbody.h"
#include "game/SiteFixture.h"
#include "game/ambient/GeneratePedestrians.h"
#include "game/ambient/PedestrianMovement.h"
#include "game/ambient/WalkwayFixture.h"

using game::GeneratePedestrians;
using game::PedestrianMovement;

namespace {

float Flat(glm::vec3 a, glm::vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

TEST_F(WalkwayFixture, APedestrianWithNoPointToHeadForStandsStill) {
    engine::GameObject* templ = nullptr;
    build = [&](WalkwayFixture& f) {
        f.Chain({{0, 0, 0}, {10, 0, 0}}, false);
        templ = &f.PedestrianTemplate();
    };
    Open();
    engine::GameObject& p = rt->Instantiate(*templ, glm::vec3(5, 0, 6), glm::quat(1, 0, 0, 0));
    auto* walker = p.GetComponent<PedestrianMovement>();
    Run(5);
    EXPECT_FALSE(walker->nextPoint);
    EXPECT_EQ(walker->rb->velocity, glm::vec3(0.0f)) << "no target, no velocity";
    EXPECT_LT(Flat(p.transform.position(), {5, 0, 6}), 1e-6f);
}

// A walker keeps the body it drives between frames: pointed at another body, or at none,
// it drives that one from the next frame on, and a copy drives its own.
TEST_F(WalkwayFixture, AWalkerDrivesWhicheverBodyItsHandleNames) {
    engine::GameObject* templ = nullptr;
    engine::GameObject* point = nullptr;
    build = [&](WalkwayFixture& f) {
        point = &f.Point({0, 0, 20}).gameObject();
        templ = &f.PedestrianTemplate();
    };
    Open();
    engine::GameObject& p = rt->Instantiate(*templ, glm::vec3(0, 0, 0), glm::quat(1, 0, 0, 0));
    auto* walker = p.GetComponent<PedestrianMovement>();
    walker->nextPoint = point;
    Run(0.5);
    engine::Rigidbody* own = p.GetComponent<engine::Rigidbody>();
    ASSERT_EQ(walker->rb.get(), own);
    EXPECT_GT(own->velocity.z, 0.5f);

    engine::GameObject& twin = rt->Instantiate(p, glm::vec3(3, 0, 0), glm::quat(1, 0, 0, 0));
    auto* copy = twin.GetComponent<PedestrianMovement>();
    engine::Rigidbody* theirs = twin.GetComponent<engine::Rigidbody>();
    ASSERT_EQ(copy->rb.get(), theirs) << "the copy's handle names its own body";
    Run(0.5);
    EXPECT_GT(theirs->velocity.z, 0.5f);

    walker->rb = theirs;
    own->velocity = glm::vec3(0.0f);
    theirs->velocity = glm::vec3(0.0f);
    copy->rb.reset();
    Frame();
    EXPECT_EQ(own->velocity, glm::vec3(0.0f)) << "no longer driven";
    EXPECT_GT(theirs->velocity.z, 0.5f) << "driven by the walker whose handle names it";

    walker->rb.reset();
    theirs->velocity = glm::vec3(0.0f);
    Frame();
    EXPECT_EQ(theirs->velocity, glm::vec3(0.0f));
    EXPECT_EQ(own->velocity, glm::vec3(0.0f));
}

// A walker aims at where its point is now and heads the way it faces now: a point moved, or
// a walker turned by someone else, is followed from the next frame.
TEST_F(WalkwayFixture, AWalkerFollowsAMovedPointAndATurnGivenFromOutside) {
    engine::GameObject* point = nullptr;
    engine::GameObject* templ = nullptr;
    build = [&](WalkwayFixture& f) {
        point = &f.scene->CreateObject("Target");  // a plain place: nothing re-aims the walker
        point->transform.SetLocalPosition({0, 0, 40});
        templ = &f.PedestrianTemplate();
    };
    Open();
    engine::GameObject& p = rt->Instantiate(*templ, glm::vec3(0, 0, 0), glm::quat(1, 0, 0, 0));
    auto* walker = p.GetComponent<PedestrianMovement>();
    walker->nextPoint = point;
    Run(1);
    ASSERT_GT(walker->rb->velocity.z, 0.5f);

    point->transform.SetLocalPosition({40, 0, p.transform.position().z});  // due east now
    Run(0.5);
    EXPECT_GT(walker->rb->velocity.x, 0.9f * walker->moveSpeed) << "heading for the point's new place";
    EXPECT_NEAR(walker->rb->velocity.z, 0.0f, 0.05f);

    // Turned to face west, away from the point: it walks west for a frame, then turns back.
    p.transform.SetRotation(glm::angleAxis(-glm::half_pi<float>(), glm::vec3(0, 1, 0)));
    Frame();
    EXPECT_LT(walker->rb->velocity.x, -0.9f * walker->moveSpeed) << "the new facing drives the body";
    Run(0.5);
    EXPECT_GT(walker->rb->velocity.x, 0.9f * walker->moveSpeed) << "and it turns back to its point";
}

// A copy of a walker that was turned since its last frame faces, and walks, its own way: what
// the walker kept of its heading is not the copy's.
TEST_F(WalkwayFixture, ACopyOfATurnedWalkerWalksTheWayItFaces) {
    engine::GameObject* point = nullptr;
    engine::GameObject* templ = nullptr;
    build = [&](WalkwayFixture& f) {
        point = &f.scene->CreateObject("Target");
        point->transform.SetLocalPosition({40, 0, 0});
        templ = &f.PedestrianTemplate();
    };
    Open();
    const glm::quat east = glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 1, 0));
    engine::GameObject& p = rt->Instantiate(*templ, glm::vec3(0, 0, 0), east);
    auto* walker = p.GetComponent<PedestrianMovement>();
    walker->nextPoint = point;
    Run(0.5);
    ASSERT_GT(walker->rb->velocity.x, 0.9f * walker->moveSpeed);
    p.transform.SetRotation(glm::angleAxis(-glm::half_pi<float>(), glm::vec3(0, 1, 0)));  // west
    engine::GameObject& copy = rt->Instantiate(p);
    auto* twin = copy.GetComponent<PedestrianMovement>();
    Frame();
    EXPECT_LT(twin->rb->velocity.x, -0.9f * twin->moveSpeed) << "its facing drives its body";
    Run(0.5);
    EXPECT_GT(twin->rb->velocity.x, 0.9f * twin->moveSpeed) << "and it turns to its point";
}

TEST_F(WalkwayFixture, AnEndPointPutsThePedestrianBackWithoutChangingWhereItHeads) {
    game::PedestriansNextPoint* end = nullptr;
    engine::GameObject* back = nullptr;
    engine::GameObject* templ = nullptr;
    build = [&](WalkwayFixture& f) {
        end = &f.Point({10, 0, 0}, true);
        back = &f.scene->CreateObject("Back");  // a plain place, not a point: nothing re-aims it
        back->transform.SetLocalPosition({0, 0, 6});
        end->nextPoint = back;
        templ = &f.PedestrianTemplate();
    };
    Open();
    engine::GameObject& p = rt->Instantiate(*templ, glm::vec3(7, 0, 0), glm::quat(1, 0, 0, 0));
    auto* walker = p.GetComponent<PedestrianMovement>();
    walker->nextPoint = &end->gameObject();
    ASSERT_TRUE(RunUntil([&] { return Flat(p.transform.position(), {0, 0, 6}) < 0.1f; }, 10)) << "jumped back";
    EXPECT_EQ(walker->nextPoint.get(), &end->gameObject()) << "still heading for the end point";
    Run(1);
    EXPECT_LT(Flat(p.transform.position(), end->transform().position()), 12.0f - walker->moveSpeed * 0.9f)
        << "and walking towards it again";
}

// A square walkway whose last point jumps back to the first: one pedestrian goes round
// for ten minutes, lap after lap of the same length, never leaving the square.
TEST_F(WalkwayFixture, PedestriansWalkTheChainJumpBackAndKeepGoing) {
    std::vector<game::PedestriansNextPoint*> chain;
    GeneratePedestrians* g = nullptr;
    build = [&](WalkwayFixture& f) {
        chain = f.Chain({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {0, 0, 1.5f}}, true);
        g = &f.Generator(f.PedestrianTemplate(), {&chain[0]->gameObject()});
        g->maxPedestrians = 1;
    };
    Open();
    ASSERT_EQ(g->pedestrians.size(), 1u);
    PedestrianMovement& walker = *g->pedestrians[0];
    std::vector<double> jumps;
    glm::vec3 last = walker.transform().position();
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    while (rt->time.time < 600) {
        Frame();
        glm::vec3 at = walker.transform().position();
        if (Flat(at, last) > 1.0f) jumps.push_back(rt->time.time);  // more than a frame's walk
        last = at;
        minX = std::min(minX, at.x), maxX = std::max(maxX, at.x), minZ = std::min(minZ, at.z), maxZ = std::max(maxZ, at.z);
    }
    const double lap = 38.5 / walker.moveSpeed;  // about the chain's length, corners cut
    EXPECT_GE(static_cast<double>(jumps.size()), 600 / lap - 2) << "moveSpeed " << walker.moveSpeed;
    for (size_t i = 1; i < jumps.size(); ++i) EXPECT_NEAR(jumps[i] - jumps[i - 1], jumps[1] - jumps[0], 0.05) << i;
    EXPECT_GT(minX, -0.5f);
    EXPECT_LT(maxX, 10.5f);
    EXPECT_GT(minZ, -0.5f);
    EXPECT_LT(maxZ, 10.5f);
    EXPECT_EQ(g->pedestrians.size(), 1u);
}

// New pedestrians come one after another, a whole number of seconds from 2 to 6 apart,
// until the most at once are out; after that none come, however long it runs.
TEST_F(WalkwayFixture, TheGeneratorSpacesPedestriansAndStopsAtTheMost) {
    GeneratePedestrians* g = nullptr;
    build = [&](WalkwayFixture& f) {
        auto ring = f.Chain({{0, 0, 0}, {30, 0, 0}, {30, 0, 30}, {0, 0, 30}}, false);
        g = &f.Generator(f.PedestrianTemplate(), {&ring[0]->gameObject(), &ring[2]->gameObject()});
        g->maxPedestrians = 20;
    };
    Open();
    std::vector<double> made{rt->time.time};
    ASSERT_EQ(g->pedestrians.size(), 1u) << "the first comes at once";
    size_t most = 1;
    while (rt->time.time < 400) {
        Frame();
        if (g->pedestrians.size() > made.size()) made.push_back(rt->time.time);
        most = std::max(most, PedestrianMovement::Walking().size());
    }
    EXPECT_EQ(made.size(), 20u);
    EXPECT_EQ(most, 20u);
    EXPECT_EQ(g->mostWalking, 20);
    std::map<long, int> gaps;
    for (size_t i = 1; i < made.size(); ++i) {
        const double gap = made[i] - made[i - 1];
        const long whole = std::lround(gap);
        EXPECT_GE(whole, 2) << i;
        EXPECT_LE(whole, 6) << i;
        EXPECT_NEAR(gap, static_cast<double>(whole), kFrame + 1e-6) << i;
        ++gaps[whole];
    }
    EXPECT_GE(gaps.size(), 3u) << "the gaps vary";

    // Shown again, the generator tops the crowd up to the most; it never doubles it.
    g->gameObject().SetActive(false);
    g->gameObject().SetActive(true);
    Run(60);
    EXPECT_EQ(g->pedestrians.size(), 20u);
}

TEST_F(WalkwayFixture, WithEveryStartPointHiddenTheGeneratorWaitsForOne) {
    GeneratePedestrians* g = nullptr;
    std::vector<game::PedestriansNextPoint*> ring;
    build = [&](WalkwayFixture& f) {
        ring = f.Chain({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, false);
        ring[0]->gameObject().SetActive(false);
        g = &f.Generator(f.PedestrianTemplate(), {&ring[0]->gameObject()});
    };
    Open();
    Run(20);
    EXPECT_TRUE(g->pedestrians.empty());
    ring[0]->gameObject().SetActive(true);
    ASSERT_TRUE(RunUntil([&] { return !g->pedestrians.empty(); }, 1.5));
    EXPECT_LT(Flat(g->pedestrians[0]->transform().position(), {0, 0, 0}), 1e-4f) << "made on the point shown again";
}

// The real site over a long run: the crowd grows to the content's most and no further,
// and no pedestrian ever sets foot on the road or the exit road.
TEST_F(SiteFixture, OnTheSiteTheCrowdStaysBoundedAndOffTheRoads) {
    OpenGame();
    GeneratePedestrians& g = *GeneratePedestrians::instance;
    ASSERT_GT(g.maxPedestrians, 0);
    const float roadWest = -7.0f, roadEast = 0.0f;        // the two lanes of layout.json
    const float exitWest = 16.0f, exitEast = 21.2f, exitFromZ = -20.0f;
    size_t most = 0;
    int onRoad = 0;
    // How far each has walked this second, frame by frame (a U-turn goes nowhere, but walks).
    std::map<const PedestrianMovement*, std::pair<glm::vec3, float>> walked;
    int stoodStill = 0;
    for (int second = 0; second < 900; ++second) {
        for (int f = 0; f < 60; ++f) {
            Frame();
            for (const auto& ref : g.pedestrians) {
                const glm::vec3 at = ref->transform().position();
                auto [it, fresh] = walked.try_emplace(ref.get(), at, 1.0f);
                const float step = Flat(it->second.first, at);
                if (step < 1.0f) it->second.second += step;  // a jump back is no walk
                it->second.first = at;
            }
        }
        most = std::max(most, PedestrianMovement::Walking().size());
        for (auto& [walker, w] : walked) {
            const glm::vec3 at = w.first;
            onRoad += at.x > roadWest && at.x < roadEast;
            onRoad += at.x > exitWest && at.x < exitEast && at.z > exitFromZ;
            stoodStill += w.second < 0.9f * walker->moveSpeed;
            w.second = 0;
        }
    }
    EXPECT_EQ(g.pedestrians.size(), static_cast<size_t>(g.maxPedestrians));
    EXPECT_EQ(most, static_cast<size_t>(g.maxPedestrians));
    EXPECT_EQ(g.mostWalking, g.maxPedestrians);
    EXPECT_EQ(onRoad, 0);
    EXPECT_EQ(stoodStill, 0) << "everyone keeps walking, every second";
}
