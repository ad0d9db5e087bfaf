#pragma once
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <unordered_map>
#include <vector>

#include "engine/Camera.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Shapes.h"

namespace engine {

class GameObject;

struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;

    GameObject* gameObject() const;  // the collider's own object
};

// Bodies, trigger volumes and ray casts of the live scene.
//
// Triggers: a pair of colliders reports while they overlap if at least one is a trigger
// and at least one has an attached Rigidbody, and a side listens to the other's layers
// (see Collider). Colliders of the same object, or under the same body, never pair. Each
// fixed step, after moving the bodies, every side that listens hears OnTriggerEnter(other)
// on the first step of an overlap, OnTriggerStay(other) on each later one and
// OnTriggerExit(other) on the step they part. Exits go out first, then enters and stays,
// in the order the colliders were enabled.
//
// A side is every live component on the collider's object and, when the body sits on a
// parent, on the body's object as well. Callbacks may destroy, move, hide or disable
// anything: events are read from a snapshot and each call checks that the contact and
// the receiving component are still there.
class PhysicsWorld {
public:
    PhysicsWorld() = default;
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    glm::vec3 gravity{0.0f, -9.81f, 0.0f};  // only for bodies that use it

    // One fixed step: move bodies by their velocity, then report trigger contacts.
    void Step(float dt);
    // The scene object whose collider a ray from the main camera through the screen
    // point hits first, or none. Trigger volumes count, so taps land on slots.
    GameObject* PickFromScreen(glm::vec2 screenPoint);

    // The nearest collider the ray enters within maxDistance. Colliders the ray starts
    // inside are not hit.
    bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit, bool hitTriggers = true) const;
    std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius, bool hitTriggers = true) const;

    size_t colliderCount() const { return colliders_.size(); }
    size_t bodyCount() const { return bodies_.size(); }
    size_t contactCount() const { return contacts_.size(); }

private:
    friend class Collider;
    friend class Rigidbody;

    struct PairKey {
        uint64_t lo = 0, hi = 0;  // collider serials, lower first
        bool operator==(const PairKey&) const = default;
        bool operator<(const PairKey& o) const { return lo != o.lo ? lo < o.lo : hi < o.hi; }
    };
    // Raw collider pointers are safe here: a collider leaves the world (and every contact)
    // in OnDisable or its destructor, and objects are only freed at the end of a frame,
    // never inside a step, so a pointer taken during a step stays valid through it.
    // A pair the broad phase met, as it met it: a contact's first part, so that the many
    // made each step are small and become contacts by one copy.
    struct Found {
        PairKey key;
        Collider* lo = nullptr;
        Collider* hi = nullptr;
        Rigidbody* loBody = nullptr;  // attached bodies as of this step's search
        Rigidbody* hiBody = nullptr;
        // The two shapes' versions when they last overlapped: while neither shape has been
        // made again, they still do, and the narrow test is not run.
        uint64_t loShape = 0, hiShape = 0;
        // Each side's place in the moving list, or UINT32_MAX for a still one, as of the
        // step that found the pair: the lists are the same until a collider, a body or a
        // parent comes or goes, and then every pair is looked for again.
        uint32_t loAt = UINT32_MAX, hiAt = UINT32_MAX;
    };
    struct Contact : Found {
        bool loEntered = false, hiEntered = false;  // that side has heard the enter
        // Whether a stay of the pair reaches any code on each side, as of the listeners'
        // epoch `heardAt` (0: not known): most sides have none, and are passed over unread.
        bool loStayHeard = true, hiStayHeard = true;
        uint32_t heardAt = 0;
        // As of the same epoch, the one component that hears a side's stays, when just one
        // component of one of the side's objects does (a car's sensor): a stay calls it
        // without looking at the collider, its body or its object again. Null otherwise (those
        // go through Notify).
        Component* loStayOnly = nullptr;
        Component* hiStayOnly = nullptr;
    };
    enum class Event : uint8_t { Enter, Stay, Exit };
    struct Pending {  // an enter or stay
        PairKey key;
        Contact* live;  // the list's entry, valid while no contact has been dropped
        Event event;
    };
    struct Parted {  // an exit: the contact as it was when the pair parted
        Contact contact;
    };
    struct Proxy {
        Collider* collider;
        GameObject* object;
        Rigidbody* body;
        uint32_t layers, listensTo;
    };
    // The sweep reads only these until two boxes overlap.
    struct Interval {
        Aabb box;
        uint32_t proxy;
        uint32_t flags;
    };
    // A pair whose boxes overlap, before the narrow test: the test runs once the pairs are
    // in key order, so how the broad phase finds them never changes an answer.
    struct Candidate {
        // The key as one number, lower serial in the high half, while serials fit in 32 bits
        // (far beyond any run): one compare to sort by instead of two with a branch.
        uint64_t packed;
        uint32_t index;  // in candidates_
    };
    void Add(Collider& c);
    void Remove(Collider& c, bool notify);
    void Add(Rigidbody& b);
    void Remove(Rigidbody& b);
    Rigidbody* BodyOf(const GameObject& go) const;
    // The body found at the start of the step, unless bodies have come or gone since.
    Rigidbody* BodyNow(const Collider& c, Rigidbody* found) const {
        return bodyChanges_ == bodyChangesAtFind_ ? found : BodyOf(c.gameObject());
    }
    bool Registered(const Collider* c, uint64_t serial) const {
        return c && c->world_ == this && c->serial_ == serial;
    }
    void Move(float dt);
    void FindContacts();
    // Takes a pair the broad phase met as a candidate if its boxes overlap and it may
    // report (a trigger and a body, not one object or body); false if not.
    bool Pair(const Interval& e, const Proxy& p, const Interval& f, const Proxy& q);
    // The contacts of this step from last step's and the candidates, both in key order.
    // When `keepSettled`, a last step's contact between two colliders that are as they were
    // stands without a candidate: the search did not look for it again.
    void Merge(bool keepSettled);
    Contact* FindContact(const PairKey& key);
    void Dispatch(const Pending& p);
    void Dispatch(const Parted& p);
    // Calls the event on `self`'s side (its object, and its body's object if that is
    // another) for as long as `stillOn` holds.
    template <class StillOn>
    void Notify(Collider& self, Rigidbody* body, Collider& other, Event e, StillOn&& stillOn);
    // A stay on the component a contact keeps for a side: what Notify does there.
    template <class StillOn>
    void CallStay(Component& only, Collider& other, StillOn&& stillOn);
    // The component a contact keeps for `self`'s stays, or null.
    Component* StayOnly(Collider& self, Rigidbody* body);
    // The trigger calls that side `s` (0 the collider's object, 1 its body's) has code for,
    // made again when its object's components or the bodies or parents changed.
    Collider::Listeners& ListenersOf(Collider& self, int s, GameObject& g);
    // The calls either side of `self` has code for.
    uint8_t Heard(Collider& self, Rigidbody* body);
    // Changes whenever a component, a body or a parent comes or goes anywhere: what a side
    // has code for holds while it is the same.
    uint32_t ListenEpoch();
    uint32_t NextListenEpoch();  // the epoch after a change
    uint32_t listenEpoch_ = 1;
    uint64_t epochComponents_ = 0, epochBodies_ = 0, epochHierarchy_ = 0;

    std::vector<Collider*> colliders_;
    std::vector<Rigidbody*> bodies_;
    std::unordered_map<const GameObject*, Rigidbody*> bodyByObject_;
    std::vector<Contact> contacts_;  // in key order
    std::vector<Contact> nextContacts_;
    std::vector<Found> candidates_;
    std::vector<Candidate> candidateOrder_;
    // Bumped when a contact leaves the set outside the search, or a body comes or goes,
    // so the dispatch knows when what it found at the start of the step is stale.
    uint64_t dropped_ = 0, droppedAtFind_ = 0;
    uint64_t bodyChanges_ = 0, bodyChangesAtFind_ = 0;
    // Colliders with a body move or may move: they are sorted every step. Those with no
    // body only pair with a body, never with each other, and mostly stand still: their
    // grid is kept while each of them has the same shape and flags as last step.
    struct Still {
        const Collider* collider;
        uint64_t serial;  // an address may come back for another collider; a serial never does
        uint64_t shape;   // its shape's version
        uint32_t flags;
        uint32_t layers, listensTo;
        bool operator==(const Still& o) const = default;
    };
    Still StillOf(const Collider& c) const;
    // The colliders sorted into moving and still, made again whenever a collider, a body or a
    // parent comes or goes (listedColliders_ is SIZE_MAX until then). In between, a still
    // collider is looked at only when its transform or its fields tell of a change.
    std::vector<Collider*> movingColliders_;
    size_t listedColliders_ = SIZE_MAX;
    uint64_t listedBodies_ = 0, listedHierarchy_ = 0;
    Transform::ChangeList moved_;     // still colliders' transforms gone stale
    Transform::ChangeList movingMoved_;  // moving ones', each tagged with its first collider
    std::vector<Collider*> touched_;  // colliders whose fields were set
    void Touched(Collider& c);
    void Unwatch(Collider& c);
    // Both true when the still colliders' list changed.
    bool ListAll();
    bool UpdateStill();
    std::vector<Proxy> moving_;
    // What a step reads of each moving collider, in the moving list's order, so that one
    // standing still (its transform not gone stale, no field set) is not read at all.
    struct alignas(64) Moving {
        // What each step reads of every one comes first, in one cache line: its box and
        // flags as of its last shape, whether it is to be read again, and what the still
        // look-up of the last step was made for.
        Interval interval;
        uint64_t shape = 0;  // its version
        // Its still partners of the last step, kept while neither its shape nor the still
        // colliders changed (a queued car looks nothing up again): the step they were found
        // at, made 0 by a reading that finds its shape, flags or layers other than they were
        // for, so that this alone tells whether they hold.
        uint64_t hitsStep = 0;
        uint32_t group = 0;  // its kind's place in movingGroups_, as of its last reading
        bool dirty = true;  // read it again: its transform went stale, a field was set, or it is newly listed
        bool touched = true;  // its kind, flags and proxy too: a field was set, or it is newly listed
        uint64_t hitsShape = 0;
        uint32_t hitsFlags = 0;
        uint32_t hitsLayers = 0, hitsListensTo = 0;
        uint64_t hitsGrid = UINT64_MAX;
        uint32_t nextSame = UINT32_MAX;  // the next one on the same transform
        uint32_t nearFlags = 0;
        uint64_t nearGrid = UINT64_MAX;
        uint64_t serial = 0;
        // The still colliders whose boxes meet `fat`, its box grown by a margin when they
        // were looked up: while its box stays inside, they are all it can meet, and the grid
        // is not walked again.
        Aabb fat;
        std::vector<uint32_t> near;  // places in still_
        // The partners themselves (places in still_), its own, so that one unchanged since
        // the last step keeps them without a copy.
        std::vector<uint32_t> hits;
    };
    std::vector<Moving> movingState_, movingStateBefore_;
    // Coasting: of a kind that pairs with no moving kind there is, with at most a few still
    // colliders it could pair with in its fat box, its box clear of theirs, on an object that
    // is not turned or scaled since, under a parent that does not change. While its origin
    // stays in `range`, its box stays in its fat box and clear of those boxes: it meets nothing,
    // is neither read nor swept, and its transform is left stale, so that moving it costs
    // little. Its shape is made only when something else asks for it. The coasting ones are
    // checked from this list alone, in one pass, before the others.
    struct Coast {
        const Transform* transform;
        Aabb range;  // of OriginUnderParent()
        uint32_t linearWrites;  // its transform's, as its rotation and scale were
        uint32_t at;  // in the moving list; UINT32_MAX once it ended elsewhere
        const Transform* parent;
        uint64_t parentStamp;
    };
    std::vector<Coast> coasts_;
    std::vector<uint32_t> coastAt_;  // per moving collider, its place in coasts_, or UINT32_MAX
    void EndCoast(uint32_t i);
    void EndCoasts();
    std::vector<Interval> movingSweep_;
    // Last step's sorted order of the moving list, where this step's sort starts.
    struct SortKey {
        float min;
        uint32_t at;  // in movingSweep_ as it was listed
    };
    std::vector<SortKey> movingKeys_;
    std::vector<Interval> movingSorted_;
    void SortMoving(int axis);
    std::vector<Proxy> still_;
    std::vector<Interval> stillSweep_;
    // The still colliders on a uniform grid over the ground (x and z), made again when they
    // change: a moving collider looks only in the cells its box covers. A box over many
    // cells, or one that is not finite, is looked at by every query instead.
    struct Grid {
        struct Item {
            Interval interval;  // a copy: the query reads nothing else until boxes overlap
            int32_t x0, z0;     // its first cell, where a query that covers it reports it
        };
        std::vector<uint32_t> start;  // per cell, its first item; one more at the end
        std::vector<Item> items;
        std::vector<uint32_t> large;  // intervals every query looks at
        void Clear() {
            start.clear();
            items.clear();
            large.clear();
        }
    };
    glm::vec2 gridOrigin_{0.0f};
    float gridScale_ = 1.0f;  // cells per world unit
    int gridX_ = 0, gridZ_ = 0;
    Grid stillTriggers_, stillSolids_;
    int CellX(float x) const;
    int CellZ(float z) const;
    void BuildGrids();
    // Notes in `out` every still collider of the grid whose box meets `box`.
    void Near(const Grid& g, const Aabb& box, std::vector<uint32_t>& out) const;
    uint64_t gridBuilds_ = 0;
    std::vector<Still> stillKept_;

    // The moving colliders of one kind (layers, listened layers, trigger or not), in sorted
    // order: each one's extent along the sweep's axis and its place in movingSweep_.
    // A pair of two that did not change is kept from the last step, not looked at: `changed`
    // lets the sweep pass it over without reading either one's interval.
    struct MovingSpan {
        float min, max;
        uint32_t at;
        uint32_t changed;  // kChanged or 0
    };
    struct MovingGroup {
        uint32_t layers, listensTo;
        bool trigger;
        std::vector<MovingSpan> spans;
        uint32_t changedSpans = 0;
        // How many moving colliders are of the kind, and whether it pairs with none of the
        // kinds they are (then they are left out of the moving sweep and its sort), as of the
        // last change of any moving collider's kind.
        uint32_t members = 0;
        bool lone = false;
    };
    std::vector<MovingGroup> movingGroups_;
    std::vector<uint32_t> movingGroupOf_;  // per moving collider (its place in moving_)
    bool kindsChanged_ = true;  // the kinds' members are to be counted again
    // The moving colliders read this step whose kind is lone: they are met only with the still.
    std::vector<Interval> loneSweep_;
    size_t movingSwept_ = 0, loneCount_ = 0;  // the entries of movingSweep_ and loneSweep_ in use
    std::vector<uint8_t> movingRead_;  // per moving collider: 1 unless it coasts this step
    uint32_t GroupOf(uint32_t layers, uint32_t listensTo, bool trigger);
    // Per moving collider (its place in moving_), whether its shape, flags or layers differ
    // from the last step's: a pair of two that do not has the same answer as then.
    std::vector<uint8_t> movingChanged_;
    int axis_ = 0;
    // Scratch of one step, kept for its capacity.
    std::vector<Pending> current_;
    std::vector<Event> events_;  // per entry of nextContacts_ as the merge makes it
    std::vector<Parted> exits_;
    uint64_t nextSerial_ = 1;
    uint64_t stepCount_ = 0;
    bool stepping_ = false;
};

}  // namespace engine
