#pragma once
#include <functional>
#include <glm/vec2.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"

namespace engine {

class UiSystem;
class PhysicsWorld;
class AudioSink;

struct Screen {
    int width = 1080;
    int height = 1920;
};

// The frame loop and everything it drives. One runtime is current at a time; the game's
// components reach it through Runtime::Current().
//
// Frame order: pending scene load, Start of new components, fixed steps (FixedUpdate,
// then bodies and triggers), pointer events on scene objects and UI, Update, routines and
// delayed calls, tweens, LateUpdate, the render hook, deferred destroys.
class Runtime {
public:
    using SceneBuilder = std::function<void(Scene&)>;

    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Current();
    static bool HasCurrent();

    Time time;
    Input input;
    Screen screen;
    RoutineScheduler routines;
    TweenManager tweens;
    UiSystem& ui() { return *ui_; }
    PhysicsWorld& physics() { return *physics_; }

    // The scene object under a screen point, for pointer events; by default a ray cast
    // from the main camera against colliders.
    std::function<GameObject*(glm::vec2)> pickObject;
    // Drawing; not set when headless.
    std::function<void()> render;
    AudioSink* audio = nullptr;

    void RegisterScene(int buildIndex, std::string name, SceneBuilder builder);
    // Replaces the current scene at the start of the next frame.
    void LoadScene(int buildIndex);
    Scene* activeScene() const { return active_.get(); }
    bool sceneLoadPending() const { return pendingScene_ >= 0; }
    void DontDestroyOnLoad(GameObject& go);

    GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
    GameObject& Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation);
    // Removed at the end of the frame, children included.
    void Destroy(GameObject& go);

    void Step(float realDeltaSeconds);
    void SetFocus(bool hasFocus);
    void Quit();

    GameObject* Find(const std::string& objectName) const;
    GameObject* FindWithTag(const std::string& tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) const;
    template <class T>
    T* FindObjectOfType() const;
    template <class T>
    std::vector<T*> FindObjectsOfType() const;

    size_t liveObjectCount() const;
    const std::vector<Component*>& liveComponents() const { return components_; }

private:
    friend class GameObject;
    friend class Component;
    void Register(Component* c);
    void Activate(Component* c);
    void Deactivate(Component* c);
    void DestroyNow(GameObject& go);
    void LoadPendingScene();
    void FlushPendingAwake();
    void DestroyAll(Scene& scene);
    void PointerEvents();
    void FlushDestroys();
    template <class F>
    void ForEachLive(F&& f);
    void CopyInto(const GameObject& src, GameObject& dst, RefMap& map, std::vector<Component*>& made);

    std::unique_ptr<UiSystem> ui_;
    std::unique_ptr<PhysicsWorld> physics_;
    struct SceneEntry {
        std::string name;
        SceneBuilder builder;
    };
    std::map<int, SceneEntry> sceneBuilders_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    int pendingScene_ = -1;
    int building_ = 0;
    std::vector<Component*> pendingAwake_;
    // Every component taken in and not destroyed, in the order taken in (by order_).
    std::vector<Component*> components_;
    bool componentsDirty_ = false;
    // The live components with code for a per-frame step, in registration order: most of a
    // scene does nothing per frame, and walking it all three times a frame adds up. A
    // component joins when it goes live and leaves when it goes off (its object goes
    // inactive, SetEnabled(false), a destroy), so that cars coming and going never make the
    // lists again from the whole scene.
    std::vector<Component*> phaseLists_[3];
    uint64_t nextOrder_ = 1;
    // Where a component stands in a phase list, which is kept in the order of creation.
    static std::vector<Component*>::iterator SlotOf(std::vector<Component*>& list, const Component* c);
    void List(Component* c);
    void Unlist(Component* c);
    // Takes a listed component off the lists of its steps in `idle`, and back onto the others.
    void SetIdleSteps(Component* c, uint8_t idle);
    bool startsPending_ = true;  // some component went live since the last Start pass
    // The live components not yet started, with their order_ and in that order: the Start
    // pass visits these instead of every component, in the same order. One that goes off
    // before its Start leaves, and comes back when it goes live again.
    std::vector<std::pair<uint64_t, Component*>> toStart_;
    void AwaitStart(Component* c);
    void StopAwaitingStart(Component* c);
    void RunStarts();
    // Whether a pass of each phase is under way, and whether a step in it changed the list:
    // the buffer walked is then the one in phaseScratch_, and the list a copy.
    enum Walking : uint8_t { kNotWalking, kWalkingList, kWalkingCopy };
    Walking walking_[3] = {};
    std::vector<Component*> phaseScratch_[3];
    // Called before a change to a phase's list: a pass walking it goes on down the buffer as
    // it was.
    void KeepWalkedList(int phase);
    template <class F>
    void ForEachInPhase(int phase, F&& f);
    std::vector<Ref<GameObject>> destroyQueue_;
    Ref<GameObject> pressed_;
};

template <class T>
T* Runtime::FindObjectOfType() const {
    for (Component* c : components_) {
        if (c->live_) {
            if (auto* t = dynamic_cast<T*>(c)) return t;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> Runtime::FindObjectsOfType() const {
    std::vector<T*> out;
    for (Component* c : components_) {
        if (c->live_) {
            if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        }
    }
    return out;
}

}  // namespace engine
