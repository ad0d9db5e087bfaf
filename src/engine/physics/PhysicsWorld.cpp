#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cstring>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/PressSquash.h"
#include "engine/Runtime.h"

namespace engine {

namespace {
constexpr uint32_t kTrigger = 1, kBody = 2;
}

GameObject* RaycastHit::gameObject() const {
    return collider && collider->hasOwner() ? &collider->gameObject() : nullptr;
}

PhysicsWorld::~PhysicsWorld() {
    // Components outliving the world must not reach back into it.
    for (Collider* c : colliders_) c->world_ = nullptr;
    for (Rigidbody* b : bodies_) b->world_ = nullptr;
}

void PhysicsWorld::Add(Collider& c) {
    if (c.world_) return;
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
        Transform& t = b->transform();
        t.SetPosition(t.position() + b->velocity * dt);
    }
}

void PhysicsWorld::Pair(const Interval& e, const Proxy& p, const Interval& f, const Proxy& q) {
    // A pair needs a trigger on some side and a body on some side.
    if (((e.flags | f.flags) & (kTrigger | kBody)) != (kTrigger | kBody)) return;
    if (!e.box.Overlaps(f.box)) return;
    if (p.object == q.object || (p.body && p.body == q.body)) return;
    const bool pLow = p.collider->serial_ < q.collider->serial_;
    const Proxy& lo = pLow ? p : q;
    const Proxy& hi = pLow ? q : p;
    Contact& c = candidates_.emplace_back();
    c.key = {lo.collider->serial_, hi.collider->serial_};
    c.lo = lo.collider;
    c.hi = hi.collider;
    c.loBody = lo.body;
    c.hiBody = hi.body;
    c.loShape = lo.collider->shapeCache_.version;
    c.hiShape = hi.collider->shapeCache_.version;
}

PhysicsWorld::Contact* PhysicsWorld::FindContact(const PairKey& key) {
    auto it = std::lower_bound(contacts_.begin(), contacts_.end(), key,
                               [](const Contact& c, const PairKey& k) { return c.key < k; });
    return it != contacts_.end() && it->key == key ? &*it : nullptr;
}

void PhysicsWorld::Merge() {
    candidateOrder_.clear();
    for (uint32_t i = 0; i < candidates_.size(); ++i) candidateOrder_.push_back({candidates_[i].key, i});
    std::sort(candidateOrder_.begin(), candidateOrder_.end(),
              [](const Candidate& a, const Candidate& b) { return a.key < b.key; });
    nextContacts_.clear();
    currentAt_.clear();
    auto part = [&](const Contact& old) {
        // Re-read: a body may have gone since the pair last overlapped.
        Parted p{old};
        p.contact.loBody = BodyOf(old.lo->gameObject());
        p.contact.hiBody = BodyOf(old.hi->gameObject());
        exits_.push_back(p);
    };
    size_t i = 0;
    for (const Candidate& k : candidateOrder_) {
        while (i < contacts_.size() && contacts_[i].key < k.key) part(contacts_[i++]);
        const Contact& found = candidates_[k.index];
        const Contact* old = i < contacts_.size() && contacts_[i].key == k.key ? &contacts_[i++] : nullptr;
        // Lower serial first, so that the sweep's order never changes a borderline answer.
        if (!old || old->loShape != found.loShape || old->hiShape != found.hiShape) {
            if (!Overlap(found.lo->shapeCache_.shape, found.hi->shapeCache_.shape)) {
                if (old) part(*old);
                continue;
            }
        }
        Contact& c = nextContacts_.emplace_back(found);
        if (old) {
            c.loEntered = old->loEntered;
            c.hiEntered = old->hiEntered;
        }
        currentAt_.push_back(static_cast<uint32_t>(nextContacts_.size() - 1));
        current_.push_back({c.key, nullptr, old ? Event::Stay : Event::Enter});
    }
    while (i < contacts_.size()) part(contacts_[i++]);
    std::swap(contacts_, nextContacts_);
    for (size_t n = 0; n < current_.size(); ++n) current_[n].live = &contacts_[currentAt_[n]];
}

void PhysicsWorld::FindContacts() {
    ++stepCount_;
    exits_.clear();
    current_.clear();
    candidates_.clear();
    moving_.clear();
    movingSweep_.clear();
    // Nothing moves while the shapes are read, so a parent shared by many colliders is
    // checked once.
    Transform::ReadOnlyPass reading;
    size_t stillAt = 0;
    bool stillChanged = false;
    for (Collider* c : colliders_) {
        GameObject& go = c->gameObject();
        if (c->bodyChangesAt_ != bodyChanges_ || c->hierarchyChangesAt_ != Transform::hierarchyChanges()) {
            c->body_ = BodyOf(go);
            c->bodyChangesAt_ = bodyChanges_;
            c->hierarchyChangesAt_ = Transform::hierarchyChanges();
        }
        Rigidbody* body = c->body_;
        c->RefreshShape();
        const uint32_t flags = (c->isTrigger ? kTrigger : 0) | (body ? kBody : 0);
        if (body) {
            movingSweep_.push_back({c->shapeCache_.box, static_cast<uint32_t>(moving_.size()), flags});
            moving_.push_back({c, &go, body});
            continue;
        }
        // A shape made again may have the same box: sorting the same boxes again gives the
        // same order, so the version is enough to tell.
        const Still now{c, c->serial_, c->shapeCache_.version, flags};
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
    if (stillChanged) {
        still_.clear();
        stillSweep_.clear();
        // Sweep along the axis the still colliders spread most on, so a road laid along z
        // does not put every collider in one x interval.
        glm::vec3 sum(0.0f), sumSq(0.0f);
        for (const Still& k : stillKept_) {
            Collider* c = const_cast<Collider*>(k.collider);
            const Aabb& box = c->shapeCache_.box;
            stillSweep_.push_back({box, static_cast<uint32_t>(still_.size()), k.flags});
            still_.push_back({c, &c->gameObject(), nullptr});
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
        const int a = axis_;
        std::sort(stillSweep_.begin(), stillSweep_.end(),
                  [a](const Interval& x, const Interval& y) { return x.box.min[a] < y.box.min[a]; });
        stillTriggerSweep_.clear();
        for (const Interval& e : stillSweep_) {
            if (e.flags & kTrigger) stillTriggerSweep_.push_back(e);
        }
    }
    const int axis = axis_;
    std::sort(movingSweep_.begin(), movingSweep_.end(),
              [axis](const Interval& x, const Interval& y) { return x.box.min[axis] < y.box.min[axis]; });
    // A pair needs a trigger: a collider that is none only looks among the triggers.
    movingTriggers_.clear();
    for (size_t i = 0; i < movingSweep_.size(); ++i) {
        if (movingSweep_[i].flags & kTrigger) movingTriggers_.push_back(static_cast<uint32_t>(i));
    }

    // Moving with moving, each pair from the one earlier in the sorted list.
    for (size_t i = 0, t = 0; i < movingSweep_.size(); ++i) {
        const Interval& e = movingSweep_[i];
        const float end = e.box.max[axis];
        if (e.flags & kTrigger) {
            for (size_t j = i + 1; j < movingSweep_.size() && movingSweep_[j].box.min[axis] <= end; ++j) {
                Pair(e, moving_[e.proxy], movingSweep_[j], moving_[movingSweep_[j].proxy]);
            }
            continue;
        }
        while (t < movingTriggers_.size() && movingTriggers_[t] <= i) ++t;
        for (size_t u = t; u < movingTriggers_.size(); ++u) {
            const Interval& f = movingSweep_[movingTriggers_[u]];
            if (f.box.min[axis] > end) break;
            Pair(e, moving_[e.proxy], f, moving_[f.proxy]);
        }
    }
    // Moving with still: each pair is found from the side whose interval starts first (the
    // moving one on a tie), by walking the other side's sorted list from there to its end.
    auto across = [&](const std::vector<Interval>& from, const std::vector<Proxy>& fromProxies,
                      const std::vector<Interval>& all, const std::vector<Interval>& triggers,
                      const std::vector<Proxy>& toProxies, bool tieFound) {
        size_t ka = 0, kt = 0;
        for (const Interval& e : from) {
            const bool trigger = (e.flags & kTrigger) != 0;
            const std::vector<Interval>& to = trigger ? all : triggers;
            size_t& k = trigger ? ka : kt;
            const float start = e.box.min[axis];
            while (k < to.size() && (tieFound ? to[k].box.min[axis] <= start : to[k].box.min[axis] < start)) ++k;
            const float end = e.box.max[axis];
            for (size_t j = k; j < to.size() && to[j].box.min[axis] <= end; ++j) {
                Pair(e, fromProxies[e.proxy], to[j], toProxies[to[j].proxy]);
            }
        }
    };
    movingTriggerSweep_.clear();
    for (uint32_t i : movingTriggers_) movingTriggerSweep_.push_back(movingSweep_[i]);
    across(movingSweep_, moving_, stillSweep_, stillTriggerSweep_, still_, false);
    across(stillSweep_, still_, movingSweep_, movingTriggerSweep_, moving_, true);
    Merge();
    droppedAtFind_ = dropped_;
    bodyChangesAtFind_ = bodyChanges_;
}

template <class StillOn>
void PhysicsWorld::Notify(Collider& self, Rigidbody* body, Collider& other, Event e, StillOn&& stillOn) {
    if (!self.hasOwner() || !other.hasOwner()) return;
    GameObject* sides[2] = {&self.gameObject(), nullptr};
    if (body && body->hasOwner() && &body->gameObject() != sides[0]) sides[1] = &body->gameObject();
    const uint8_t heard = e == Event::Enter ? Component::kTriggerEnter
                          : e == Event::Stay  ? Component::kTriggerStay
                                              : Component::kTriggerExit;
    for (int s = 0; s < 2; ++s) {
        GameObject* g = sides[s];
        if (!g) continue;
        // Most contacts' sides have no code for most calls (a stay above all): skip those
        // without walking their components.
        Collider::Listeners& l = self.listeners_[s];
        if (l.object != g || l.components != g->components().size() || l.bodyChanges != bodyChanges_ ||
            l.hierarchyChanges != Transform::hierarchyChanges()) {
            l.object = g;
            l.components = g->components().size();
            l.bodyChanges = bodyChanges_;
            l.hierarchyChanges = Transform::hierarchyChanges();
            l.events = 0;
            for (const auto& comp : g->components()) l.events |= comp->triggerEvents();
        }
        if (!(l.events & heard)) continue;
        // By index: a callback may add components, which join from the next event on.
        const size_t n = g->components().size();
        for (size_t i = 0; i < n; ++i) {
            Component* comp = g->components()[i].get();
            // A component with no code for the call is left out: its call would do nothing.
            if (!(comp->triggerEvents() & heard)) continue;
            if (!stillOn()) return;
            if (!comp->isActiveAndEnabled()) continue;
            switch (e) {
                case Event::Enter: comp->OnTriggerEnter(other); break;
                case Event::Stay: comp->OnTriggerStay(other); break;
                case Event::Exit: comp->OnTriggerExit(other); break;
            }
        }
    }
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
    Collider* lo = c->lo;
    Collider* hi = c->hi;
    Rigidbody* hiBody = c->hiBody;
    // The entered flag goes up before the calls, so a side that leaves mid-way still
    // sends the other an exit.
    if (p.event == Event::Enter) c->loEntered = true;
    Notify(*lo, BodyNow(*lo, c->loBody), *hi, p.event, touching);
    if (!(c = find())) return;
    if (p.event == Event::Enter) c->hiEntered = true;
    Notify(*hi, BodyNow(*hi, hiBody), *lo, p.event, touching);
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
        if (!hitTriggers && c->isTrigger) continue;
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
        if (!hitTriggers && c->isTrigger) continue;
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
