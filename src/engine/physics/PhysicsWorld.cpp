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
    for (auto it = contacts_.begin(); it != contacts_.end();) {
        if (it->first.lo != serial && it->first.hi != serial) {
            ++it;
            continue;
        }
        bool otherIsLo = it->first.hi == serial;
        bool entered = otherIsLo ? it->second.loEntered : it->second.hiEntered;
        if (entered) {
            told.push_back({it->first, otherIsLo ? it->second.lo : it->second.hi,
                            otherIsLo ? it->first.lo : it->first.hi});
        }
        it = contacts_.erase(it);
        ++dropped_;
    }
    if (!notify || !c.hasOwner()) return;
    std::sort(told.begin(), told.end(), [](const Told& a, const Told& b) { return a.key < b.key; });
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

bool PhysicsWorld::Still::operator==(const Still& o) const {
    return collider == o.collider && serial == o.serial && flags == o.flags && std::memcmp(&box, &o.box, sizeof box) == 0;
}

void PhysicsWorld::Pair(const Interval& e, const Proxy& p, const Interval& f, const Proxy& q) {
    // A pair needs a trigger on some side and a body on some side.
    if (((e.flags | f.flags) & (kTrigger | kBody)) != (kTrigger | kBody)) return;
    if (!e.box.Overlaps(f.box)) return;
    if (p.object == q.object || (p.body && p.body == q.body)) return;
    const bool pLow = p.collider->serial_ < q.collider->serial_;
    const Proxy& lo = pLow ? p : q;
    const Proxy& hi = pLow ? q : p;
    const PairKey key{lo.collider->serial_, hi.collider->serial_};
    const uint64_t loShape = lo.collider->shapeCache_.version, hiShape = hi.collider->shapeCache_.version;
    auto it = contacts_.find(key);
    const bool fresh = it == contacts_.end();
    if (fresh || it->second.loShape != loShape || it->second.hiShape != hiShape) {
        // Lower serial first, so that the sweep's order never changes a borderline answer.
        if (!Overlap(*lo.shape, *hi.shape)) return;  // a kept contact that fails here parts below
        if (fresh) it = contacts_.try_emplace(key).first;
    }
    Contact& c = it->second;
    c.lo = lo.collider;
    c.hi = hi.collider;
    c.loBody = lo.body;
    c.hiBody = hi.body;
    c.seen = stepCount_;
    c.loShape = loShape;
    c.hiShape = hiShape;
    current_.push_back({key, &c, fresh ? Event::Enter : Event::Stay});
}

void PhysicsWorld::FindContacts() {
    ++stepCount_;
    exits_.clear();
    current_.clear();
    moving_.clear();
    movingSweep_.clear();
    stillNow_.clear();
    // Nothing moves while the shapes are read, so a parent shared by many colliders is
    // checked once.
    Transform::ReadOnlyPass reading;
    for (Collider* c : colliders_) {
        GameObject& go = c->gameObject();
        if (c->bodyChangesAt_ != bodyChanges_ || c->hierarchyChangesAt_ != Transform::hierarchyChanges()) {
            c->body_ = BodyOf(go);
            c->bodyChangesAt_ = bodyChanges_;
            c->hierarchyChangesAt_ = Transform::hierarchyChanges();
        }
        Rigidbody* body = c->body_;
        c->RefreshShape();
        const Aabb& box = c->shapeCache_.box;
        const uint32_t flags = (c->isTrigger ? kTrigger : 0) | (body ? kBody : 0);
        if (body) {
            movingSweep_.push_back({box, static_cast<uint32_t>(moving_.size()), flags});
            moving_.push_back({c, &go, body, &c->shapeCache_.shape});
        } else {
            stillNow_.push_back({c, c->serial_, box, flags});
        }
    }
    if (stillNow_ != stillKept_) {
        std::swap(stillNow_, stillKept_);
        still_.clear();
        stillSweep_.clear();
        // Sweep along the axis the still colliders spread most on, so a road laid along z
        // does not put every collider in one x interval.
        glm::vec3 sum(0.0f), sumSq(0.0f);
        for (const Still& k : stillKept_) {
            Collider* c = const_cast<Collider*>(k.collider);
            stillSweep_.push_back({k.box, static_cast<uint32_t>(still_.size()), k.flags});
            still_.push_back({c, &c->gameObject(), nullptr, &c->shapeCache_.shape});
            glm::vec3 mid = (k.box.min + k.box.max) * 0.5f;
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
    for (auto it = contacts_.begin(); it != contacts_.end();) {
        if (it->second.seen == stepCount_) {
            ++it;
            continue;
        }
        // Re-read: a body may have gone since the pair last overlapped.
        Contact parted = it->second;
        parted.loBody = BodyOf(parted.lo->gameObject());
        parted.hiBody = BodyOf(parted.hi->gameObject());
        exits_.push_back({it->first, parted});
        it = contacts_.erase(it);
    }
    std::sort(exits_.begin(), exits_.end(), [](const Parted& a, const Parted& b) { return a.key < b.key; });
    std::sort(current_.begin(), current_.end(), [](const Pending& a, const Pending& b) { return a.key < b.key; });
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
    for (GameObject* g : sides) {
        if (!g) continue;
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
    auto loIn = [&] { return Registered(c.lo, p.key.lo); };
    auto hiIn = [&] { return Registered(c.hi, p.key.hi); };
    if (c.loEntered && loIn()) Notify(*c.lo, BodyNow(*c.lo, c.loBody), *c.hi, Event::Exit, loIn);
    if (c.hiEntered && hiIn()) Notify(*c.hi, BodyNow(*c.hi, c.hiBody), *c.lo, Event::Exit, hiIn);
}

void PhysicsWorld::Dispatch(const Pending& p) {
    // Until a callback drops a contact, every entry found this step is where it was.
    auto find = [&]() -> Contact* {
        if (dropped_ == droppedAtFind_) return p.live;
        auto it = contacts_.find(p.key);
        return it == contacts_.end() ? nullptr : &it->second;
    };
    auto touching = [&] { return dropped_ == droppedAtFind_ || contacts_.count(p.key) != 0; };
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
