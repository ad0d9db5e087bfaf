#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/PressSquash.h"
#include "engine/Runtime.h"
#include "engine/SameBits.h"

namespace engine {

namespace {
// kChanged: the collider is not as it was at the last step (or that step's search is
// no guide), so its pairs are looked at again.
constexpr uint32_t kTrigger = 1, kBody = 2, kChanged = 4;
}

GameObject* RaycastHit::gameObject() const {
    return collider && collider->hasOwner() ? &collider->gameObject() : nullptr;
}

PhysicsWorld::~PhysicsWorld() {
    // Components outliving the world must not reach back into it.
    for (Collider* c : colliders_) {
        Unwatch(*c);
        c->world_ = nullptr;
    }
    for (Rigidbody* b : bodies_) b->world_ = nullptr;
}

void PhysicsWorld::Add(Collider& c) {
    if (c.world_) return;
    listedColliders_ = SIZE_MAX;  // listed again at the next step
    c.world_ = this;
    c.serial_ = nextSerial_++;
    c.bodyChangesAt_ = UINT64_MAX;
    c.slot_ = colliders_.size();
    colliders_.push_back(&c);
}

void PhysicsWorld::Remove(Collider& c, bool notify) {
    if (c.world_ != this) return;
    Collider* last = colliders_.back();
    colliders_[c.slot_] = last;
    last->slot_ = c.slot_;
    colliders_.pop_back();
    listedColliders_ = SIZE_MAX;
    Unwatch(c);
    if (c.touched_) {
        std::erase(touched_, &c);
        c.touched_ = false;
    }
    const uint64_t serial = c.serial_;
    c.world_ = nullptr;
    c.serial_ = 0;

    // All bookkeeping first: the exits below may disable, enable or hide anything.
    struct Told {
        PairKey key;
        Collider* other;
        uint64_t otherSerial;
    };
    std::vector<Told> told;
    for (const Contact& k : contacts_) {
        if (k.key.lo != serial && k.key.hi != serial) continue;
        bool otherIsLo = k.key.hi == serial;
        bool entered = otherIsLo ? k.loEntered : k.hiEntered;
        if (entered) told.push_back({k.key, otherIsLo ? k.lo : k.hi, otherIsLo ? k.key.lo : k.key.hi});
    }
    const size_t before = contacts_.size();
    std::erase_if(contacts_, [serial](const Contact& k) { return k.key.lo == serial || k.key.hi == serial; });
    dropped_ += before - contacts_.size();
    if (!notify || !c.hasOwner()) return;  // told is in key order, as the contacts are
    for (const Told& t : told) {
        if (!Registered(t.other, t.otherSerial)) continue;
        Notify(*t.other, BodyOf(t.other->gameObject()), c, Event::Exit,
               [&] { return Registered(t.other, t.otherSerial); });
    }
}

void PhysicsWorld::Add(Rigidbody& b) {
    if (b.world_ || !b.hasOwner()) return;
    b.world_ = this;
    b.object_ = &b.gameObject();
    b.slot_ = bodies_.size();
    bodies_.push_back(&b);
    bodyByObject_.try_emplace(b.object_, &b);
    ++bodyChanges_;
}

void PhysicsWorld::Remove(Rigidbody& b) {
    if (b.world_ != this) return;
    Rigidbody* last = bodies_.back();
    bodies_[b.slot_] = last;
    last->slot_ = b.slot_;
    bodies_.pop_back();
    b.world_ = nullptr;
    auto it = bodyByObject_.find(b.object_);
    if (it != bodyByObject_.end() && it->second == &b) {
        bodyByObject_.erase(it);
        // A second body on the same object takes over.
        for (Rigidbody* r : bodies_) {
            if (r->object_ == b.object_) {
                bodyByObject_.emplace(r->object_, r);
                break;
            }
        }
    }
    b.object_ = nullptr;
    ++bodyChanges_;
}

Rigidbody* PhysicsWorld::BodyOf(const GameObject& go) const {
    if (bodyByObject_.empty()) return nullptr;
    for (const Transform* t = &go.transform; t; t = t->parent()) {
        auto it = bodyByObject_.find(&t->gameObject());
        if (it != bodyByObject_.end()) return it->second;
    }
    return nullptr;
}

void PhysicsWorld::Move(float dt) {
    for (Rigidbody* b : bodies_) {
        if (b->isKinematic) continue;
        if (b->useGravity) b->velocity += gravity * dt;
        if (b->velocity == glm::vec3(0.0f)) continue;
        b->transform().MoveBy(b->velocity * dt);
    }
}

// Called for every pair the sweep meets, which most fail at once.
[[gnu::always_inline]] inline bool PhysicsWorld::Pair(const Interval& e, const Proxy& p, const Interval& f,
                                                      const Proxy& q) {
    // A pair needs a trigger on some side and a body on some side; one of two unchanged
    // colliders is kept from the last step instead.
    if (((e.flags | f.flags) & (kTrigger | kBody | kChanged)) != (kTrigger | kBody | kChanged)) return false;
    if (!e.box.Overlaps(f.box)) return false;
    if (p.object == q.object || (p.body && p.body == q.body)) return false;
    if (!(p.layers & q.listensTo) && !(q.layers & p.listensTo)) return false;
    const bool pLow = p.collider->serial_ < q.collider->serial_;
    const Proxy& lo = pLow ? p : q;
    const Proxy& hi = pLow ? q : p;
    Found& c = candidates_.emplace_back();
    c.key = {lo.collider->serial_, hi.collider->serial_};
    c.lo = lo.collider;
    c.hi = hi.collider;
    c.loBody = lo.body;
    c.hiBody = hi.body;
    c.loShape = lo.collider->shapeCache_.version;
    c.hiShape = hi.collider->shapeCache_.version;
    const uint32_t eAt = e.flags & kBody ? e.proxy : UINT32_MAX, fAt = f.flags & kBody ? f.proxy : UINT32_MAX;
    c.loAt = pLow ? eAt : fAt;
    c.hiAt = pLow ? fAt : eAt;
    return true;
}

PhysicsWorld::Contact* PhysicsWorld::FindContact(const PairKey& key) {
    auto it = std::lower_bound(contacts_.begin(), contacts_.end(), key,
                               [](const Contact& c, const PairKey& k) { return c.key < k; });
    return it != contacts_.end() && it->key == key ? &*it : nullptr;
}

void PhysicsWorld::Merge(bool keepSettled) {
    candidateOrder_.resize(candidates_.size());
    for (uint32_t i = 0; i < candidates_.size(); ++i) {
        const PairKey& k = candidates_[i].key;
        candidateOrder_[i] = {k.lo << 32 | k.hi, i};
    }
    if (nextSerial_ <= UINT32_MAX) {
        std::sort(candidateOrder_.begin(), candidateOrder_.end(),
                  [](const Candidate& a, const Candidate& b) { return a.packed < b.packed; });
    } else {
        std::sort(candidateOrder_.begin(), candidateOrder_.end(), [this](const Candidate& a, const Candidate& b) {
            return candidates_[a.index].key < candidates_[b.index].key;
        });
    }
    nextContacts_.clear();
    // Every contact of this step is one of last step's or a candidate.
    if (events_.size() < contacts_.size() + candidates_.size()) events_.resize(contacts_.size() + candidates_.size());
    auto part = [&](const Contact& old) {
        // Re-read: a body may have gone since the pair last overlapped.
        Parted p{old};
        p.contact.loBody = BodyOf(old.lo->gameObject());
        p.contact.hiBody = BodyOf(old.hi->gameObject());
        exits_.push_back(p);
    };
    auto settled = [&](const Contact& old) {
        return keepSettled && (old.loAt == UINT32_MAX || !movingChanged_[old.loAt]) &&
               (old.hiAt == UINT32_MAX || !movingChanged_[old.hiAt]);
    };
    // A contact between two unchanged colliders has no candidate: it stays as it was.
    auto pass = [&](const Contact& old) {
        if (!settled(old)) return part(old);
        events_[nextContacts_.size()] = Event::Stay;
        nextContacts_.push_back(old);
    };
    size_t i = 0;
    for (const Candidate& k : candidateOrder_) {
        const Found& found = candidates_[k.index];
        while (i < contacts_.size() && contacts_[i].key < found.key) pass(contacts_[i++]);
        const Contact* old = i < contacts_.size() && contacts_[i].key == found.key ? &contacts_[i++] : nullptr;
        // Lower serial first, so that the sweep's order never changes a borderline answer.
        if (!old || old->loShape != found.loShape || old->hiShape != found.hiShape) {
            if (!Overlap(found.lo->shapeCache_.shape, found.hi->shapeCache_.shape)) {
                if (old) part(*old);
                continue;
            }
        }
        // A contact that stands keeps what it knew of its sides; the pair is this step's.
        events_[nextContacts_.size()] = old ? Event::Stay : Event::Enter;
        Contact& c = nextContacts_.emplace_back(old ? *old : Contact{});
        static_cast<Found&>(c) = found;
    }
    while (i < contacts_.size()) pass(contacts_[i++]);
    std::swap(contacts_, nextContacts_);
    // One event per contact, in the contacts' order. Written field by field: a pushed copy
    // of an entry made on the stack stalled on reading back its narrower stores.
    current_.resize(contacts_.size());
    for (size_t n = 0; n < contacts_.size(); ++n) {
        Pending& p = current_[n];
        p.key = contacts_[n].key;
        p.live = &contacts_[n];
        p.event = events_[n];
    }
}

int PhysicsWorld::CellX(float x) const {
    // Clamped, so a box off the grid meets its edge cells; NaN lands on the first.
    const float f = (x - gridOrigin_.x) * gridScale_;
    if (!(f >= 0.0f)) return 0;
    return f >= static_cast<float>(gridX_ - 1) ? gridX_ - 1 : static_cast<int>(f);
}

int PhysicsWorld::CellZ(float z) const {
    const float f = (z - gridOrigin_.y) * gridScale_;
    if (!(f >= 0.0f)) return 0;
    return f >= static_cast<float>(gridZ_ - 1) ? gridZ_ - 1 : static_cast<int>(f);
}

void PhysicsWorld::BuildGrids() {
    ++gridBuilds_;
    stillTriggers_.Clear();
    stillSolids_.Clear();
    gridX_ = gridZ_ = 0;
    // Cells about as wide as a typical still box, and few enough that the grid stays in the
    // cache. It spans the middle of the still colliders: those far out land in the edge
    // cells, as every box is clamped to the grid.
    std::vector<float> xs, zs, sizes;
    for (const Interval& e : stillSweep_) {
        const Aabb& b = e.box;
        if (!std::isfinite(b.min.x) || !std::isfinite(b.min.z) || !std::isfinite(b.max.x) || !std::isfinite(b.max.z)) continue;
        xs.push_back(b.min.x);
        xs.push_back(b.max.x);
        zs.push_back(b.min.z);
        zs.push_back(b.max.z);
        sizes.push_back(std::max(b.max.x - b.min.x, b.max.z - b.min.z));
    }
    auto noGrid = [&] {
        for (uint32_t i = 0; i < stillSweep_.size(); ++i) {
            (stillSweep_[i].flags & kTrigger ? stillTriggers_ : stillSolids_).large.push_back(i);
        }
    };
    if (sizes.empty()) return noGrid();
    auto at = [](std::vector<float>& v, size_t k) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
        return v[k];
    };
    const size_t n = xs.size();
    const glm::vec2 lo(at(xs, n / 20), at(zs, n / 20));
    const glm::vec2 hi(at(xs, n - 1 - n / 20), at(zs, n - 1 - n / 20));
    const glm::vec2 extent = hi - lo;
    constexpr int kMostCells = 16;
    const float cell = std::max({at(sizes, sizes.size() / 2), extent.x / kMostCells, extent.y / kMostCells, 0.25f});
    if (!std::isfinite(cell) || !std::isfinite(extent.x) || !std::isfinite(extent.y)) return noGrid();  // spans overflow
    gridOrigin_ = lo;
    gridScale_ = 1.0f / cell;
    gridX_ = std::max(1, std::min(kMostCells, static_cast<int>(extent.x * gridScale_) + 1));
    gridZ_ = std::max(1, std::min(kMostCells, static_cast<int>(extent.y * gridScale_) + 1));
    const size_t cells = static_cast<size_t>(gridX_) * static_cast<size_t>(gridZ_);
    for (Grid* g : {&stillTriggers_, &stillSolids_}) g->start.assign(cells + 1, 0);
    // Counted, then placed: each cell's items sit together.
    struct Span {
        int x0, x1, z0, z1;
        bool large;
    };
    std::vector<Span> spans(stillSweep_.size());
    for (uint32_t i = 0; i < stillSweep_.size(); ++i) {
        const Interval& e = stillSweep_[i];
        Grid& g = e.flags & kTrigger ? stillTriggers_ : stillSolids_;
        const Aabb& b = e.box;
        Span& sp = spans[i];
        sp = {CellX(b.min.x), CellX(b.max.x), CellZ(b.min.z), CellZ(b.max.z), false};
        const bool finite = std::isfinite(b.min.x) && std::isfinite(b.min.z) && std::isfinite(b.max.x) && std::isfinite(b.max.z);
        sp.large = !finite || (sp.x1 - sp.x0 + 1) * (sp.z1 - sp.z0 + 1) > 16;
        if (sp.large) {
            g.large.push_back(i);
            continue;
        }
        for (int z = sp.z0; z <= sp.z1; ++z) {
            for (int x = sp.x0; x <= sp.x1; ++x) ++g.start[static_cast<size_t>(z * gridX_ + x) + 1];
        }
    }
    for (Grid* g : {&stillTriggers_, &stillSolids_}) {
        for (size_t k = 1; k <= cells; ++k) g->start[k] += g->start[k - 1];
        g->items.resize(g->start[cells]);
    }
    std::vector<uint32_t> fill[2] = {stillTriggers_.start, stillSolids_.start};
    for (uint32_t i = 0; i < stillSweep_.size(); ++i) {
        const Span& sp = spans[i];
        if (sp.large) continue;
        const bool trigger = stillSweep_[i].flags & kTrigger;
        Grid& g = trigger ? stillTriggers_ : stillSolids_;
        std::vector<uint32_t>& next = fill[trigger ? 0 : 1];
        for (int z = sp.z0; z <= sp.z1; ++z) {
            for (int x = sp.x0; x <= sp.x1; ++x) g.items[next[static_cast<size_t>(z * gridX_ + x)]++] = {stillSweep_[i], sp.x0, sp.z0};
        }
    }
}

void PhysicsWorld::Near(const Grid& g, const Aabb& box, std::vector<uint32_t>& out) const {
    for (uint32_t i : g.large) {
        if (stillSweep_[i].box.Overlaps(box)) out.push_back(i);
    }
    if (g.items.empty()) return;
    const int x0 = CellX(box.min.x), x1 = CellX(box.max.x);
    const int z0 = CellZ(box.min.z), z1 = CellZ(box.max.z);
    for (int z = z0; z <= z1; ++z) {
        for (int x = x0; x <= x1; ++x) {
            const size_t cell = static_cast<size_t>(z * gridX_ + x);
            for (uint32_t k = g.start[cell], end = g.start[cell + 1]; k < end; ++k) {
                const Grid::Item& it = g.items[k];
                // A box over several cells is met once, in the first cell both cover.
                if (x != std::max(x0, it.x0) || z != std::max(z0, it.z0)) continue;
                if (it.interval.box.Overlaps(box)) out.push_back(it.interval.proxy);
            }
        }
    }
}

void PhysicsWorld::SortMoving(int axis) {
    // The moving colliders keep their places in the list from step to step and move little
    // in one, so last step's order is nearly this one's: an insertion sort from it costs
    // about one pass. Ties may come in any order, as the pairs found do not depend on it.
    const size_t n = movingSwept_;
    auto less = [](const SortKey& a, const SortKey& b) { return a.min < b.min; };
    if (movingKeys_.size() == n) {
        for (SortKey& k : movingKeys_) k.min = movingSweep_[k.at].box.min[axis];
        // Should the list have been shuffled (the same count, other colliders), the moves
        // are capped and the rest sorted in full.
        size_t moves = 0, cap = 4 * n + 64;
        for (size_t i = 1; i < n && moves <= cap; ++i) {
            const SortKey k = movingKeys_[i];
            size_t j = i;
            for (; j > 0 && movingKeys_[j - 1].min > k.min; --j) movingKeys_[j] = movingKeys_[j - 1];
            movingKeys_[j] = k;
            moves += i - j;
        }
        if (moves > cap) std::sort(movingKeys_.begin(), movingKeys_.end(), less);
    } else {
        movingKeys_.resize(n);
        for (size_t i = 0; i < n; ++i) movingKeys_[i] = {movingSweep_[i].box.min[axis], static_cast<uint32_t>(i)};
        std::sort(movingKeys_.begin(), movingKeys_.end(), less);
    }
    if (movingSorted_.size() < movingSweep_.size()) movingSorted_.resize(movingSweep_.size());
    for (size_t i = 0; i < n; ++i) movingSorted_[i] = movingSweep_[movingKeys_[i].at];
    std::swap(movingSweep_, movingSorted_);
}

void PhysicsWorld::Touched(Collider& c) {
    if (c.touched_) return;
    c.touched_ = true;
    touched_.push_back(&c);
}

void PhysicsWorld::Unwatch(Collider& c) {
    if (c.watching_) c.watching_->Unwatch();
    c.watching_ = nullptr;
    c.stillAt_ = UINT32_MAX;
}

// What a still collider is to the grid: its shape's version stands for its box.
PhysicsWorld::Still PhysicsWorld::StillOf(const Collider& c) const {
    return {&c, c.serial_, c.shapeCache_.version, c.isTrigger_ ? kTrigger : 0, c.layers_, c.listensTo_};
}

bool PhysicsWorld::ListAll() {
    // Everything is read again below: what was noted since the last step is moot.
    for (Transform* t : moved_.changed) {
        if (t) t->Unlist();
    }
    moved_.changed.clear();
    for (Transform* t : movingMoved_.changed) {
        if (t) t->Unlist();
    }
    movingMoved_.changed.clear();
    for (Collider* c : touched_) c->touched_ = false;
    touched_.clear();
    listedColliders_ = colliders_.size();
    listedBodies_ = bodyChanges_;
    listedHierarchy_ = Transform::hierarchyChanges();
    // Each moving collider is read again in full; only its kept still partners carry over.
    std::swap(movingState_, movingStateBefore_);
    movingState_.clear();
    movingColliders_.clear();
    size_t stillAt = 0;
    bool stillChanged = false;
    for (Collider* c : colliders_) {
        if (c->bodyChangesAt_ != bodyChanges_ || c->hierarchyChangesAt_ != Transform::hierarchyChanges()) {
            c->body_ = BodyOf(c->gameObject());
            c->bodyChangesAt_ = bodyChanges_;
            c->hierarchyChangesAt_ = Transform::hierarchyChanges();
        }
        // A transform is watched on one list at a time: those that change lists stop first.
        if (c->watching_ && c->watchesMoving_ != (c->body_ != nullptr)) Unwatch(*c);
    }
    for (Collider* c : colliders_) {
        c->RefreshShape();
        if (c->watching_ == nullptr) {  // from a fresh shape, so the next write lists it
            c->watching_ = &c->transform();
            c->watchesMoving_ = c->body_ != nullptr;
            c->watching_->Watch(c->body_ ? movingMoved_ : moved_);
        }
        if (c->body_) {
            Moving& m = movingState_.emplace_back();
            if (c->movingAt_ < movingStateBefore_.size() && movingStateBefore_[c->movingAt_].serial == c->serial_) {
                m = movingStateBefore_[c->movingAt_];
                m.dirty = m.touched = true;
            }
            m.serial = c->serial_;
            c->movingAt_ = static_cast<uint32_t>(movingColliders_.size());
            movingColliders_.push_back(c);
            continue;
        }
        c->movingAt_ = UINT32_MAX;
        c->stillAt_ = static_cast<uint32_t>(stillAt);
        // A shape made again may have the same box: sorting the same boxes again gives the
        // same order, so the version is enough to tell.
        const Still now = StillOf(*c);
        if (stillAt < stillKept_.size()) {
            if (!(stillKept_[stillAt] == now)) {
                stillKept_[stillAt] = now;
                stillChanged = true;
            }
        } else {
            stillKept_.push_back(now);
            stillChanged = true;
        }
        ++stillAt;
    }
    if (stillAt != stillKept_.size()) {
        stillKept_.resize(stillAt);
        stillChanged = true;
    }
    // Places in the list change: every coast ends (the state above is read again in full).
    coasts_.clear();
    coastAt_.assign(movingColliders_.size(), UINT32_MAX);
    // Each moving transform's tag is the last of its colliders in the list, the others
    // chained from it: the tags are cleared, then each collider goes on its chain's head.
    for (Collider* c : movingColliders_) c->transform().SetWatchTag(UINT32_MAX);
    for (uint32_t i = 0; i < movingState_.size(); ++i) {
        Transform& t = movingColliders_[i]->transform();
        movingState_[i].nextSame = t.watchTag();
        t.SetWatchTag(i);
    }
    return stillChanged;
}

bool PhysicsWorld::UpdateStill() {
    // A moving collider is read again only when its transform went stale or a field was set.
    for (Transform* t : movingMoved_.changed) {
        if (!t) continue;
        t->Unlist();
        for (uint32_t i = t->watchTag(); i != UINT32_MAX; i = movingState_[i].nextSame) movingState_[i].dirty = true;
    }
    movingMoved_.changed.clear();
    // A still collider's transform is listed when it goes stale; its own fields tell the
    // world as they are set. The others are not looked at.
    for (size_t i = 0; i < moved_.changed.size(); ++i) {
        Transform* t = moved_.changed[i];
        if (!t) continue;
        t->Unlist();
        for (const auto& comp : t->gameObject().components()) {
            auto* c = dynamic_cast<Collider*>(comp.get());
            if (c && c->world_ == this && c->watching_ == t) Touched(*c);
        }
    }
    moved_.changed.clear();
    bool stillChanged = false;
    for (Collider* c : touched_) {
        c->touched_ = false;
        if (c->movingAt_ != UINT32_MAX) {
            Moving& m = movingState_[c->movingAt_];
            m.dirty = m.touched = true;
            EndCoast(c->movingAt_);
            continue;
        }
        if (c->stillAt_ == UINT32_MAX) continue;
        c->RefreshShape();
        const Still now = StillOf(*c);
        if (!(stillKept_[c->stillAt_] == now)) {
            stillKept_[c->stillAt_] = now;
            stillChanged = true;
        }
    }
    touched_.clear();
    return stillChanged;
}

uint32_t PhysicsWorld::GroupOf(uint32_t layers, uint32_t listensTo, bool trigger) {
    for (size_t g = 0; g < movingGroups_.size(); ++g) {
        const MovingGroup& k = movingGroups_[g];
        if (k.layers == layers && k.listensTo == listensTo && k.trigger == trigger) return static_cast<uint32_t>(g);
    }
    movingGroups_.push_back({layers, listensTo, trigger, {}});
    return static_cast<uint32_t>(movingGroups_.size() - 1);
}

// One that ends a coast is read again.
void PhysicsWorld::EndCoast(uint32_t i) {
    uint32_t& at = coastAt_[i];
    if (at == UINT32_MAX) return;
    coasts_[at].at = UINT32_MAX;  // dropped at the next pass
    at = UINT32_MAX;
    movingState_[i].dirty = true;
}

void PhysicsWorld::EndCoasts() {
    for (const Coast& k : coasts_) {
        if (k.at == UINT32_MAX) continue;
        coastAt_[k.at] = UINT32_MAX;
        movingState_[k.at].dirty = true;
    }
    coasts_.clear();
}

void PhysicsWorld::FindContacts() {
    ++stepCount_;
    exits_.clear();
    candidates_.clear();
    // The lists of moving and still colliders hold while no collider, body or parent came
    // or went.
    const bool relist = listedColliders_ == SIZE_MAX || listedBodies_ != bodyChanges_ ||
                        listedHierarchy_ != Transform::hierarchyChanges();
    const bool stillChanged = relist ? ListAll() : UpdateStill();
    // With the same lists and the same still colliders as at the last step, a pair of two
    // colliders that are as they were then has the same answer: only pairs with a changed
    // side are looked for, and the others' contacts kept. (The packed keys' sort is the one
    // the merge relies on for that.)
    const bool keepSettled = !relist && !stillChanged && nextSerial_ <= UINT32_MAX;
    // Written by index: the pushes' growth checks cost more than the rest of the loop.
    const size_t movingCount = movingColliders_.size();
    moving_.resize(movingCount);
    // Kept at their largest: growing them again each step would clear each new entry.
    if (movingSweep_.size() < movingCount) movingSweep_.resize(movingCount);
    if (loneSweep_.size() < movingCount) loneSweep_.resize(movingCount);
    movingChanged_.resize(movingCount);
    movingGroupOf_.resize(movingCount);
    movingRead_.resize(movingCount);
    // Kinds are only ever added while they are few; past that they are found again from none.
    constexpr size_t kMostGroups = 32;
    if (movingGroups_.size() > kMostGroups) {
        movingGroups_.clear();
        for (Moving& m : movingState_) m.dirty = m.touched = true;
        EndCoasts();
        kindsChanged_ = true;
    }
    bool kindsChanged = relist || kindsChanged_;
    kindsChanged_ = false;
    // One whose transform did not go stale and whose fields were not set has the same shape
    // and flags as it had: neither it nor its transform is read. Its kind and proxy are read
    // only when a field was set.
    auto read = [&](size_t i) {
        Moving& m = movingState_[i];
        Collider* c = movingColliders_[i];
        c->RefreshShape();
        m.interval.box = c->shapeCache_.box;
        if (m.hitsShape != c->shapeCache_.version) m.hitsStep = 0;
        m.shape = c->shapeCache_.version;
        m.dirty = false;
        if (!m.touched) return;
        m.touched = false;
        m.interval.proxy = static_cast<uint32_t>(i);
        m.interval.flags = (c->isTrigger_ ? kTrigger : 0) | kBody;
        if (m.hitsFlags != m.interval.flags || m.hitsLayers != c->layers_ || m.hitsListensTo != c->listensTo_) m.hitsStep = 0;
        moving_[i] = {c, &c->gameObject(), c->body_, c->layers_, c->listensTo_};
        const uint32_t group = GroupOf(c->layers_, c->listensTo_, c->isTrigger_);
        if (group != m.group) kindsChanged = true;
        m.group = group;
    };
    // Each read one goes on the moving sweep's list, or the lone ones' when its kind is lone.
    size_t swept = 0, lone = 0;
    auto place = [&](size_t i) {
        Moving& m = movingState_[i];
        movingGroupOf_[i] = m.group;
        // (Its shape, flags and layers are as its partners were found for, or a reading made
        // hitsStep 0.)
        const bool same = keepSettled && m.hitsStep + 1 == stepCount_;
        movingChanged_[i] = !same;
        Interval& e = movingGroups_[m.group].lone ? loneSweep_[lone++] : movingSweep_[swept++];
        e = m.interval;
        if (!same) e.flags |= kChanged;
    };
    // Placed as they are read while the kinds' members stand; else once they are counted.
    const bool placeNow = !kindsChanged;
    // The coasting ones first, from their own list: those that may have come near anything
    // are read below with the rest. (A set field ends a coast as it is set; new still
    // colliders end them all here.)
    if (stillChanged) EndCoasts();
    // One that ends gives its place to the last.
    for (size_t n = 0; n < coasts_.size();) {
        const Coast& k = coasts_[n];
        if (k.at != UINT32_MAX) {
            const Transform& t = *k.transform;
            // (Its parent stays, or goes only as it is freed: a new one lists every collider again.)
            if (t.linearWrites() == k.linearWrites && t.parent() == k.parent &&
                (!k.parent || k.parent->FreshWith(k.parentStamp))) {
                // (A NaN ends it.)
                if (k.range.Contains(t.OriginUnderParent())) {
                    ++n;
                    continue;
                }
            }
            coastAt_[k.at] = UINT32_MAX;
            movingState_[k.at].dirty = true;
        }
        if (n + 1 != coasts_.size()) {
            coasts_[n] = coasts_.back();
            if (coasts_[n].at != UINT32_MAX) coastAt_[coasts_[n].at] = static_cast<uint32_t>(n);
        }
        coasts_.pop_back();
    }
    for (size_t i = 0; i < movingCount; ++i) {
        if (coastAt_[i] != UINT32_MAX) {
            // It meets nothing.
            movingRead_[i] = 0;
            movingChanged_[i] = 1;  // it has no contact to keep
            continue;
        }
        Moving& m = movingState_[i];
        movingRead_[i] = 1;
        if (m.dirty) read(i);
        if (placeNow) place(i);
    }
    // A kind is lone when no kind with moving colliders (itself with two or more) pairs with it:
    // a trigger on some side, a side that listens to the other.
    if (kindsChanged) {
        for (MovingGroup& g : movingGroups_) g.members = 0;
        for (const Moving& m : movingState_) ++movingGroups_[m.group].members;
        for (MovingGroup& a : movingGroups_) {
            a.lone = true;
            for (const MovingGroup& b : movingGroups_) {
                if (b.members > (&a == &b ? 1u : 0u) && (a.trigger || b.trigger) &&
                    ((a.layers & b.listensTo) || (b.layers & a.listensTo))) {
                    a.lone = false;
                }
            }
        }
        swept = lone = 0;
        for (size_t i = 0; i < movingCount; ++i) {
            Moving& m = movingState_[i];
            if (!movingRead_[i]) {
                if (movingGroups_[m.group].lone) continue;
                // A kind it pairs with has come: it is swept again.
                EndCoast(static_cast<uint32_t>(i));
                read(i);
                movingRead_[i] = 1;
            }
            place(i);
        }
    }
    movingSwept_ = swept;
    loneCount_ = lone;
    if (stillChanged) {
        still_.clear();
        stillSweep_.clear();
        // The moving ones are swept along the axis the still colliders spread most on, so a
        // road laid along z does not put every car in one x interval.
        glm::vec3 sum(0.0f), sumSq(0.0f);
        for (const Still& k : stillKept_) {
            Collider* c = const_cast<Collider*>(k.collider);
            const Aabb& box = c->shapeCache_.box;
            stillSweep_.push_back({box, static_cast<uint32_t>(still_.size()), k.flags});
            still_.push_back({c, &c->gameObject(), nullptr, k.layers, k.listensTo});
            glm::vec3 mid = (box.min + box.max) * 0.5f;
            sum += mid;
            sumSq += mid * mid;
        }
        axis_ = 0;
        if (!stillKept_.empty()) {
            float n = static_cast<float>(stillKept_.size());
            glm::vec3 var = sumSq / n - (sum / n) * (sum / n);
            axis_ = var.y > var.x ? 1 : 0;
            if (var.z > var[axis_]) axis_ = 2;
        }
        BuildGrids();
    }
    const int axis = axis_;
    SortMoving(axis);
    // Moving with moving, by groups of the same layers and trigger flag: only groups that can
    // pair (a trigger on some side, a side that listens to the other) are swept against each
    // other, so the walkers and the staff, which pair with no moving collider in the game, cost
    // nothing here. Each pair is met once, from the one earlier in the sorted list; the pairs
    // found are the same whatever the grouping, as the merge puts them in key order.
    // Kinds that pair with no moving kind there is are not in the sweep at all.
    if (movingSwept_ > 0) {
        for (MovingGroup& g : movingGroups_) {
            g.spans.clear();
            g.changedSpans = 0;
        }
        for (uint32_t i = 0; i < movingSwept_; ++i) {
            const Interval& e = movingSweep_[i];
            MovingGroup& g = movingGroups_[movingGroupOf_[e.proxy]];
            const uint32_t changed = e.flags & kChanged;
            g.spans.push_back({e.box.min[axis], e.box.max[axis], i, changed});
            g.changedSpans += changed != 0;
        }
        auto pair = [&](uint32_t a, uint32_t b) {
            const Interval& e = movingSweep_[a];
            const Interval& f = movingSweep_[b];
            Pair(e, moving_[e.proxy], f, moving_[f.proxy]);
        };
        for (size_t ga = 0; ga < movingGroups_.size(); ++ga) {
            for (size_t gb = ga; gb < movingGroups_.size(); ++gb) {
                const MovingGroup& a = movingGroups_[ga];
                const MovingGroup& b = movingGroups_[gb];
                if (a.spans.empty() || b.spans.empty() || a.changedSpans + b.changedSpans == 0) continue;
                if (!(a.trigger || b.trigger) || (!(a.layers & b.listensTo) && !(b.layers & a.listensTo))) continue;
                const std::vector<MovingSpan>& x = a.spans;
                const std::vector<MovingSpan>& y = b.spans;
                if (ga == gb) {
                    for (size_t i = 0; i < x.size(); ++i) {
                        for (size_t j = i + 1; j < x.size() && x[j].min <= x[i].max; ++j) {
                            if (x[i].changed | x[j].changed) pair(x[i].at, x[j].at);
                        }
                    }
                    continue;
                }
                // Two sorted lists: whichever comes first looks ahead in the other.
                for (size_t i = 0, j = 0; i < x.size() && j < y.size();) {
                    if (x[i].at < y[j].at) {
                        for (size_t k = j; k < y.size() && y[k].min <= x[i].max; ++k) {
                            if (x[i].changed | y[k].changed) pair(x[i].at, y[k].at);
                        }
                        ++i;
                    } else {
                        for (size_t k = i; k < x.size() && x[k].min <= y[j].max; ++k) {
                            if (y[j].changed | x[k].changed) pair(y[j].at, x[k].at);
                        }
                        ++j;
                    }
                }
            }
        }
    }
    // Moving with still, on the grid: a pair needs a trigger, so a collider that is none
    // only looks among the triggers.
    // One that has not changed since the last step, while the still ones have not either,
    // pairs with the same ones as then.
    auto withStill = [&](const Interval& e, float margin) {
        const Proxy& p = moving_[e.proxy];
        Moving& kept = movingState_[e.proxy];
        if (!(e.flags & kChanged)) {
            // Its contacts with them are kept as they are, and so is the list: it is as it was
            // at the last step, with the same shape, flags and layers, and the grid is too.
            kept.hitsStep = stepCount_;
            return;
        }
        const uint32_t flags = e.flags & ~kChanged;
        if (kept.hitsStep + 1 == stepCount_ && kept.hitsShape == kept.shape && kept.hitsGrid == gridBuilds_ &&
            kept.hitsFlags == flags && kept.hitsLayers == p.layers && kept.hitsListensTo == p.listensTo) {
            for (uint32_t i : kept.hits) Pair(e, p, stillSweep_[i], still_[i]);
        } else {
            // Its near ones hold every still collider its box meets while it stays in their
            // box: the pairs found are the grid's, in another order, which the merge's sort
            // takes out.
            const uint32_t kind = e.flags & kTrigger;
            const Aabb& b = e.box;
            if (kept.nearGrid != gridBuilds_ || kept.nearFlags != kind || !kept.fat.Contains(b)) {
                kept.fat = {b.min - glm::vec3(margin), b.max + glm::vec3(margin)};
                kept.near.clear();
                Near(stillTriggers_, kept.fat, kept.near);
                if (kind) Near(stillSolids_, kept.fat, kept.near);
                kept.nearGrid = gridBuilds_;
                kept.nearFlags = kind;
            }
            kept.hits.clear();
            for (uint32_t i : kept.near) {
                if (Pair(e, p, stillSweep_[i], still_[i])) kept.hits.push_back(i);
            }
        }
        kept.hitsStep = stepCount_;
        kept.hitsShape = kept.shape;
        kept.hitsGrid = gridBuilds_;
        kept.hitsFlags = flags;
        kept.hitsLayers = p.layers;
        kept.hitsListensTo = p.listensTo;
    };
    // A driving car crosses the margin in a few steps. A lone one's is wider: it coasts for
    // as long as it stays inside, checking only the few in it that it pairs with.
    constexpr float kMargin = 0.5f, kLoneMargin = 1.0f;
    for (size_t i = 0; i < movingSwept_; ++i) withStill(movingSweep_[i], kMargin);
    // A lone one that meets nothing, with at most a few it could pair with in its fat box and
    // its box clear of theirs, coasts from the next step on.
    for (size_t n = 0; n < loneCount_; ++n) {
        const Interval& e = loneSweep_[n];
        withStill(e, kLoneMargin);
        Moving& kept = movingState_[e.proxy];
        if (!kept.hits.empty() || kept.nearGrid != gridBuilds_ || kept.nearFlags != (e.flags & kTrigger) ||
            !kept.fat.Contains(e.box)) {
            continue;
        }
        // Those in its fat box it could pair with, which its box must keep clear of.
        const Proxy& p = moving_[e.proxy];
        uint32_t pairs = 0, nearOnes[3];
        for (uint32_t i : kept.near) {
            const Proxy& q = still_[i];
            if (p.object == q.object || (!(p.layers & q.listensTo) && !(q.layers & p.listensTo))) continue;
            if (pairs == std::size(nearOnes) || stillSweep_[i].box.Overlaps(e.box)) {
                pairs = UINT32_MAX;
                break;
            }
            nearOnes[pairs++] = i;
        }
        if (pairs == UINT32_MAX) continue;
        Collider::MoveFrame frame;
        p.collider->MovedFrame(frame);
        // The box the frame gives must be the one this step used.
        const glm::vec3 origin = p.collider->transform().OriginUnderParent();
        const glm::vec3 center = frame.offset + origin;
        if (!(center - frame.reach == e.box.min) || !(center + frame.reach == e.box.max)) continue;
        // Where its origin may go with its box still inside its fat box and, for each of those,
        // apart from it on one side: the fat box less the box about the origin, cut on the side
        // of each that leaves the most room.
        const Aabb& b = e.box;
        const Aabb& f = kept.fat;
        Aabb range{origin - (b.min - f.min), origin + (f.max - b.max)};
        float most = 0.0f;  // the largest magnitude in play, for the rounding below
        for (const glm::vec3& v : {origin, frame.offset, frame.reach, f.min, f.max}) {
            most = std::max({most, std::abs(v.x), std::abs(v.y), std::abs(v.z)});
        }
        for (uint32_t k = 0; k < pairs; ++k) {
            const Aabb& o = stillSweep_[nearOnes[k]].box;
            for (const glm::vec3& v : {o.min, o.max}) most = std::max({most, std::abs(v.x), std::abs(v.y), std::abs(v.z)});
            float best = -1.0f;
            Aabb cut = range;
            for (int a = 0; a < 3; ++a) {
                for (const bool up : {true, false}) {
                    // Its box's side must keep short of the other's: a gap it has now, as it is clear.
                    const float gap = up ? o.min[a] - b.max[a] : b.min[a] - o.max[a];
                    if (!(gap > 0.0f)) continue;
                    Aabb r = range;
                    if (up) {
                        r.max[a] = std::min(r.max[a], origin[a] + gap);
                    } else {
                        r.min[a] = std::max(r.min[a], origin[a] - gap);
                    }
                    const glm::vec3 size = r.max - r.min;
                    const float room = size.x * size.y * size.z;
                    if (room > best) {
                        best = room;
                        cut = r;
                    }
                }
            }
            range = cut;
        }
        // The box is made from the origin in floats: a margin far beyond their rounding comes
        // off each side, but never past where it is now, which gives the same box again.
        if (!std::isfinite(most)) continue;
        const float margin = 1e-5f * (most + 1.0f);
        range.min = glm::min(origin, range.min + margin);
        range.max = glm::max(origin, range.max - margin);
        EndCoast(static_cast<uint32_t>(e.proxy));  // never coasting here, as it was read
        coastAt_[e.proxy] = static_cast<uint32_t>(coasts_.size());
        coasts_.push_back({&p.collider->transform(), range, frame.linearWrites, e.proxy, frame.parent, frame.parentStamp});
    }
    Merge(keepSettled);
    droppedAtFind_ = dropped_;
    bodyChangesAtFind_ = bodyChanges_;
}

Collider::Listeners& PhysicsWorld::ListenersOf(Collider& self, int s, GameObject& g) {
    Collider::Listeners& l = self.listeners_[s];
    if (l.object != &g || l.components != g.components().size() || l.bodyChanges != bodyChanges_ ||
        l.hierarchyChanges != Transform::hierarchyChanges()) {
        l.object = &g;
        l.components = g.components().size();
        l.bodyChanges = bodyChanges_;
        l.hierarchyChanges = Transform::hierarchyChanges();
        l.events = 0;
        l.which[0] = l.which[1] = l.which[2] = 0;
        const auto& comps = g.components();
        for (size_t i = 0; i < comps.size(); ++i) {
            const uint8_t has = comps[i]->triggerEvents();
            l.events |= has;
            if (i >= 64) continue;
            for (int k = 0; k < 3; ++k) {
                if (has & (1u << k)) l.which[k] |= uint64_t{1} << i;
            }
        }
    }
    return l;
}

// The sides as Notify finds them.
uint8_t PhysicsWorld::Heard(Collider& self, Rigidbody* body) {
    if (!self.hasOwner()) return 0;
    GameObject& own = self.gameObject();
    uint8_t events = ListenersOf(self, 0, own).events;
    if (body && body->hasOwner() && &body->gameObject() != &own) events |= ListenersOf(self, 1, body->gameObject()).events;
    return events;
}

uint32_t PhysicsWorld::NextListenEpoch() {
    epochComponents_ = GameObject::componentsAdded();
    epochBodies_ = bodyChanges_;
    epochHierarchy_ = Transform::hierarchyChanges();
    if (++listenEpoch_ == UINT32_MAX) {  // never in a real run; the kept answers go
        for (Contact& k : contacts_) k.heardAt = 0;
        listenEpoch_ = 1;
    }
    return listenEpoch_;
}

// Asked several times by each stay, and mostly nothing changed: that look is inline.
[[gnu::always_inline]] inline uint32_t PhysicsWorld::ListenEpoch() {
    if (GameObject::componentsAdded() == epochComponents_ && bodyChanges_ == epochBodies_ &&
        Transform::hierarchyChanges() == epochHierarchy_) {
        return listenEpoch_;
    }
    return NextListenEpoch();
}

template <class StillOn>
void PhysicsWorld::Notify(Collider& self, Rigidbody* body, Collider& other, Event e, StillOn&& stillOn) {
    if (!self.hasOwner()) return;
    GameObject* sides[2] = {&self.gameObject(), nullptr};
    if (body && body->hasOwner() && &body->gameObject() != sides[0]) sides[1] = &body->gameObject();
    const uint8_t heard = e == Event::Enter ? Component::kTriggerEnter
                          : e == Event::Stay  ? Component::kTriggerStay
                                              : Component::kTriggerExit;
    // The other side is looked at only once a call is due (most sides have no code for a
    // stay): nothing has run before that which could have changed it.
    bool otherLooked = false;
    for (int s = 0; s < 2; ++s) {
        GameObject* g = sides[s];
        if (!g) continue;
        // Most contacts' sides have no code for most calls (a stay above all): skip those
        // without walking their components.
        Collider::Listeners& l = ListenersOf(self, s, *g);
        if (!(l.events & heard)) continue;
        if (!otherLooked) {
            if (!other.hasOwner()) return;
            otherLooked = true;
        }
        // A component with no code for the call is left out: its call would do nothing.
        auto call = [&](Component* comp) {
            if (!stillOn()) return false;
            if (!comp->isActiveAndEnabled()) return true;
            switch (e) {
                case Event::Enter: comp->OnTriggerEnter(other); break;
                case Event::Stay: comp->OnTriggerStay(other); break;
                case Event::Exit: comp->OnTriggerExit(other); break;
            }
            return true;
        };
        // By index: a callback may add components, which join from the next event on.
        const size_t n = g->components().size();
        if (n <= 64) {
            // A copy: a callback may make the mask again.
            for (uint64_t m = l.which[static_cast<int>(e)]; m; m &= m - 1) {
                if (!call(g->components()[static_cast<size_t>(std::countr_zero(m))].get())) return;
            }
            continue;
        }
        for (size_t i = 0; i < n; ++i) {
            Component* comp = g->components()[i].get();
            if ((comp->triggerEvents() & heard) && !call(comp)) return;
        }
    }
}

template <class StillOn>
void PhysicsWorld::CallStay(Component& only, Collider& other, StillOn&& stillOn) {
    // The component is the side's only one with code for a stay, as when the contact took
    // it: no component, body or parent has come or gone since. The collider has its owner while
    // the contact stands (an object lets go of its components only as it is freed, which
    // takes the contact with it).
    if (other.hasOwner() && stillOn() && only.isActiveAndEnabled()) only.OnTriggerStay(other);
}

Component* PhysicsWorld::StayOnly(Collider& self, Rigidbody* body) {
    if (!self.hasOwner()) return nullptr;
    GameObject& own = self.gameObject();
    if (body && body->hasOwner() && &body->gameObject() != &own &&
        (ListenersOf(self, 1, body->gameObject()).events & Component::kTriggerStay)) {
        return nullptr;
    }
    const Collider::Listeners& l = ListenersOf(self, 0, own);
    const uint64_t which = l.which[static_cast<int>(Event::Stay)];
    if (!(l.events & Component::kTriggerStay) || own.components().size() > 64 || !std::has_single_bit(which)) return nullptr;
    return own.components()[static_cast<size_t>(std::countr_zero(which))].get();
}

void PhysicsWorld::Dispatch(const Parted& p) {
    // The pair has already left the contact set; each side that heard the enter and is
    // still in the world hears the exit, even if the other side has just gone.
    const Contact& c = p.contact;
    auto loIn = [&] { return Registered(c.lo, c.key.lo); };
    auto hiIn = [&] { return Registered(c.hi, c.key.hi); };
    if (c.loEntered && loIn()) Notify(*c.lo, BodyNow(*c.lo, c.loBody), *c.hi, Event::Exit, loIn);
    if (c.hiEntered && hiIn()) Notify(*c.hi, BodyNow(*c.hi, c.hiBody), *c.lo, Event::Exit, hiIn);
}

void PhysicsWorld::Dispatch(const Pending& p) {
    // Until a callback drops a contact, every entry found this step is where it was.
    auto find = [&]() -> Contact* {
        if (dropped_ == droppedAtFind_) return p.live;
        return FindContact(p.key);
    };
    auto touching = [&] { return dropped_ == droppedAtFind_ || FindContact(p.key) != nullptr; };
    Contact* c = find();
    if (!c) return;  // one side left during an earlier callback
    // A stay that reaches no code on a side would do nothing there.
    const bool stay = p.event == Event::Stay;
    if (stay && !c->loStayHeard && !c->hiStayHeard && c->heardAt == ListenEpoch()) return;
    Collider* lo = c->lo;
    Collider* hi = c->hi;
    Rigidbody* hiBody = c->hiBody;
    // A side that listens to the other when they meet hears the enter, and from then on
    // the stays and the exit. The entered flag goes up before the calls, so a side that
    // leaves mid-way still sends the other an exit.
    const bool enter = p.event == Event::Enter;
    if (enter) c->loEntered = (lo->listensTo_ & hi->layers_) != 0;
    // A stay on a side whose listeners are as they were when the contact last looked.
    const bool loKnown = stay && c->heardAt == ListenEpoch();
    if (c->loEntered && !(loKnown && !c->loStayHeard)) {
        if (loKnown && c->loStayOnly) {
            CallStay(*c->loStayOnly, *hi, touching);
        } else {
            Notify(*lo, BodyNow(*lo, c->loBody), *hi, p.event, touching);
        }
    }
    if (!(c = find())) return;
    if (enter) c->hiEntered = (hi->listensTo_ & lo->layers_) != 0;
    const bool hiKnown = stay && c->heardAt == ListenEpoch();  // a call above may have changed them
    if (c->hiEntered && !(hiKnown && !c->hiStayHeard)) {
        if (hiKnown && c->hiStayOnly) {
            CallStay(*c->hiStayOnly, *lo, touching);
        } else {
            Notify(*hi, BodyNow(*hi, hiBody), *lo, p.event, touching);
        }
    }
    // Whether the next stays reach code on each side, while no component, body or parent
    // comes or goes.
    if (!(c = find())) return;
    const uint32_t epoch = ListenEpoch();
    if (c->heardAt == epoch) return;
    Rigidbody* const loNow = BodyNow(*c->lo, c->loBody);
    Rigidbody* const hiNow = BodyNow(*c->hi, c->hiBody);
    c->loStayHeard = c->loEntered && (Heard(*c->lo, loNow) & Component::kTriggerStay);
    c->hiStayHeard = c->hiEntered && (Heard(*c->hi, hiNow) & Component::kTriggerStay);
    c->loStayOnly = c->loStayHeard ? StayOnly(*c->lo, loNow) : nullptr;
    c->hiStayOnly = c->hiStayHeard ? StayOnly(*c->hi, hiNow) : nullptr;
    c->heardAt = epoch;
}

void PhysicsWorld::Step(float dt) {
    if (stepping_) return;  // a callback stepping the world would reorder everything
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{stepping_ = true};
    Move(dt);
    FindContacts();
    for (const Parted& p : exits_) Dispatch(p);
    for (const Pending& p : current_) Dispatch(p);
}

bool PhysicsWorld::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit, bool hitTriggers) const {
    PressSquash::AtRest still;  // a tap finds what the finger pressed, not its squash
    float len = glm::length(ray.direction);
    if (!(len > 0.0f) || !(maxDistance >= 0.0f)) return false;
    glm::vec3 dir = ray.direction / len;
    bool found = false;
    float best = maxDistance;
    for (Collider* c : colliders_) {
        if (!hitTriggers && c->isTrigger_) continue;
        glm::vec3 normal;
        float t = RayEnter(c->worldShape(), ray.origin, dir, normal);
        if (t < 0.0f || t > best || (found && t == best)) continue;
        found = true;
        best = t;
        hit.collider = c;
        hit.distance = t;
        hit.point = ray.origin + dir * t;
        hit.normal = normal;
    }
    return found;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, bool hitTriggers) const {
    std::vector<Collider*> out;
    Shape probe = Shape::Sphere(center, radius);
    Aabb probeBox = probe.bounds();
    for (Collider* c : colliders_) {
        if (!hitTriggers && c->isTrigger_) continue;
        Shape s = c->worldShape();
        if (probeBox.Overlaps(s.bounds()) && Overlap(s, probe)) out.push_back(c);
    }
    return out;
}

GameObject* PhysicsWorld::PickFromScreen(glm::vec2 screenPoint) {
    if (!Runtime::HasCurrent()) return nullptr;
    Camera* cam = Camera::main();
    if (!cam) return nullptr;
    RaycastHit hit;
    if (!Raycast(cam->ScreenPointToRay(screenPoint), cam->farClip, hit, true)) return nullptr;
    return hit.gameObject();
}

}  // namespace engine
