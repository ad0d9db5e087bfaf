/*
 * Dresses a pedestrian by chance. SetDefault() hides the optional parts, draws the outfit and
 * shows the chosen parts, coloured from the material lists of GeneratePedestrians::instance;
 * absent parts and empty colour lists are passed over. DropUnworn() destroys the parts that are
 * hidden when it runs, so it belongs after SetDefault(), and a later SetDefault() can choose only
 * from what was kept.
 */
#include "game/ambient/PedestrianDetails.h"

#include "engine/Runtime.h"
#include "game/ambient/FigureRenderer.h"
#include "game/ambient/GeneratePedestrians.h"
#include "platform/Services.h"

namespace game {

namespace {

// Range leaves out its upper end, so Draw(2) is 0 or 1 and Draw(size) is a valid index. Callers
// rule out empty lists first.
int Draw(int count) { return platform::Services::Current().random->Range(0, count); }
int Draw(size_t count) { return Draw(static_cast<int>(count)); }

void Show(const engine::Ref<FigureRenderer>& r, bool shown) {
    if (FigureRenderer* f = r.get()) f->Show(shown);
}

// One entry of a list at random, or none when the list is empty.
FigureRenderer* Pick(const std::vector<engine::Ref<FigureRenderer>>& list) {
    if (list.empty()) return nullptr;
    return list[static_cast<size_t>(Draw(list.size()))].get();
}

// Takes a pointer to member, so a caller can name a list without knowing whether a generator
// exists. A missing generator and an empty list both give null, and one check covers them.
const std::vector<engine::Material>* Colours(std::vector<engine::Material> GeneratePedestrians::*list) {
    GeneratePedestrians* g = GeneratePedestrians::instance;
    if (!g || (g->*list).empty()) return nullptr;
    return &(g->*list);
}

// A random material of a colour list into a slot; nothing when the list is empty.
void PaintRandom(FigureRenderer* r, int slot, std::vector<engine::Material> GeneratePedestrians::*list) {
    const std::vector<engine::Material>* colours = Colours(list);
    if (!colours) return;
    const engine::Material& m = (*colours)[static_cast<size_t>(Draw(colours->size()))];
    // The colour is drawn before this test, so a null figure does not change the sequence of
    // random numbers.
    if (r) r->SetMaterial(slot, m);
}

}  // namespace

void PedestrianDetails::SetDefault() {
    isGirl = Draw(2) == 0;
    const bool wearsShades = Draw(2) == 0;

    // Optional parts are hidden first, so a repeated call leaves nothing of the previous outfit
    // showing.
    engine::SetActive(bag, false);
    engine::SetActive(head, true);
    engine::SetActive(eyes, true);
    Show(mouth, false);
    Show(moustache, false);
    Show(boy, false);
    Show(girl, false);
    for (auto* list : {&boy_hat, &boy_hairs, &girl_hairs, &shades}) {
        for (const auto& r : *list) Show(r, false);
    }

    if (wearsShades) {
        if (FigureRenderer* pair = Pick(shades)) pair->Show(true);
    }
    if (isGirl) {
        SetGirlAttire();
    } else {
        SetBoyAttire();
    }
}

void PedestrianDetails::SetGirlAttire() {
    FigureRenderer* hair = Pick(girl_hairs);
    if (hair) hair->Show(true);
    if (Draw(2) == 1) engine::SetActive(bag, true);
    PaintRandom(hair, 0, &GeneratePedestrians::hairM);
    FigureRenderer* body = girl.get();
    // Each slot has a draw of its own, so the three colours may differ or repeat.
    for (int slot = 0; slot < 3; ++slot) PaintRandom(body, slot, &GeneratePedestrians::topM);
    Show(mouth, true);
    Show(girl, true);
}

void PedestrianDetails::SetBoyAttire() {
    FigureRenderer* body = boy.get();
    const auto* tops = Colours(&GeneratePedestrians::topM);
    const auto* bottoms = Colours(&GeneratePedestrians::bottomM);
    // Tops and bottoms are both needed: if either list is empty, body and hat keep the materials
    // they have.
    const bool coloured = tops && bottoms;
    // Declared out here because the hat below reuses the index drawn for the trousers.
    size_t b = 0;
    if (coloured) {
        const size_t t = static_cast<size_t>(Draw(tops->size()));
        b = static_cast<size_t>(Draw(bottoms->size()));
        if (body) {
            body->SetMaterial(0, (*tops)[t]);
            body->SetMaterial(1, (*bottoms)[b]);
        }
    }
    if (Draw(2) == 1) {
        FigureRenderer* hat = Pick(boy_hat);
        if (hat) hat->Show(true);
        if (hat && coloured) {
            // The hat matches the trousers: both its colours come from the bottoms'
            // index. A shorter list of tops wraps instead of reading past its end.
            hat->SetMaterial(0, (*tops)[b % tops->size()]);
            hat->SetMaterial(1, (*bottoms)[b]);
        }
    } else {
        // Hair is the alternative to a hat, so a figure with a hat draws no hair colour.
        FigureRenderer* hair = Pick(boy_hairs);
        if (hair) hair->Show(true);
        PaintRandom(hair, 0, &GeneratePedestrians::hairM);
    }
    // The moustache takes the place of the mouth; exactly one of the two is asked to show.
    if (Draw(2) == 1) {
        Show(moustache, true);
    } else {
        Show(mouth, true);
    }
    Show(boy, true);
}

void PedestrianDetails::DropUnworn() {
    engine::Runtime& rt = engine::Runtime::Current();
    auto drop = [&](engine::Ref<FigureRenderer>& r) {
        // Judged by the figure's own flag, so one hidden merely through a parent is kept.
        if (FigureRenderer* f = r.get(); f && !f->shown()) {
            rt.Destroy(f->gameObject());
            r.reset();
        }
    };
    drop(boy);
    drop(girl);
    drop(mouth);
    drop(moustache);
    for (auto* list : {&boy_hat, &boy_hairs, &girl_hairs, &shades}) {
        for (auto& r : *list) drop(r);
        // Removes the entries just reset and those that were already empty, so a later Pick()
        // chooses among live figures.
        std::erase_if(*list, [](const auto& r) { return !r; });
    }
    // The bag is a plain object without a FigureRenderer, so drop() cannot take it. Head and eyes
    // are left alone, as SetDefault() turns them on for everyone.
    if (engine::GameObject* b = bag.get(); b && !b->activeSelf()) {
        rt.Destroy(*b);
        bag.reset();
    }
}

void PedestrianDetails::RemapRefs(const engine::RefMap& m) {
    boy.Remap(m);
    girl.Remap(m);
    eyes.Remap(m);
    head.Remap(m);
    for (auto* list : {&boy_hairs, &boy_hat, &girl_hairs, &shades}) {
        for (auto& r : *list) r.Remap(m);
    }
    mouth.Remap(m);
    moustache.Remap(m);
    bag.Remap(m);
}

}  // namespace game
