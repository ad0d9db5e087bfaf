#include "engine/Runtime.h"

#include <algorithm>
#include <cassert>

#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {
Runtime* g_current = nullptr;
std::vector<Runtime*> g_live;  // newest last; the current one falls back to it
}

Runtime::Runtime()
    : ui_(std::make_unique<UiSystem>()), physics_(std::make_unique<PhysicsWorld>()) {
    g_current = this;
    g_live.push_back(this);
    pickObject = [this](glm::vec2 p) { return physics_->PickFromScreen(p); };
    persistent_ = std::make_unique<Scene>(-1, "DontDestroyOnLoad");
}

Runtime::~Runtime() {
    g_current = this;
    if (active_) DestroyAll(*active_);
    DestroyAll(*persistent_);
    active_.reset();
    persistent_.reset();
    std::erase(g_live, this);
    g_current = g_live.empty() ? nullptr : g_live.back();
}

Runtime& Runtime::Current() {
    assert(g_current && "no runtime is running");
    return *g_current;
}

bool Runtime::HasCurrent() { return g_current != nullptr; }

void Runtime::RegisterScene(int buildIndex, std::string name, SceneBuilder builder) {
    sceneBuilders_[buildIndex] = SceneEntry{std::move(name), std::move(builder)};
}

void Runtime::LoadScene(int buildIndex) { pendingScene_ = buildIndex; }

void Runtime::DontDestroyOnLoad(GameObject& go) {
    GameObject* root = &go;
    while (root->transform.parent()) root = &root->transform.parent()->gameObject();
    Scene* from = root->scene_;
    if (!from || from == persistent_.get()) return;
    std::vector<GameObject*> subtree{root};
    for (size_t i = 0; i < subtree.size(); ++i) {
        for (Transform* c : subtree[i]->transform.children()) subtree.push_back(&c->gameObject());
    }
    for (GameObject* g : subtree) {
        auto it = std::find_if(from->objects_.begin(), from->objects_.end(),
                               [&](const auto& p) { return p.get() == g; });
        if (it == from->objects_.end()) continue;
        persistent_->objects_.push_back(*it);
        from->objects_.erase(it);
        g->scene_ = persistent_.get();
    }
}

void Runtime::Register(Component* c) {
    c->phases_ = c->Phases();
    c->triggers_ = c->TriggerEvents();
    c->order_ = nextOrder_++;
    components_.push_back(c);
    if (building_ > 0) {
        pendingAwake_.push_back(c);
    } else {
        Activate(c);
    }
}

void Runtime::Activate(Component* c) {
    if (c->destroyed_ || !c->owner_ || !c->owner_->activeInHierarchy()) return;
    if (building_ > 0 && !c->awoken_) return;  // awakes when the build completes
    if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
    }
    if (c->enabled_ && !c->live_ && !c->destroyed_ && c->owner_ && c->owner_->activeInHierarchy()) {
        c->live_ = true;
        c->Restep();
        List(c);
        AwaitStart(c);
        startsPending_ = true;
        c->OnEnable();
    }
}

void Runtime::Deactivate(Component* c) {
    if (c->live_) {
        c->live_ = false;
        c->Restep();
        Unlist(c);
        StopAwaitingStart(c);
        c->OnDisable();
    }
    routines.StopAll(c);
}

void Runtime::DestroyNow(GameObject& root) {
    std::vector<GameObject*> subtree{&root};
    for (size_t i = 0; i < subtree.size(); ++i) {
        for (Transform* c : subtree[i]->transform.children()) subtree.push_back(&c->gameObject());
    }
    std::vector<Component*> gone;
    for (GameObject* g : subtree) {
        auto comps = g->components_;
        for (auto& c : comps) {
            if (c->destroyed_) continue;
            Deactivate(c.get());
            if (c->awoken_) c->OnDestroy();
            c->destroyed_ = true;
            c->Restep();
            if (c->order_ != 0) gone.push_back(c.get());

            routines.StopAll(c.get());
            routines.CancelInvoke(c.get());
        }
        tweens.Kill(*g);
    }
    // Deactivate took them off the phase lists. The component list is in the order taken
    // in, so they come out of it in one pass from the first of them, comparing pointers
    // only: reading a flag on each of the thousands of components is what costs.
    if (!gone.empty()) {
        std::sort(gone.begin(), gone.end(), [](const Component* a, const Component* b) { return a->order_ < b->order_; });
        auto out = std::lower_bound(components_.begin(), components_.end(), gone.front()->order_,
                                    [](const Component* a, uint64_t order) { return a->order_ < order; });
        size_t next = 0;
        for (auto in = out; in != components_.end(); ++in) {
            if (next < gone.size() && *in == gone[next]) {
                ++next;
            } else {
                *out++ = *in;
            }
        }
        components_.erase(out, components_.end());
        assert(next == gone.size());
    }
    if (!pendingAwake_.empty()) std::erase_if(pendingAwake_, [](Component* c) { return c->destroyed_; });
    root.transform.SetParent(nullptr, false);
    // The scene's lists give up the subtree's objects, each list in one pass (a search of a
    // whole list for each object read every handle of the scene a dozen times a car, and
    // thirty times a walker). The handles are kept, by place in the subtree, until the end.
    std::vector<std::shared_ptr<GameObject>> keep(subtree.size());
    std::vector<bool> taken(subtree.size(), false);
    for (size_t first = 0; first < subtree.size(); ++first) {
        GameObject* g = subtree[first];
        if (taken[first] || !g->scene_) continue;
        auto& list = g->template_ ? g->scene_->templates_ : g->scene_->objects_;
        // The subtree's objects that this list holds, by address.
        std::vector<std::pair<const GameObject*, size_t>> wanted;
        for (size_t i = first; i < subtree.size(); ++i) {
            GameObject* o = subtree[i];
            if (taken[i] || !o->scene_ || &(o->template_ ? o->scene_->templates_ : o->scene_->objects_) != &list) continue;
            taken[i] = true;
            wanted.emplace_back(o, i);
        }
        std::sort(wanted.begin(), wanted.end());
        // A subtree is made together, so its objects stand side by side in the list, mostly
        // near its end: the search runs from the back until it has them all.
        std::vector<std::pair<size_t, size_t>> at;  // (place in the list, place in the subtree)
        for (size_t k = list.size(); k-- > 0 && at.size() < wanted.size();) {
            const GameObject* o = list[k].get();
            auto w = std::lower_bound(wanted.begin(), wanted.end(), std::pair<const GameObject*, size_t>{o, 0});
            if (w != wanted.end() && w->first == o) at.emplace_back(k, w->second);
        }
        if (at.empty()) continue;
        std::sort(at.begin(), at.end());
        // The others keep their order, as one erase at a time would leave them.
        size_t out = at.front().first, next = 0;
        for (size_t in = out; in < list.size(); ++in) {
            if (next < at.size() && at[next].first == in) {
                keep[at[next++].second] = std::move(list[in]);
            } else {
                list[out++] = std::move(list[in]);
            }
        }
        list.resize(out);
    }
    // Release children before parents so no transform points at a freed parent.
    for (size_t i = keep.size(); i-- > 0;) keep[i].reset();
}

void Runtime::Destroy(GameObject& go) {
    if (go.destroyPending_) return;
    go.destroyPending_ = true;
    destroyQueue_.emplace_back(&go);
}

void Runtime::FlushDestroys() {
    while (!destroyQueue_.empty()) {
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& ref : queue) {
            if (GameObject* g = ref.get()) DestroyNow(*g);
        }
    }
}

void Runtime::LoadPendingScene() {
    int index = pendingScene_;
    pendingScene_ = -1;
    auto it = sceneBuilders_.find(index);
    if (it == sceneBuilders_.end()) return;
    if (active_) {
        DestroyAll(*active_);
        active_.reset();
    }
    pressed_.reset();
    active_ = std::make_unique<Scene>(index, it->second.name);
    ++building_;
    it->second.builder(*active_);
    --building_;
    FlushPendingAwake();
}

void Runtime::FlushPendingAwake() {
    if (building_ > 0) return;
    auto pending = std::move(pendingAwake_);
    pendingAwake_.clear();
    for (Component* c : pending) Activate(c);
}

void Runtime::DestroyAll(Scene& scene) {
    std::vector<std::shared_ptr<GameObject>> roots;
    for (auto& o : scene.objects_) {
        if (!o->transform.parent()) roots.push_back(o);
    }
    for (auto& r : roots) DestroyNow(*r);
}

void Runtime::CopyInto(const GameObject& src, GameObject& dst, RefMap& map, std::vector<Component*>& made) {
    dst.tag = src.tag;
    if (dst.active_ != src.active_) ++GameObject::activeChanges_;
    dst.active_ = src.active_;
    dst.transform.SetLocalPosition(src.transform.localPosition());
    dst.transform.SetLocalRotation(src.transform.localRotation());
    dst.transform.SetLocalScale(src.transform.localScale());
    map.Add(&src, dst.shared_from_this());
    for (const auto& c : src.components_) {
        auto copy = c->Clone();
        map.Add(c.get(), copy);
        made.push_back(copy.get());
        dst.Attach(std::move(copy));
    }
    for (Transform* child : src.transform.children()) {
        GameObject& dc = dst.scene_->CreateObject(child->gameObject().name, &dst.transform);
        CopyInto(child->gameObject(), dc, map, made);
    }
}

GameObject& Runtime::Instantiate(const GameObject& original, Transform* parent) {
    Scene* s = active_ ? active_.get() : persistent_.get();
    ++building_;
    GameObject& copy = s->CreateObject(original.name + "(Clone)", parent);
    RefMap map;
    std::vector<Component*> made;
    CopyInto(original, copy, map, made);
    for (Component* c : made) c->RemapRefs(map);
    --building_;
    FlushPendingAwake();
    return copy;
}

GameObject& Runtime::Instantiate(const GameObject& original, const glm::vec3& position,
                                 const glm::quat& rotation) {
    // Placed before its components wake, as they may read where they are.
    ++building_;
    GameObject& copy = Instantiate(original, nullptr);
    copy.transform.SetLocalPosition(position);
    copy.transform.SetLocalRotation(rotation);
    --building_;
    FlushPendingAwake();
    return copy;
}

template <class F>
void Runtime::ForEachLive(F&& f) {
    // Components added during the pass join in the next frame; none are removed mid-frame.
    size_t n = components_.size();
    for (size_t i = 0; i < n && i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c->live_) f(*c);
    }
}

std::vector<Component*>::iterator Runtime::SlotOf(std::vector<Component*>& list, const Component* c) {
    return std::lower_bound(list.begin(), list.end(), c->order_,
                            [](const Component* a, uint64_t order) { return a->order_ < order; });
}

void Runtime::AwaitStart(Component* c) {
    if (c->started_ || c->awaitsStart_ || c->order_ == 0) return;
    c->awaitsStart_ = true;
    const std::pair<uint64_t, Component*> entry{c->order_, c};
    toStart_.insert(std::lower_bound(toStart_.begin(), toStart_.end(), entry), entry);
}

void Runtime::StopAwaitingStart(Component* c) {
    if (!c->awaitsStart_) return;
    c->awaitsStart_ = false;
    auto it = std::lower_bound(toStart_.begin(), toStart_.end(), std::pair<uint64_t, Component*>{c->order_, nullptr});
    if (it != toStart_.end() && it->second == c) toStart_.erase(it);
}

void Runtime::RunStarts() {
    // As one walk over the component list in order would: each live component not yet
    // started, including those that go live during the walk further down the list; those
    // that go live behind it, or were taken in during it, wait for the next frame.
    const uint64_t limit = nextOrder_;
    uint64_t last = 0;
    for (;;) {
        auto it = std::upper_bound(toStart_.begin(), toStart_.end(), last,
                                   [](uint64_t order, const auto& e) { return order < e.first; });
        if (it == toStart_.end() || it->first >= limit) return;
        Component* c = it->second;
        last = it->first;
        toStart_.erase(it);
        c->awaitsStart_ = false;
        c->started_ = true;
        c->Restep();
        c->Start();
    }
}

void Runtime::List(Component* c) {
    if (c->listed_) return;
    c->listed_ = true;
    const uint8_t steps = c->phases_ & ~c->idle_;
    for (int p = 0; p < 3; ++p) {
        if (!(steps & (1 << p))) continue;
        KeepWalkedList(p);
        phaseLists_[p].insert(SlotOf(phaseLists_[p], c), c);
    }
}

void Runtime::Unlist(Component* c) {
    if (!c->listed_) return;
    c->listed_ = false;
    const uint8_t steps = c->phases_ & ~c->idle_;
    for (int p = 0; p < 3; ++p) {
        if (!(steps & (1 << p))) continue;
        KeepWalkedList(p);
        auto it = SlotOf(phaseLists_[p], c);
        if (it != phaseLists_[p].end() && *it == c) phaseLists_[p].erase(it);
    }
}

void Runtime::SetIdleSteps(Component* c, uint8_t idle) {
    // Each list is in the order of creation, so one that comes back takes its old place.
    Unlist(c);
    c->idle_ = idle;
    List(c);
}

void Runtime::KeepWalkedList(int phase) {
    if (walking_[phase] != kWalkingList) return;
    // The pass goes on down the list's own buffer, which is kept aside as it stands; the
    // change, and any other in the pass, is made to a copy that becomes the list.
    phaseScratch_[phase].assign(phaseLists_[phase].begin(), phaseLists_[phase].end());
    std::swap(phaseLists_[phase], phaseScratch_[phase]);
    walking_[phase] = kWalkingCopy;
}

namespace {
constexpr size_t kFetchAhead = 2;
}  // namespace

template <class F>
void Runtime::ForEachInPhase(int phase, F&& f) {
    // The pass walks the list as it stood when the pass began. Most passes change nothing,
    // so it walks the list itself, with no copy: the first change to it in the pass leaves
    // the buffer walked as it is (see KeepWalkedList).
    walking_[phase] = kWalkingList;
    Component* const* at = phaseLists_[phase].data();
    const size_t n = phaseLists_[phase].size();
    for (size_t i = 0; i < n; ++i) {
        // The steps between two components' calls read enough to push the next ones' first
        // lines (flags and table) out of the nearest cache: they are fetched a few ahead.
        if (i + kFetchAhead < n) __builtin_prefetch(at[i + kFetchAhead]);
        Component* c = at[i];
        if (c->stepping_) f(*c);
    }
    walking_[phase] = kNotWalking;
}

void Runtime::PointerEvents() {
    ui_->Layout(screen);
    if (pickObject) {
        if (input.GetMouseButtonDown()) {
            GameObject* hit = pickObject(input.mousePosition);
            pressed_ = Ref<GameObject>(hit);
            if (hit) {
                auto comps = hit->components_;
                for (auto& c : comps) {
                    if (c->live_) c->OnPointerDown();
                }
            }
        }
        if (input.GetMouseButtonUp()) {
            if (GameObject* p = pressed_.get()) {
                GameObject* over = pickObject(input.mousePosition);
                auto comps = p->components_;
                for (auto& c : comps) {
                    if (c->live_) c->OnPointerUp();
                }
                if (over == p) {
                    for (auto& c : comps) {
                        if (c->live_) c->OnPointerUpAsButton();
                    }
                }
            }
            pressed_.reset();
        }
    }
    ui_->ProcessPointer(input);
}

void Runtime::Step(float realDeltaSeconds) {
    g_current = this;

    time.unscaledDeltaTime = realDeltaSeconds;
    time.deltaTime = std::min(realDeltaSeconds, time.maximumDeltaTime) * time.timeScale;
    time.time += time.deltaTime;
    time.unscaledTime += realDeltaSeconds;
    ++time.frameCount;

    if (pendingScene_ >= 0) LoadPendingScene();

    // Only a component that went live since the last pass can be waiting for its Start:
    // with none, the pass is skipped.
    if (startsPending_) {
        startsPending_ = false;
        RunStarts();
    }

    float frameDelta = time.deltaTime;
    while (time.fixedTime + time.fixedDeltaTime <= time.time + 1e-7) {
        time.fixedTime += time.fixedDeltaTime;
        time.inFixedStep = true;
        time.deltaTime = time.fixedDeltaTime;
        ForEachInPhase(0, [](Component& c) { c.FixedUpdate(); });
        physics_->Step(time.fixedDeltaTime);
        time.inFixedStep = false;
        time.deltaTime = frameDelta;
    }

    PointerEvents();
    ForEachInPhase(1, [](Component& c) { c.Update(); });
    routines.Tick(time.frameCount, time.time);
    tweens.Tick(time.deltaTime);
    ForEachInPhase(2, [](Component& c) { c.LateUpdate(); });
    if (render) render();
    input.EndFrame();
    FlushDestroys();
}

void Runtime::SetFocus(bool hasFocus) {
    ForEachLive([&](Component& c) { c.OnApplicationFocus(hasFocus); });
}

void Runtime::Quit() {
    ForEachLive([](Component& c) { c.OnApplicationQuit(); });
}

GameObject* Runtime::Find(const std::string& objectName) const {
    for (Scene* s : {active_.get(), persistent_.get()}) {
        if (!s) continue;
        for (auto& o : s->objects_) {
            if (o->name == objectName && o->activeInHierarchy() && !o->destroyPending_) return o.get();
        }
    }
    return nullptr;
}

GameObject* Runtime::FindWithTag(const std::string& tag) const {
    auto all = FindGameObjectsWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

std::vector<GameObject*> Runtime::FindGameObjectsWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    for (Scene* s : {active_.get(), persistent_.get()}) {
        if (!s) continue;
        for (auto& o : s->objects_) {
            if (o->tag == tag && o->activeInHierarchy()) out.push_back(o.get());
        }
    }
    return out;
}

size_t Runtime::liveObjectCount() const {
    size_t n = persistent_->objects_.size();
    if (active_) n += active_->objects_.size();
    return n;
}

}  // namespace engine
