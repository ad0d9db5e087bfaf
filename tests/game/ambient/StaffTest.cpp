#include <cmath>
#include <glm/geometric.hpp>

#include "game/SiteFixture.h"
#include "game/ambient/NpcCharacters.h"
#include "game/ambient/NpcWaypoints.h"
#include "game/ambient/WalkwayFixture.h"

using game::NpcCharacters;
using game::NpcWaypoints;

namespace {

NpcCharacters* StaffOf(game::StationManager& station) {
    for (NpcCharacters* n : NpcCharacters::Working()) {
        if (n->transform().IsChildOf(station.transform())) return n;
    }
    return nullptr;
}

// One minute of a staff figure's walk: the distance it covers each second, and where it
// is each time it sets off from waypoint 0.
struct Walk {
    std::vector<float> perSecond;
    std::vector<double> lapTimes;
    std::vector<glm::vec3> lapStarts;
    std::vector<int> indices;
};

template <class F>
Walk Follow(NpcCharacters& npc, F&& frame, double seconds, float dt) {
    Walk w;
    glm::vec3 last = npc.transform().position();
    float second = 0;
    int frames = 0, index = npc.wayPointIndex;
    const int perSecond = static_cast<int>(std::lround(1.0f / dt));
    for (int i = 0; i < static_cast<int>(seconds / dt); ++i) {
        frame();
        const glm::vec3 at = npc.transform().position();
        second += glm::distance(at, last);
        last = at;
        if (npc.wayPointIndex != index) {
            index = npc.wayPointIndex;
            w.indices.push_back(index);
            if (index == 1) {
                w.lapTimes.push_back(i * dt);
                w.lapStarts.push_back(at);
            }
        }
        if (++frames == perSecond) {
            w.perSecond.push_back(second);
            second = 0;
            frames = 0;
        }
    }
    return w;
}

constexpr double kFrame = GameFixture::kFrame;

void ExpectSteadyLoop(const Walk& w, float speed, float loopLength, int points) {
    ASSERT_GE(w.lapTimes.size(), 4u);
    for (size_t s = 0; s < w.perSecond.size(); ++s) EXPECT_NEAR(w.perSecond[s], speed, speed * 0.01f) << "second " << s;
    // The first lap starts from where the figure was put; the steady ones follow.
    const double period = w.lapTimes[2] - w.lapTimes[1];
    // Corners are cut where each waypoint's volume is met, so a lap is a little short.
    EXPECT_LE(period, loopLength / speed + 1e-3);
    EXPECT_GT(period, (loopLength - points * 0.8f) / speed);
    // Waypoints are met on physics steps, which fall between frames in turn, so a lap may
    // end a few frames early or late; where a lap starts moves by no more than that.
    const double jitter = 4 * kFrame;
    for (size_t i = 2; i < w.lapTimes.size(); ++i) {
        EXPECT_NEAR(w.lapTimes[i] - w.lapTimes[i - 1], period, jitter) << "lap " << i;
        EXPECT_LT(glm::distance(w.lapStarts[i], w.lapStarts[1]), speed * jitter + 0.02) << "lap " << i << " starts where the last did";
    }
    for (size_t i = 1; i < w.indices.size(); ++i) EXPECT_EQ(w.indices[i], (w.indices[i - 1] + 1) % points) << i;
}

}  // namespace

// At the first station, from a new game: the pump attendant keeps one pace and comes back
// to the same place after every lap; after the last waypoint comes the first.
TEST_F(SiteFixture, TheAttendantWalksItsLoopAtOnePace) {
    OpenGame();
    NpcCharacters* npc = StaffOf(station(0));
    ASSERT_TRUE(npc);
    Frame();
    const NpcWaypoints& loop = *npc->Loop();
    const Walk w = Follow(*npc, [&] { Frame(); }, 60, kFrame);
    ExpectSteadyLoop(w, npc->npcSpeed, loop.LoopLength(), loop.count());
    for (int i = 0; i < loop.count(); ++i) EXPECT_EQ(loop.stationWaypoints.waypoints[static_cast<size_t>(i)]->GetComponent<game::GetWayPoint>()->waypointNumber, i);
}

TEST_F(SiteFixture, StaffOfAStationNotYetBoughtStayHiddenUntilItIsBought) {
    savedGame = [](game::SaveState& s) { s.starCount = 1; };  // the car wash revealed, not bought
    OpenGame();
    Run(1);
    EXPECT_TRUE(StaffOf(station(0)));
    EXPECT_FALSE(StaffOf(station(1)));
    const size_t before = NpcCharacters::Working().size();
    station(1).IsStationUnlocked();
    Frame();
    NpcCharacters* washer = StaffOf(station(1));
    ASSERT_TRUE(washer);
    EXPECT_EQ(NpcCharacters::Working().size(), before + 1);
    const glm::vec3 from = washer->transform().position();
    Run(2);
    EXPECT_NEAR(glm::distance(washer->transform().position(), from), washer->npcSpeed * 2, 0.3f) << "and at work";
}

// Waypoints met on the way to another are ignored: from 0 the figure crosses waypoint 2
// on its way to 1, and still goes to 1 first.
TEST_F(WalkwayFixture, AStaffFigureIgnoresWaypointsItPassesOnTheWay) {
    NpcCharacters* npc = nullptr;
    build = [&](WalkwayFixture& f) {
        NpcWaypoints& loop = f.Loop({{0, 0, 0}, {8, 0, 0}, {4, 0, 0}});
        npc = &f.Staff(loop, {0, 0, 0}, 1, 2.0f);
    };
    Open();
    Run(3);  // past the middle waypoint
    EXPECT_EQ(npc->wayPointIndex, 1);
    EXPECT_GT(npc->transform().position().x, 4.5f);
    Run(1.5);
    EXPECT_EQ(npc->wayPointIndex, 2) << "reached 1, now back to 2";
}

// A lap at a speed that meets each waypoint only between frames; steps end exactly on a
// point when closer than one step.
TEST_F(WalkwayFixture, AStaffFigureKeepsItsPaceAtAnySpeed) {
    for (float speed : {0.6f, 1.3f, 4.0f, 9.0f}) {
        SCOPED_TRACE(speed);
        NpcCharacters* npc = nullptr;
        build = [&](WalkwayFixture& f) {
            NpcWaypoints& loop = f.Loop({{0, 0, 0}, {6, 0, 0}, {6, 0, 3}, {0, 0, 3}});
            npc = &f.Staff(loop, {0, 0, 3}, 0, speed);
        };
        Open();
        const Walk w = Follow(*npc, [&] { Frame(); }, 90, kFrame);
        ExpectSteadyLoop(w, speed, 18.0f, 4);
    }
}

// A figure whose parent turns about it keeps its place, and its world heading turns with
// the parent: on the next frame it faces its waypoint again.
TEST_F(WalkwayFixture, AStaffFigureFacesItsWaypointAgainAfterItsParentTurns) {
    NpcCharacters* npc = nullptr;
    engine::GameObject* holder = nullptr;
    build = [&](WalkwayFixture& f) {
        NpcWaypoints& loop = f.Loop({{0, 0, 0}, {20, 0, 0}});
        npc = &f.Staff(loop, {0, 0, 0}, 1, 1.0f);
        holder = &f.scene->CreateObject("Holder");
        npc->transform().SetParent(&holder->transform);
    };
    Open();
    Run(2);
    engine::Transform& t = npc->transform();
    ASSERT_GT(t.forward().x, 0.9999f) << "heading for the waypoint at x 20";
    const glm::vec3 at = t.position();
    holder->transform.SetPosition(at);
    t.SetPosition(at);
    holder->transform.SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    ASSERT_LT(t.forward().x, 0.1f) << "turned with its parent";
    Frame();
    EXPECT_GT(t.forward().x, 0.9999f);
    EXPECT_LT(std::abs(t.forward().z), 1e-3f);
}
