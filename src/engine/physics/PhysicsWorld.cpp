#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <numeric>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"

namespace engine {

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
        Ref<Collider> other;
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
    }
    if (!notify || !c.hasOwner()) return;
    std::sort(told.begin(), told.end(), [](const Told& a, const Told& b) { return a.key < b.key; });
    for (const Told& t : told) {
        auto other = t.other.weak().lock();
        Collider* o = other.get();
        if (!Registered(o, t.otherSerial)) continue;
        Notify(*o, c, Event::Exit, [&] { return Registered(o, t.otherSerial); });
    }
}

void PhysicsWorld::Add(Rigidbody& b) {
    if (b.world_ || !b.hasOwner()) return;
    b.world_ = this;
    b.object_ = &b.gameObject();
    b.slot_ = bodies_.size();
    bodies_.push_back(&b);
    bodyByObject_.try_emplace(b.object_, &b);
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

void PhysicsWorld::FindContacts(std::vector<Pending>& exits, std::vector<Pending>& current) {
    ++stepCount_;
    proxies_.clear();
    proxies_.reserve(colliders_.size());
    glm::vec3 sum(0.0f), sumSq(0.0f);
    for (Collider* c : colliders_) {
        GameObject& go = c->gameObject();
        Shape s = c->worldShape();
        Aabb box = s.bounds();
        proxies_.push_back({c, &go, BodyOf(go), s, box});
        glm::vec3 mid = (box.min + box.max) * 0.5f;
        sum += mid;
        sumSq += mid * mid;
    }
    // Sweep along the axis the colliders spread most on, so a road laid along z does not
    // put every collider in one x interval.
    int axis = 0;
    if (!proxies_.empty()) {
        float n = static_cast<float>(proxies_.size());
        glm::vec3 var = sumSq / n - (sum / n) * (sum / n);
        axis = var.y > var.x ? 1 : 0;
        if (var.z > var[axis]) axis = 2;
    }
    order_.resize(proxies_.size());
    std::iota(order_.begin(), order_.end(), 0u);
    std::sort(order_.begin(), order_.end(),
              [&](uint32_t a, uint32_t b) { return proxies_[a].box.min[axis] < proxies_[b].box.min[axis]; });

    for (size_t i = 0; i < order_.size(); ++i) {
        const Proxy& p = proxies_[order_[i]];
        for (size_t j = i + 1; j < order_.size(); ++j) {
            const Proxy& q = proxies_[order_[j]];
            if (q.box.min[axis] > p.box.max[axis]) break;
            if (!p.collider->isTrigger && !q.collider->isTrigger) continue;
            if (!p.body && !q.body) continue;
            if (p.object == q.object || (p.body && p.body == q.body)) continue;
            if (!p.box.Overlaps(q.box) || !Overlap(p.shape, q.shape)) continue;
            const bool pLow = p.collider->serial_ < q.collider->serial_;
            Collider* lo = pLow ? p.collider : q.collider;
            Collider* hi = pLow ? q.collider : p.collider;
            PairKey key{lo->serial_, hi->serial_};
            auto [it, fresh] = contacts_.try_emplace(key);
            if (fresh) {
                it->second.lo = Ref<Collider>(lo);
                it->second.hi = Ref<Collider>(hi);
            }
            it->second.seen = stepCount_;
            current.push_back({key, fresh ? Event::Enter : Event::Stay, {}});
        }
    }
    for (auto it = contacts_.begin(); it != contacts_.end();) {
        if (it->second.seen == stepCount_) {
            ++it;
            continue;
        }
        exits.push_back({it->first, Event::Exit, std::move(it->second)});
        it = contacts_.erase(it);
    }
    auto byKey = [](const Pending& a, const Pending& b) { return a.key < b.key; };
    std::sort(exits.begin(), exits.end(), byKey);
    std::sort(current.begin(), current.end(), byKey);
}

template <class StillOn>
void PhysicsWorld::Notify(Collider& self, Collider& other, Event e, StillOn&& stillOn) {
    if (!self.hasOwner() || !other.hasOwner()) return;
    GameObject* own = &self.gameObject();
    GameObject* bodyObject = nullptr;
    if (Rigidbody* body = BodyOf(*own); body && &body->gameObject() != own) bodyObject = &body->gameObject();
    const Ref<GameObject> sides[2] = {Ref<GameObject>(own), Ref<GameObject>(bodyObject)};
    for (const Ref<GameObject>& side : sides) {
        GameObject* g = side.get();
        if (!g) continue;
        // A copy: a callback may add components.
        auto comps = g->components();
        for (const auto& comp : comps) {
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

void PhysicsWorld::Dispatch(const Pending& p) {
    const PairKey key = p.key;
    if (p.event == Event::Exit) {
        // The pair has already left the contact set; each side that heard the enter and
        // is still in the world hears the exit, even if the other side has just gone.
        auto lo = p.parted.lo.weak().lock();
        auto hi = p.parted.hi.weak().lock();
        if (p.parted.loEntered && hi && Registered(lo.get(), key.lo)) {
            Notify(*lo, *hi, Event::Exit, [&] { return Registered(lo.get(), key.lo); });
        }
        if (p.parted.hiEntered && lo && Registered(hi.get(), key.hi)) {
            Notify(*hi, *lo, Event::Exit, [&] { return Registered(hi.get(), key.hi); });
        }
        return;
    }
    auto it = contacts_.find(key);
    if (it == contacts_.end()) return;  // one side left during an earlier callback
    // Held, so neither side is freed under us whatever the callbacks do.
    auto lo = it->second.lo.weak().lock();
    auto hi = it->second.hi.weak().lock();
    if (!Registered(lo.get(), key.lo) || !Registered(hi.get(), key.hi)) return;
    auto touching = [&] { return contacts_.count(key) != 0; };
    // The entered flag goes up before the calls, so a side that leaves mid-way still
    // sends the other an exit.
    if (p.event == Event::Enter) it->second.loEntered = true;
    Notify(*lo, *hi, p.event, touching);
    it = contacts_.find(key);
    if (it == contacts_.end()) return;
    if (p.event == Event::Enter) it->second.hiEntered = true;
    Notify(*hi, *lo, p.event, touching);
}

void PhysicsWorld::Step(float dt) {
    if (stepping_) return;  // a callback stepping the world would reorder everything
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{stepping_ = true};
    Move(dt);
    std::vector<Pending> exits, current;
    FindContacts(exits, current);
    for (const Pending& p : exits) Dispatch(p);
    for (const Pending& p : current) Dispatch(p);
}

bool PhysicsWorld::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit, bool hitTriggers) const {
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
