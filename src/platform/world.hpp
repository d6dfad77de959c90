// The world: every scene object of the running scene, the frame and its fixed order of passes,
// time and trigger contacts. Its other parts have their own files: scheduled calls
// (call_scheduler.hpp), sequences (sequence_runner.hpp) and scene loading (scene_loader.hpp). The
// world owns one of each, delegates its calls about them, and runs their passes in its frame.
//
// Frame order:
//  1 scene switch if one is due           7 scheduled-call pass (game time)
//  2 clocks                               8 sequence pass (game, real, next-frame and load waits)
//  3 input sampled, interface events,     9 animation pass
//    keyboard and controller focus
//  4 first-frame hooks                   10 immediate-mode labels (the app draws once Frame returns)
//  5 physics steps with contacts         11 end-of-frame sequences
//  6 per-frame hooks                     12 deferred destroys, audio advanced
#pragma once

#include "platform/call_scheduler.hpp"
#include "platform/log.hpp"
#include "platform/object.hpp"
#include "platform/registry.hpp"
#include "platform/scene_loader.hpp"
#include "platform/sequence.hpp"
#include "platform/sequence_runner.hpp"
#include "platform/time_state.hpp"

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace rf {

class ContactWorld;
struct ContactEvent;
class Collider;
class Animator;
class Input;
class PrefStore;
struct Services;
class UiFocus;

// Overrides of scene-set values, from the command line: [OBJECT/]Class.field=VALUE.
struct FieldOverride {
    std::string object; // empty: every instance
    std::string className;
    std::string field;
    std::string value; // as written: JSON, or else taken as a string
    int applied = 0;   // the components it was set on so far
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World* Current();
    void MakeCurrent();

    // ---- objects ----
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    GameObject* Resolve(ObjectId id) const {
        if (id.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[id.index];
        return (s.gen == id.gen && s.obj) ? s.obj.get() : nullptr;
    }
    const std::vector<GameObject*>& roots() const { return roots_; }
    // First object active in the hierarchy with that name / tag, in scene order.
    GameObject* Find(std::string_view name) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
    // Any object by a name path from the roots, inactive ones included.
    GameObject* FindPath(std::string_view path) const;
    // Destroyed with its subtree at the end of the frame in which the delay (game time) ends.
    void Destroy(GameObject* o, float delay = 0);
    // A copy of a template as the last child of parent, with the template's local placement.
    GameObject* Instantiate(const TemplateRef& t, GameObject* parent);
    // Tests and tools build objects by hand; the game's code adds no components.
    template <class T> T* AddComponent(GameObject* o) {
        const ClassInfo* ci = Registry::Get().FindByType(typeid(T));
        return ci ? static_cast<T*>(AddComponent(o, *ci)) : nullptr;
    }
    Behaviour* AddComponent(GameObject* o, const ClassInfo& ci);

    // ---- the frame ----
    void Frame(double realDt);
    const TimeState& time() const { return time_; }
    TimeState& time() { return time_; }
    void SetTimeScale(float s);
    // Callbacks of the back ends, set by the app.
    std::function<void()> onInput; // step 3: feed devices before sampling
    std::function<void()> onAudio; // step 12
    // Interface clicks by object name (scripts, tests); dispatched in step 3.
    void QueueClick(std::string objectName);
    std::function<void(const std::string&)> onClick; // the UI layer performs the click
    // Keyboard and controller navigation of the panels (ui_focus.hpp); stepped in step 3, after the clicks.
    UiFocus& focus() { return *focus_; }
    const UiFocus& focus() const { return *focus_; }

    // ---- scenes ----
    void SetBuildList(std::vector<std::string> sceneNames, std::string dataDir) {
        scenes_.SetBuildList(std::move(sceneNames), std::move(dataDir));
    }
    const std::vector<std::string>& buildList() const { return scenes_.buildList(); }
    int BuildIndexOf(std::string_view name) const { return scenes_.BuildIndexOf(name); }
    std::string ScenePath(int index) const { return scenes_.ScenePath(index); }
    // Direct load: the switch comes at the start of the next frame; code after the call runs.
    void LoadScene(int buildIndex) { scenes_.Load(buildIndex); }
    void LoadScene(std::string_view name) { scenes_.Load(name); }
    std::shared_ptr<LoadOp> LoadSceneAsync(int buildIndex) { return scenes_.LoadAsync(buildIndex); }
    // Build a scene now (start-up, tests); false with a message naming the file on bad data.
    bool LoadSceneNow(int buildIndex, std::string& error) { return scenes_.LoadNow(buildIndex, error); }
    bool LoadSceneFromJson(const Json& j, const std::string& name, int index, const std::string& fileForErrors,
                           std::string& error) {
        return scenes_.LoadFromJson(j, name, index, fileForErrors, error);
    }
    const std::string& activeSceneName() const { return scenes_.activeSceneName(); }
    int activeSceneIndex() const { return scenes_.activeSceneIndex(); }
    // Frees every object, scheduled call and sequence of the scene.
    void ClearScene();
    // A data fault met during play (a scene that fails to build): the app stops with it.
    const std::string& fatalError() const { return scenes_.fatalError(); }
    std::vector<FieldOverride>& overrides() { return overrides_; }
    std::string dataDir() const { return scenes_.dataDir(); }
    void SetDataDir(std::string d) { scenes_.SetDataDir(std::move(d)); }
    // The player's folder for saves (per user, writable).
    const std::string& saveDir() const { return saveDir_; }
    void SetSaveDir(std::string d) { saveDir_ = std::move(d); }

    // ---- contacts ----
    ContactWorld& contacts() { return *contacts_; }
    // The collider behind a contact id (nullptr for a removed one).
    Collider* ColliderOf(uint32_t id) const { return id < colliders_.size() ? colliders_[id] : nullptr; }
    uint32_t LayerIndex(std::string_view name) const;
    uint32_t LayerMask(uint32_t layer) const { return layer < 32 ? layerMasks_[layer] : 0xffffffffu; }
    void SetLayers(std::vector<std::string> names, const std::vector<std::pair<std::string, std::string>>& ignore);

    // ---- scheduled calls ----
    void Schedule(Behaviour* target, std::string_view op, double delay, double period) {
        scheduler_.Schedule(target, op, delay, period);
    }
    void CancelScheduled(Behaviour* target, std::string_view op) { scheduler_.Cancel(target, op); }
    void CancelAllScheduled(Behaviour* target) { scheduler_.CancelAll(target); }
    bool IsScheduled(const Behaviour* target, std::string_view op) const { return scheduler_.IsScheduled(target, op); }

    // ---- sequences ----
    SeqHandle StartSequence(Behaviour* host, Sequence seq) { return sequences_.Start(host, std::move(seq)); }
    bool SequenceRunning(uint64_t id) const { return sequences_.Running(id); }
    void StopSequence(uint64_t id) { sequences_.Stop(id); }
    void StopSequencesOf(Behaviour* host) { sequences_.StopHostedBy(host); }
    size_t RunningSequenceCount() const { return sequences_.RunningCount(); }

    // ---- trace ----
    void Trace(std::string_view event, const TraceFields& fields = {});

    // internal, called by objects, components and the world's parts
    void RegisterCollider(Collider* c);
    void UnregisterCollider(Collider* c);
    void RegisterAnimator(Animator* a);
    void UnregisterAnimator(Animator* a);
    void NoteEnabled(Behaviour* b, bool on);
    void NoteColliderLive(Collider* c, bool on);
    SequenceRunner& sequenceRunner() { return sequences_; }
    // Runs creation and enable hooks over a subtree that just became active (scene build, copies).
    void ActivateHooks(GameObject* root);

private:
    friend class GameObject;
    friend class SceneBuilder;
    struct Slot {
        std::unique_ptr<GameObject> obj;
        uint32_t gen = 1;
    };

    void OnBehaviourAdded(Behaviour* b);
    void RunStartHooks();
    void RunPhysics();
    void RunUpdates();
    void RunAnimations();
    void RunDestroys();
    void DestroyNow(GameObject* o);
    void FreeObject(GameObject* o);
    void CompactLists();
    void CompactFixeds();
    void RemoveLiveCollider(Collider* c);

    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<GameObject*> roots_;
    std::vector<Behaviour*> all_;     // every behaviour, creation order
    std::vector<Behaviour*> updates_; // classes with a per-frame hook
    std::vector<Behaviour*> lates_;
    // Fixed-step behaviours whose enable hook was last sent, in creation order. Leavers are only
    // flagged and dropped by the next compaction; a join between changes the version.
    std::vector<Behaviour*> liveFixeds_;
    size_t staleFixeds_ = 0;
    uint32_t fixedsVersion_ = 0;
    uint32_t nextSeq_ = 0;
    std::vector<Collider*> liveColliders_;  // enabled colliders on active objects, any order
    std::vector<Collider*> otherColliders_; // scratch of a physics step: those not written in its first pass
    std::vector<Behaviour*> labels_;
    std::vector<Behaviour*> startQueue_;
    std::vector<Collider*> colliders_;
    std::vector<Animator*> animators_;
    bool listsDirty_ = false;
    bool building_ = false; // a scene or copy is being built: no hooks until it is complete

    TimeState time_;
    double physicsAcc_ = 0;

    CallScheduler scheduler_{time_};
    SequenceRunner sequences_{time_};

    std::vector<std::pair<ObjectId, double>> destroyQueue_;
    std::vector<std::string> clickQueue_;

    std::unique_ptr<ContactWorld> contacts_;
    std::vector<ContactEvent> events_; // a physics step's contact events, the buffer kept between frames
    std::unique_ptr<UiFocus> focus_;
    std::vector<std::string> layerNames_;
    uint32_t layerMasks_[32];

    SceneLoader scenes_{*this};
    std::string saveDir_ = ".";
    std::vector<FieldOverride> overrides_;
};

inline World& CurrentWorld() { return *World::Current(); }

// Shorthands for game code.
inline const TimeState& Time() { return World::Current()->time(); }
inline float DeltaTime() { return World::Current()->time().deltaTime; }

} // namespace rf
