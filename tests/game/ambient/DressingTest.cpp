#include <algorithm>

#include "engine/rendering/MeshRenderer.h"
#include "game/SiteFixture.h"
#include "game/ambient/FigureRenderer.h"
#include "game/ambient/GeneratePedestrians.h"
#include "game/ambient/PedestrianDetails.h"
#include "game/ambient/PedestrianMovement.h"

using game::FigureRenderer;
using game::GeneratePedestrians;
using game::PedestrianDetails;

namespace {

using Refs = std::vector<engine::Ref<FigureRenderer>>;

// Worn: what a figure does not wear is let go once it is dressed.
bool On(const engine::Ref<FigureRenderer>& r) { return r && r->shown(); }
bool On(const engine::Ref<engine::GameObject>& g) { return g && g->activeSelf(); }

int Shown(const Refs& list) {
    return static_cast<int>(std::count_if(list.begin(), list.end(), [](const auto& r) { return On(r); }));
}
const FigureRenderer* FirstShown(const Refs& list) {
    for (const auto& r : list) {
        if (On(r)) return r.get();
    }
    return nullptr;
}
// Where a colour sits in a list of materials, or -1.
int IndexOf(const std::vector<engine::Material>& list, const glm::vec4& c) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].color == c) return static_cast<int>(i);
    }
    return -1;
}
// The colour a slot's pieces are drawn in; every piece of the slot must agree.
glm::vec4 SlotColour(const FigureRenderer& r, int slot) {
    glm::vec4 c(-1.0f);
    for (const auto& p : r.pieces) {
        if (p.slot != slot) continue;
        const glm::vec4 drawn = p.renderer->materials.front().color;
        if (c.x < 0) c = drawn;
        EXPECT_EQ(drawn, c) << "slot " << slot << " drawn in two colours";
    }
    return c;
}

}  // namespace

// Every pedestrian of a full crowd is dressed as one consistent figure from the lists.
TEST_F(SiteFixture, EveryPedestrianIsDressedAsOneFigureFromTheColourLists) {
    OpenGame();
    GeneratePedestrians& g = *GeneratePedestrians::instance;
    ASSERT_TRUE(RunUntil([&] { return static_cast<int>(g.pedestrians.size()) == g.maxPedestrians; }, 400));
    Frame();
    // Hats are read back by their colours, so the lists must tell their entries apart.
    for (const auto* list : {&g.topM, &g.bottomM, &g.hairM}) {
        for (size_t i = 0; i < list->size(); ++i) ASSERT_EQ(IndexOf(*list, (*list)[i].color), static_cast<int>(i));
    }
    ASSERT_GE(g.topM.size(), g.bottomM.size());

    int girls = 0, hats = 0, shades = 0, bags = 0, moustaches = 0;
    for (const auto& ref : g.pedestrians) {
        const PedestrianDetails& d = *ref->gameObject().GetComponent<PedestrianDetails>();
        SCOPED_TRACE(d.isGirl ? "female" : "male");
        EXPECT_TRUE(On(d.head));
        EXPECT_TRUE(On(d.eyes));
        EXPECT_EQ(On(d.girl), d.isGirl);
        EXPECT_EQ(On(d.boy), !d.isGirl);
        EXPECT_LE(Shown(d.shades), 1);
        shades += Shown(d.shades);
        if (d.isGirl) {
            ++girls;
            bags += On(d.bag);
            EXPECT_EQ(Shown(d.girl_hairs), 1);
            EXPECT_EQ(Shown(d.boy_hairs) + Shown(d.boy_hat), 0);
            EXPECT_TRUE(On(d.mouth));
            EXPECT_FALSE(On(d.moustache));
            for (int slot = 0; slot < 3; ++slot) EXPECT_GE(IndexOf(g.topM, SlotColour(*d.girl, slot)), 0) << slot;
            EXPECT_GE(IndexOf(g.hairM, SlotColour(*FirstShown(d.girl_hairs), 0)), 0);
        } else {
            EXPECT_FALSE(On(d.bag));
            EXPECT_EQ(Shown(d.girl_hairs), 0);
            EXPECT_EQ(Shown(d.boy_hairs) + Shown(d.boy_hat), 1) << "hair or a hat";
            EXPECT_NE(On(d.mouth), On(d.moustache));
            moustaches += On(d.moustache);
            EXPECT_GE(IndexOf(g.topM, SlotColour(*d.boy, 0)), 0);
            const int b = IndexOf(g.bottomM, SlotColour(*d.boy, 1));
            EXPECT_GE(b, 0);
            if (const FigureRenderer* hat = FirstShown(d.boy_hat)) {
                ++hats;
                // Both of the hat's colours come from the index drawn for the trousers.
                EXPECT_EQ(SlotColour(*hat, 0), g.topM[static_cast<size_t>(b)].color);
                EXPECT_EQ(SlotColour(*hat, 1), g.bottomM[static_cast<size_t>(b)].color);
            } else {
                EXPECT_GE(IndexOf(g.hairM, SlotColour(*FirstShown(d.boy_hairs), 0)), 0);
            }
        }
    }
    // Fifty even draws: every kind of figure turns up.
    const int n = static_cast<int>(g.pedestrians.size());
    EXPECT_GT(girls, n / 5);
    EXPECT_LT(girls, n - n / 5);
    EXPECT_GT(hats, 0);
    EXPECT_GT(shades, 0);
    EXPECT_GT(bags, 0);
    EXPECT_GT(moustaches, 0);
}

// Tops shorter than bottoms: a hat drawn past the tops' end wraps round them.
TEST_F(SiteFixture, AHatWithFewerTopsThanBottomsStillTakesItsColours) {
    OpenGame();
    GeneratePedestrians& g = *GeneratePedestrians::instance;
    // Before anyone is dressed: the first pedestrian is dressed on its first frame.
    g.topM = {engine::Material::Of({1, 0, 0, 1})};
    g.bottomM = {engine::Material::Of({0, 0, 1, 1}), engine::Material::Of({0, 1, 0, 1}), engine::Material::Of({0, 1, 1, 1})};
    ASSERT_TRUE(RunUntil([&] { return static_cast<int>(g.pedestrians.size()) == g.maxPedestrians; }, 400));
    Frame();
    int hats = 0;
    for (const auto& ref : g.pedestrians) {
        const PedestrianDetails& d = *ref->gameObject().GetComponent<PedestrianDetails>();
        if (const FigureRenderer* hat = FirstShown(d.boy_hat)) {
            ++hats;
            EXPECT_EQ(SlotColour(*hat, 0), g.topM[0].color);
            EXPECT_EQ(SlotColour(*hat, 1), SlotColour(*d.boy, 1));
        }
    }
    EXPECT_GT(hats, 3);
}

// Once dressed, a figure keeps only what it wears.
TEST_F(SiteFixture, ADressedPedestrianKeepsOnlyWhatItWears) {
    OpenGame();
    GeneratePedestrians& g = *GeneratePedestrians::instance;
    ASSERT_TRUE(RunUntil([&] { return g.pedestrians.size() >= 5; }, 60));
    Frame();
    for (const auto& ref : g.pedestrians) {
        const PedestrianDetails& d = *ref->gameObject().GetComponent<PedestrianDetails>();
        for (const auto* list : {&d.boy_hairs, &d.boy_hat, &d.girl_hairs, &d.shades}) {
            for (const auto& r : *list) EXPECT_TRUE(On(r));
        }
        for (const auto* one : {&d.boy, &d.girl, &d.mouth, &d.moustache}) EXPECT_TRUE(!*one || On(*one));
        int hidden = 0;
        for (auto* t : ref->gameObject().GetComponentsInChildren<engine::MeshRenderer>(true)) hidden += !t->gameObject().activeInHierarchy();
        EXPECT_EQ(hidden, 0);
    }
}
