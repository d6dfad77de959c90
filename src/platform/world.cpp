// The world and its frame: objects, time, contacts, and the passes of its parts in frame order.
#include "platform/world.hpp"

#include "platform/components.hpp"
#include "platform/contacts.hpp"
#include "platform/data_json.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"
#include "platform/ui_focus.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <unordered_set>

namespace rf {

namespace {
// The constructor sets this when it is null, and MakeCurrent replaces it. The destructor borrows
// it during teardown, then leaves null if the dying world was current, or else puts the other
// world back.
World* g_current = nullptr;
// The most real time, in seconds, that one frame may advance the clocks, however long the stall
// before it. RunPhysics derives its cap on fixed steps from it too.
constexpr double kMaxFrame = 1.0 / 3.0;
} // namespace

World* World::Current() { return g_current; }
void World::MakeCurrent() { g_current = this; }

World::World() : contacts_(std::make_unique<ContactWorld>()), focus_(std::make_unique<UiFocus>()) {
    Registry::Get().Finish();
    // All bits set means every layer meets every other until SetLayers clears some pairs.
    for (auto& m : layerMasks_) m = 0xffffffffu;
    layerNames_ = {"Default"};
    // The default for clicks queued by name. Frame calls whatever onClick holds, so a host may put
    // its own handler here.
    onClick = [this](const std::string& name) { ClickObjectNamed(*this, name); };
    if (!g_current) g_current = this;
}

World::~World() {
    World* prev = g_current;
    g_current = this; // weak references resolve against this world while it tears down
    ClearScene();
    g_current = (prev == this) ? nullptr : prev;
}

// ---------------------------------------------------------------------------------------------
// objects

GameObject* World::CreateObject(std::string name, GameObject* parent) {
    // Freed slots are used again before the table grows. The id pairs the index with the slot's
    // generation, which FreeObject moves on, so a new object in an old slot gets a different id.
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = uint32_t(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.obj = std::make_unique<GameObject>(*this, ObjectId{index, s.gen}, std::move(name));
    GameObject* o = s.obj.get();
    o->parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(o);
    if (parent) parent->NoteChildren();
    // The object starts inactive so that PropagateActive has a change to act on. While building_
    // is set it stays that way, and ActivateHooks can later do the same for a whole subtree at
    // once.
    o->activeInHierarchy_ = false;
    if (!building_) o->PropagateActive(parent ? parent->activeInHierarchy_ : true);
    return o;
}

Behaviour* World::AddComponent(GameObject* o, const ClassInfo& ci) {
    auto b = ci.make();
    b->owner_ = o;
    b->class_ = &ci;
    b->classIndex_ = ci.index;
    b->hooks_ = ci.hooks;
    Behaviour* raw = b.get();
    o->components_.push_back(std::move(b));
    // The union of the hooks of the object's components. RunPhysics tests it to drop a contact
    // event without walking the components.
    o->componentHooks_ |= raw->hooks_;
    OnBehaviourAdded(raw);
    // On an active object the create and enable hooks run before this returns; on an inactive one,
    // or while building, neither runs here.
    if (o->activeInHierarchy_ && !building_) {
        raw->created_ = true;
        raw->OnCreate();
        // Asked again because OnCreate may have disabled the behaviour, hidden its object, or
        // already led to its enable hook. Without the check the hook could run wrongly or twice.
        if (raw->enabled_ && o->activeInHierarchy_ && !raw->liveEnabled_) {
            raw->liveEnabled_ = true;
            NoteEnabled(raw, true);
            raw->OnEnable();
        }
    }
    return raw;
}

void World::OnBehaviourAdded(Behaviour* b) {
    all_.push_back(b);
    // Numbers rise in the order behaviours are added. NoteEnabled keeps liveFixeds_ sorted by
    // them, and RunPhysics uses them to find its place again after the list has changed.
    b->seq_ = nextSeq_++;
    if (b->hooks_ & HookUpdate) updates_.push_back(b);
    if (b->hooks_ & HookLate) lates_.push_back(b);
    if (b->hooks_ & HookLabel) labels_.push_back(b);
}

void World::NoteEnabled(Behaviour* b, bool on) {
    // Queued at most once, and only until it has started. Disabling does not take it out of the
    // queue; RunStartHooks passes over it instead.
    if (on && !b->step_.started && !b->inStartQueue_) {
        b->inStartQueue_ = true;
        startQueue_.push_back(b);
    }
    if (!(b->hooks_ & HookFixed) || b->step_.liveFixed == on) return;
    b->step_.liveFixed = on;
    if (!on) {
        // A leaver keeps its entry and is only counted, so the list does not shift under the loop
        // in RunPhysics. CompactFixeds drops the entry before the next step.
        ++staleFixeds_;
    } else if (b->listedFixed_) {
        --staleFixeds_; // back before its stale entry was dropped
    } else {
        b->listedFixed_ = true;
        // Inserted by sequence number, not at the end, so a behaviour enabled late still runs in
        // the order it was added: with 3, 7 and 9 listed, 5 goes between 3 and 7.
        auto at = std::upper_bound(liveFixeds_.begin(), liveFixeds_.end(), b->seq_,
                                   [](uint32_t s, const Behaviour* x) { return s < x->seq_; });
        liveFixeds_.insert(at, b);
        // The insert may have moved the array, so the loop in RunPhysics must fetch its pointer
        // and count again.
        ++fixedsVersion_;
    }
}

void World::CompactFixeds() {
    if (staleFixeds_ == 0) return;
    // Live entries slide down over stale ones in their old order, which keeps the list sorted.
    // Clearing listedFixed_ on the dropped ones lets NoteEnabled insert them afresh.
    size_t w = 0;
    for (Behaviour* b : liveFixeds_) {
        if (b->step_.liveFixed) liveFixeds_[w++] = b;
        else b->listedFixed_ = false;
    }
    liveFixeds_.resize(w);
    staleFixeds_ = 0;
    ++fixedsVersion_;
}

void World::NoteColliderLive(Collider* c, bool on) {
    if (on) {
        // A position of ~0u means the collider is not listed; with any other value it already is,
        // and a second entry would break the removal by position.
        if (c->livePos_ != ~0u) return;
        c->livePos_ = uint32_t(liveColliders_.size());
        liveColliders_.push_back(c);
    } else {
        RemoveLiveCollider(c);
    }
}

void World::RemoveLiveCollider(Collider* c) {
    const uint32_t i = c->livePos_;
    // Covers a collider that is not listed, since ~0u is past the end, and one whose position now
    // belongs to another.
    if (i >= liveColliders_.size() || liveColliders_[i] != c) return;
    Collider* last = liveColliders_.back();
    liveColliders_[i] = last;
    // The last entry takes the freed place, so removal needs no search but does not keep the
    // order. When c is itself the last, this writes its old place back, which is why c's own reset
    // to ~0u must come after.
    last->livePos_ = i;
    liveColliders_.pop_back();
    c->livePos_ = ~0u;
}

void World::ActivateHooks(GameObject* root) {
    bool parentActive = root->parent_ ? root->parent_->activeInHierarchy_ : true;
    // Cleared first so that the propagation starts from inactive, whatever the flag held before.
    root->activeInHierarchy_ = false;
    root->PropagateActive(parentActive);
}

namespace {
// Depth first, an object before its children. An inactive object is skipped with everything under
// it, so Find and FindWithTag do not return hidden objects.
template <class F> GameObject* FindFirst(const std::vector<GameObject*>& list, F&& pred) {
    for (GameObject* o : list) {
        if (!o->activeInHierarchy()) continue;
        if (pred(o)) return o;
        if (GameObject* r = FindFirst(o->children(), pred)) return r;
    }
    return nullptr;
}
template <class F> void CollectAll(const std::vector<GameObject*>& list, F&& pred, std::vector<GameObject*>& out) {
    for (GameObject* o : list) {
        if (!o->activeInHierarchy()) continue;
        if (pred(o)) out.push_back(o);
        CollectAll(o->children(), pred, out);
    }
}
} // namespace

GameObject* World::Find(std::string_view name) const {
    return FindFirst(roots_, [&](GameObject* o) { return o->name() == name; });
}
GameObject* World::FindWithTag(std::string_view tag) const {
    const TagId t = InternTag(tag);
    return FindFirst(roots_, [&](GameObject* o) { return o->CompareTag(t); });
}
std::vector<GameObject*> World::FindAllWithTag(std::string_view tag) const {
    const TagId t = InternTag(tag);
    std::vector<GameObject*> out;
    CollectAll(
        roots_, [&](GameObject* o) { return o->CompareTag(t); }, out);
    return out;
}
GameObject* World::FindPath(std::string_view path) const {
    if (!path.empty() && path[0] == '/') path.remove_prefix(1);
    size_t slash = path.find('/');
    // For "/Menu/Panel/Close" this is "Menu", and "Panel/Close" is looked up under that root.
    // Without a slash it is the whole path. Roots may share a name, so a failed lookup goes on to
    // the next one, and inactive roots are not skipped here.
    std::string_view first = path.substr(0, slash);
    for (GameObject* r : roots_)
        if (r->name() == first) {
            if (slash == std::string_view::npos) return r;
            if (GameObject* o = r->FindPath(path.substr(slash + 1))) return o;
        }
    return nullptr;
}

void World::Destroy(GameObject* o, float delay) {
    if (!o || o->destroyed_) return;
    // Nothing is removed yet: RunDestroys does it at the end of a frame once game time reaches the
    // due time, so a delay stands still while time is paused. The id is kept, not the pointer,
    // because the object may be gone by then.
    destroyQueue_.emplace_back(o->id(), time_.gameTime + double(std::max(0.f, delay)));
}

GameObject* World::Instantiate(const TemplateRef& t, GameObject* parent) {
    // Callers must expect null, both for a reference without a template and for a build that
    // fails; the latter is logged.
    if (!t.desc) return nullptr;
    SceneBuilder b(*this, "template '" + t.name + "'");
    std::string err;
    GameObject* copy = b.BuildTemplate(*t.desc, parent, err);
    if (!copy) {
        LogOnce(err);
        return nullptr;
    }
    return copy;
}

void World::FreeObject(GameObject* o) {
    // children first; the object is already out of its parent's list
    for (GameObject* c : o->children_) FreeObject(c);
    o->children_.clear();
    // Copied out because the reset below deletes the object that holds it.
    const ObjectId id = o->id_;
    Slot& s = slots_[id.index];
    s.obj.reset();
    // A generation that would wrap round to 0 becomes 1, so a freed slot does not get generation
    // 0.
    s.gen = s.gen + 1 == 0 ? 1 : s.gen + 1;
    freeSlots_.push_back(id.index);
}

void World::DestroyNow(GameObject* o) {
    // Everything that could call into the subtree goes first: calls, sequences, list entries.
    std::vector<GameObject*> stack{o};
    // All the behaviours in the subtree, gathered before anything is freed, so each list below can
    // be purged in one pass.
    std::unordered_set<Behaviour*> dead;
    while (!stack.empty()) {
        GameObject* cur = stack.back();
        stack.pop_back();
        cur->destroyed_ = true;
        cur->activeInHierarchy_ = false;
        for (auto& c : cur->components_) dead.insert(c.get());
        for (GameObject* ch : cur->children_) stack.push_back(ch);
    }
    scheduler_.DropTargets(dead);
    sequences_.StopInvolving(dead);
    auto drop = [&](auto& list) {
        list.erase(std::remove_if(list.begin(), list.end(), [&](auto* b) { return dead.count(b) > 0; }), list.end());
    };
    drop(all_);
    drop(updates_);
    drop(lates_);
    for (Behaviour* b : liveFixeds_)
        if (dead.count(b)) b->step_.liveFixed = b->listedFixed_ = false;
    drop(liveFixeds_);
    // Counted again because the entries just dropped may have included stale ones.
    staleFixeds_ =
        size_t(std::count_if(liveFixeds_.begin(), liveFixeds_.end(), [](auto* b) { return !b->step_.liveFixed; }));
    ++fixedsVersion_;
    drop(labels_);
    drop(startQueue_);
    // Unlinked from the parent or the roots before freeing, since FreeObject does not touch the
    // list that held the object.
    auto& list = o->parent_ ? o->parent_->children_ : roots_;
    list.erase(std::remove(list.begin(), list.end(), o), list.end());
    if (o->parent_) o->parent_->NoteChildren();
    o->parent_ = nullptr;
    FreeObject(o);
}

void World::RunDestroys() {
    if (destroyQueue_.empty()) return;
    std::vector<std::pair<ObjectId, double>> keep;
    std::vector<ObjectId> now;
    for (auto& [id, due] : destroyQueue_) {
        // The slack lets an object go this frame when rounding leaves game time a hair short of
        // its due time.
        if (time_.gameTime + kTimeSlack >= due) now.push_back(id);
        else keep.emplace_back(id, due);
    }
    // The queue is put back before anything is destroyed, so a Destroy made meanwhile is added to
    // it and waits for the next run.
    destroyQueue_ = std::move(keep);
    for (ObjectId id : now)
        if (GameObject* o = Resolve(id)) DestroyNow(o);
}

void World::ClearScene() {
    sequences_.Clear();
    scheduler_.Clear();
    destroyQueue_.clear();
    clickQueue_.clear();
    focus_->Clear();
    all_.clear();
    updates_.clear();
    lates_.clear();
    liveFixeds_.clear();
    staleFixeds_ = 0;
    // Tells a fixed step loop that is still running, when a hook cleared the scene, that its
    // pointer and count are out of date.
    ++fixedsVersion_;
    labels_.clear();
    startQueue_.clear();
    animators_.clear();
    // Walked as a copy, with roots_ emptied first, so nothing can be found from the roots while
    // the objects are being freed.
    std::vector<GameObject*> roots = roots_;
    roots_.clear();
    for (GameObject* r : roots) {
        r->parent_ = nullptr;
        FreeObject(r);
    }
    colliders_.clear();
    liveColliders_.clear();
    // Time left over from this scene must not run as fixed steps in the next.
    physicsAcc_ = 0;
}

// ---------------------------------------------------------------------------------------------
// the frame

void World::SetTimeScale(float s) {
    // Negative scales count as 0, so game time does not run backwards. The trace is written only
    // when the value really changes.
    s = std::max(0.f, s);
    if (s == time_.timeScale) return;
    time_.timeScale = s;
    Trace("time_scale", {{"value", s}});
}

void World::QueueClick(std::string objectName) { clickQueue_.push_back(std::move(objectName)); }

void World::Frame(double realDt) {
    MakeCurrent();
    ++time_.frame;
    // 1
    scenes_.SwitchIfDue();
    // 2
    realDt = std::clamp(realDt, 0.0, kMaxFrame);
    // Taken once per frame, so a SetTimeScale made later in the frame waits for the next one. With
    // a frame of 0.1 s and a scale of 0.5, deltaTime is 0.05 while unscaledDeltaTime and realTime
    // advance by 0.1.
    time_.frameScale = time_.timeScale;
    time_.unscaledDeltaTime = float(realDt);
    time_.deltaTime = float(realDt * time_.frameScale);
    time_.gameTime += realDt * time_.frameScale;
    time_.realTime += realDt;
    // 3
    if (onInput) onInput();
    if (!clickQueue_.empty()) {
        // Moved out first, so a click queued by a handler is kept for the next frame and does not
        // disturb this loop.
        auto clicks = std::move(clickQueue_);
        clickQueue_.clear();
        for (auto& c : clicks)
            if (onClick) onClick(c);
    }
    focus_->Step(*this, GlobalInput());
    // 4
    RunStartHooks();
    // 5
    RunPhysics();
    // 6
    RunUpdates();
    // 7
    scheduler_.Run();
    // 8
    sequences_.Run(false);
    // 9
    RunAnimations();
    // 10: labels are drawn fresh every frame
    GuiLabels().clear();
    // By index, with the size read each time, because a label hook may add a behaviour and move
    // the array. The newcomer has not started, so it is passed over until a later frame.
    for (size_t i = 0; i < labels_.size(); ++i) {
        Behaviour* b = labels_[i];
        if (b->enabled_ && b->owner_->activeInHierarchy_ && b->step_.started) b->OnLabelGui();
    }
    // 11
    sequences_.Run(true);
    // 12
    RunDestroys();
    CompactLists();
    if (onAudio) onAudio();
}

void World::RunStartHooks() {
    if (startQueue_.empty()) return;
    // Taken whole: a behaviour enabled by one of these start hooks joins a new queue and starts
    // next frame.
    std::vector<Behaviour*> queue = std::move(startQueue_);
    startQueue_.clear();
    for (size_t i = 0; i < queue.size(); ++i) {
        Behaviour* b = queue[i];
        // Cleared before the checks below, or a behaviour skipped as inactive could not be queued
        // again at its next enable.
        b->inStartQueue_ = false;
        if (b->step_.started) continue;
        if (!b->enabled_ || !b->owner_->activeInHierarchy_) continue; // queued again at its next enable
        // Set before the hook, so that being switched off and on inside OnStart does not queue it
        // a second time.
        b->step_.started = true;
        b->OnStart();
    }
}

void World::RunUpdates() {
    for (size_t i = 0; i < updates_.size(); ++i) {
        Behaviour* b = updates_[i];
        if (b->enabled_ && b->step_.started && b->owner_->activeInHierarchy_) b->OnUpdate();
    }
    // A second pass, after every update hook has run, so late hooks see the results of all of
    // them.
    for (size_t i = 0; i < lates_.size(); ++i) {
        Behaviour* b = lates_[i];
        if (b->enabled_ && b->step_.started && b->owner_->activeInHierarchy_) b->OnLateUpdate();
    }
}

void World::RunAnimations() {
    const float dt = time_.deltaTime;
    for (size_t i = 0; i < animators_.size(); ++i) {
        Animator* a = animators_[i];
        // A null is an animator that unregistered since the last CompactLists.
        if (a && a->isActiveAndEnabled()) a->Tick(dt);
    }
}

void World::CompactLists() {
    sequences_.Compact();
    scheduler_.Compact();
    if (!listsDirty_) return;
    animators_.erase(std::remove(animators_.begin(), animators_.end(), nullptr), animators_.end());
    listsDirty_ = false;
}

// ---------------------------------------------------------------------------------------------
// contacts

uint32_t World::LayerIndex(std::string_view name) const {
    for (size_t i = 0; i < layerNames_.size(); ++i)
        if (layerNames_[i] == name) return uint32_t(i);
    // An unknown name gives 0, the same as the first layer, so callers cannot tell the two apart.
    return 0;
}

void World::SetLayers(std::vector<std::string> names, const std::vector<std::pair<std::string, std::string>>& ignore) {
    layerNames_ = std::move(names);
    if (layerNames_.empty()) layerNames_ = {"Default"};
    for (auto& m : layerMasks_) m = 0xffffffffu;
    for (auto& [a, b] : ignore) {
        uint32_t ia = LayerIndex(a), ib = LayerIndex(b);
        // Each mask holds one bit per other layer, and both sides are cleared to keep the pair
        // symmetric: ignoring layers 2 and 5 takes bit 5 from mask 2 and bit 2 from mask 5.
        layerMasks_[ia] &= ~(1u << ib);
        layerMasks_[ib] &= ~(1u << ia);
    }
}

void World::RegisterCollider(Collider* c) {
    // Indexed by collider id, which is what contact events carry; ids without a collider read as
    // null.
    if (c->cid_ >= colliders_.size()) colliders_.resize(c->cid_ + 1, nullptr);
    colliders_[c->cid_] = c;
}
void World::UnregisterCollider(Collider* c) {
    if (c->cid_ < colliders_.size() && colliders_[c->cid_] == c) colliders_[c->cid_] = nullptr;
    RemoveLiveCollider(c);
}
void World::RegisterAnimator(Animator* a) { animators_.push_back(a); }
void World::UnregisterAnimator(Animator* a) {
    for (auto& p : animators_)
        if (p == a) p = nullptr;
    listsDirty_ = true;
}

// The first pass of a step's collider writes, in a function of its own so that what it writes
// through stays in registers: the others are handed back in `others`, their count returned.
namespace {
// The caller must give `others` room for n entries, since every collider may turn out not to be a
// moved sphere.
[[gnu::noinline]] size_t WriteMovedSpheres(Collider* const* live, size_t n, const ContactWorld::SphereWriter& spheres,
                                           Collider** others) {
    const ContactWorld::SphereWriter w = spheres; // a copy of its own: the stores into `others` may alias the original
    size_t count = 0;
    for (size_t i = 0; i < n; ++i)
        if (!live[i]->WriteMovedSphere(w)) others[count++] = live[i];
    return count;
}
} // namespace

// RunPhysics finds the hook bit by shifting HookContactEnter by the event's kind, so reordering
// either enum must stop the build here.
static_assert(uint32_t(HookContactEnter) << ContactEvent::Stay == HookContactStay &&
              uint32_t(HookContactEnter) << ContactEvent::Exit == HookContactExit);

void World::RunPhysics() {
    if (time_.frameScale <= 0) return;
    physicsAcc_ += double(time_.deltaTime);
    const double step = time_.fixedDeltaTime;
    // With a step of 0.02 and 0.05 s gathered, 2 steps run and 0.01 stays for the next frame. The
    // slack counts a sum a hair below a whole step as that step, which is why the remainder is
    // held at 0 or above.
    int steps = int(std::floor((physicsAcc_ + kTimeSlack) / step));
    // For a step of 0.02 this is 17. Steps over the cap are not lost: their time stays in
    // physicsAcc_.
    const int maxSteps = int(std::ceil(kMaxFrame / step));
    steps = std::min(steps, maxSteps);
    physicsAcc_ = std::max(0.0, physicsAcc_ - steps * step);
    // the events buffer is kept from frame to frame (taken while in use, should a hook ever run a frame)
    std::vector<ContactEvent> events = std::move(events_);
    for (int s = 0; s < steps; ++s) {
        CompactFixeds();
        // The list moves only when its version does (a join, the scene cleared); a leaver is only
        // flagged. A live one is enabled on an active object (its enable hook was the last sent),
        // so what is left to ask is whether it has started.
        Behaviour* const* fixeds = liveFixeds_.data();
        size_t count = liveFixeds_.size();
        uint32_t version = fixedsVersion_;
        for (size_t i = 0; i < count; ++i) {
            Behaviour* b = fixeds[i];
            if (!b->FixedReady()) continue;
            assert(b->enabled_ && b->owner_->activeInHierarchy_);
            // Read before the call, because the behaviour may be gone after it if the hook clears
            // the scene.
            const uint32_t seq = b->seq_;
            b->OnFixedStep();
            if (fixedsVersion_ != version) {
                // Someone joined (or the scene was cleared): carry on after this one's place.
                version = fixedsVersion_;
                fixeds = liveFixeds_.data();
                count = liveFixeds_.size();
                // With 3, 7 and 9 listed and 7 running, a joining 5 makes the list 3, 5, 7, 9. The
                // search gives index 3, less 1 is 2, and the loop's increment lands on 9, so 7
                // does not run twice. For an emptied list the value wraps and the increment brings
                // it back to 0, which ends the loop.
                i = size_t(std::upper_bound(fixeds, fixeds + count, seq,
                                            [](uint32_t q, const Behaviour* x) { return q < x->seq_; }) -
                           fixeds) -
                    1;
            }
        }
        ContactWorld& contacts = *contacts_;
        const ContactWorld::SphereWriter spheres = contacts.Spheres(); // no collider joins in the pass
        // Moving projectiles first, in a pass that calls nothing (so every array it writes stays in
        // a register), the rest after it; each collider writes only its own volume.
        otherColliders_.resize(liveColliders_.size());
        Collider** others = otherColliders_.data();
        for ([[maybe_unused]] Collider* c : liveColliders_)
            assert(c->liveEnabled_); // a disable hook takes it off the list
        const size_t otherCount = WriteMovedSpheres(liveColliders_.data(), liveColliders_.size(), spheres, others);
        for (size_t i = 0; i < otherCount; ++i) others[i]->WriteShape(contacts, spheres);
        events.clear();
        contacts_->Step(events);
        for (const ContactEvent& e : events) {
            // A collider that unregistered after the contacts were worked out reads as null, and
            // its events are dropped.
            Collider* a = e.a < colliders_.size() ? colliders_[e.a] : nullptr;
            Collider* b = e.b < colliders_.size() ? colliders_[e.b] : nullptr;
            if (!a || !b) continue;
            GameObject* oa = a->owner_;
            GameObject* ob = b->owner_;
            // only the behaviours whose class has this kind's hook hear it (the others' would be
            // empty): an event neither side listens to is dropped first (most stays)
            const uint32_t hook = uint32_t(HookContactEnter) << e.kind;
            if (!((oa->componentHooks_ | ob->componentHooks_) & hook)) continue;
            // A handler earlier in this step may have hidden one side or switched its collider
            // off: then the event is dropped. Exits too: switching off ends an overlap silently.
            if (!a->liveEnabled_ || !b->liveEnabled_) continue;
            if (!oa->activeInHierarchy_ || !ob->activeInHierarchy_) continue;
            // Ids are taken before any handler runs, so `deliver` can ask whether both objects
            // still exist without touching them.
            const ObjectId ida = oa->id(), idb = ob->id();
            auto deliver = [&](GameObject* self, ObjectId selfId, GameObject* other, ObjectId otherId) {
                if (!(self->componentHooks_ & hook)) return; // nothing on it hears this kind
                // By index, since a handler may add a component to this object and move the array.
                for (size_t k = 0; k < self->components_.size(); ++k) {
                    if (!Resolve(selfId) || !Resolve(otherId)) return;
                    Behaviour* beh = self->components_[k].get();
                    if (!(beh->hooks_ & hook)) continue;
                    if (!self->activeInHierarchy_) return;
                    switch (e.kind) {
                    case ContactEvent::Enter: beh->OnContactEnter(other); break;
                    case ContactEvent::Stay: beh->OnContactStay(other); break;
                    case ContactEvent::Exit: beh->OnContactExit(other); break;
                    }
                }
            };
            deliver(oa, ida, ob, idb);
            // The first side's handlers may have switched either collider off; then the second
            // side does not hear the event.
            if (!a->liveEnabled_ || !b->liveEnabled_) continue;
            deliver(ob, idb, oa, ida);
        }
    }
    // Handed back so that the next frame reuses its capacity.
    events_ = std::move(events);
}

void World::Trace(std::string_view event, const TraceFields& fields) {
    GlobalTracer().Emit(time_.gameTime, time_.frame, event, fields);
}

} // namespace rf
