// The world and its frame: objects, time, scheduled calls, sequences, contacts, scene switches.
#include "platform/world.hpp"

#include "platform/components.hpp"
#include "platform/contacts.hpp"
#include "platform/data_json.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <queue>
#include <unordered_set>

namespace rf {

namespace {
World* g_current = nullptr;
// Due times are sums of frame times; a little slack keeps "1 s after 3 s" from slipping a frame.
constexpr double kTimeEps = 1e-7;
constexpr double kMaxFrame = 1.0 / 3.0;
} // namespace

World* World::Current() { return g_current; }
void World::MakeCurrent() { g_current = this; }

World::World() : contacts_(std::make_unique<ContactWorld>()) {
    LinkPlatformClasses();
    Registry::Get().Finish();
    for (auto& m : layerMasks_) m = 0xffffffffu;
    layerNames_ = {"Default"};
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
    o->activeInHierarchy_ = false;
    if (!building_) o->PropagateActive(parent ? parent->activeInHierarchy_ : true);
    return o;
}

Behaviour* World::AddComponentByName(GameObject* o, std::string_view className) {
    const ClassInfo* ci = Registry::Get().Find(className);
    if (!ci) {
        Log("no behaviour class named '" + std::string(className) + "'");
        return nullptr;
    }
    return AddComponent(o, *ci);
}

Behaviour* World::AddComponent(GameObject* o, const ClassInfo& ci) {
    auto b = ci.make();
    b->owner_ = o;
    b->class_ = &ci;
    b->hooks_ = ci.hooks;
    Behaviour* raw = b.get();
    o->components_.push_back(std::move(b));
    OnBehaviourAdded(raw);
    if (o->activeInHierarchy_ && !building_) {
        raw->created_ = true;
        raw->OnCreate();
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
    if (b->hooks_ & HookUpdate) updates_.push_back(b);
    if (b->hooks_ & HookLate) lates_.push_back(b);
    if (b->hooks_ & HookFixed) fixeds_.push_back(b);
    if (b->hooks_ & HookLabel) labels_.push_back(b);
}

void World::NoteEnabled(Behaviour* b, bool on) {
    if (on && !b->started_ && !b->inStartQueue_) {
        b->inStartQueue_ = true;
        startQueue_.push_back(b);
    }
}

void World::OnObjectActivated(GameObject*) {}

void World::ActivateHooks(GameObject* root) {
    bool parentActive = root->parent_ ? root->parent_->activeInHierarchy_ : true;
    root->activeInHierarchy_ = false;
    root->PropagateActive(parentActive);
}

namespace {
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
    destroyQueue_.emplace_back(o->id(), time_.gameTime + double(std::max(0.f, delay)));
}

GameObject* World::Instantiate(const TemplateRef& t, GameObject* parent) {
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
    const ObjectId id = o->id_;
    Slot& s = slots_[id.index];
    s.obj.reset();
    s.gen = s.gen + 1 == 0 ? 1 : s.gen + 1;
    freeSlots_.push_back(id.index);
}

void World::DestroyNow(GameObject* o) {
    // Everything that could call into the subtree goes first: calls, sequences, list entries.
    std::vector<GameObject*> stack{o};
    std::unordered_set<Behaviour*> dead;
    while (!stack.empty()) {
        GameObject* cur = stack.back();
        stack.pop_back();
        cur->destroyed_ = true;
        cur->activeInHierarchy_ = false;
        for (auto& c : cur->components_) dead.insert(c.get());
        for (GameObject* ch : cur->children_) stack.push_back(ch);
    }
    for (auto& c : calls_)
        if (c.alive && dead.count(c.target)) c.alive = false;
    for (auto& r : seqs_)
        if (r.h && (dead.count(r.host) || dead.count(r.owner))) StopSequence(r.id);
    auto drop = [&](auto& list) {
        list.erase(std::remove_if(list.begin(), list.end(), [&](auto* b) { return dead.count(b) > 0; }), list.end());
    };
    drop(all_);
    drop(updates_);
    drop(lates_);
    drop(fixeds_);
    drop(labels_);
    drop(startQueue_);
    auto& list = o->parent_ ? o->parent_->children_ : roots_;
    list.erase(std::remove(list.begin(), list.end(), o), list.end());
    o->parent_ = nullptr;
    FreeObject(o);
}

void World::RunDestroys() {
    if (destroyQueue_.empty()) return;
    std::vector<std::pair<ObjectId, double>> keep;
    std::vector<ObjectId> now;
    for (auto& [id, due] : destroyQueue_) {
        if (time_.gameTime + kTimeEps >= due) now.push_back(id);
        else keep.emplace_back(id, due);
    }
    destroyQueue_ = std::move(keep);
    for (ObjectId id : now)
        if (GameObject* o = Resolve(id)) DestroyNow(o);
}

void World::ClearScene() {
    for (auto& r : seqs_)
        if (r.h) {
            r.h.destroy();
            r.h = {};
        }
    seqs_.clear();
    calls_.clear();
    destroyQueue_.clear();
    clickQueue_.clear();
    all_.clear();
    updates_.clear();
    lates_.clear();
    fixeds_.clear();
    labels_.clear();
    startQueue_.clear();
    animators_.clear();
    std::vector<GameObject*> roots = roots_;
    roots_.clear();
    for (GameObject* r : roots) {
        r->parent_ = nullptr;
        FreeObject(r);
    }
    colliders_.clear();
    physicsAcc_ = 0;
}

// ---------------------------------------------------------------------------------------------
// the frame

void World::SetTimeScale(float s) {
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
    SwitchSceneIfDue();
    // 2
    realDt = std::clamp(realDt, 0.0, kMaxFrame);
    time_.frameScale = time_.timeScale;
    time_.unscaledDeltaTime = float(realDt);
    time_.deltaTime = float(realDt * time_.frameScale);
    time_.gameTime += realDt * time_.frameScale;
    time_.realTime += realDt;
    // 3
    if (onInput) onInput();
    if (!clickQueue_.empty()) {
        auto clicks = std::move(clickQueue_);
        clickQueue_.clear();
        for (auto& c : clicks)
            if (onClick) onClick(c);
    }
    // 4
    RunStartHooks();
    // 5
    RunPhysics();
    // 6
    RunUpdates();
    // 7
    RunScheduled();
    // 8
    RunSequences(false);
    // 9
    RunAnimations();
    // 10: labels are drawn fresh every frame
    GuiLabels().clear();
    for (size_t i = 0; i < labels_.size(); ++i) {
        Behaviour* b = labels_[i];
        if (b->enabled_ && b->owner_->activeInHierarchy_ && b->started_) b->OnLabelGui();
    }
    if (onRender) onRender();
    // 11
    RunSequences(true);
    // 12
    RunDestroys();
    CompactLists();
    if (onAudio) onAudio();
}

void World::RunStartHooks() {
    if (startQueue_.empty()) return;
    std::vector<Behaviour*> queue = std::move(startQueue_);
    startQueue_.clear();
    for (size_t i = 0; i < queue.size(); ++i) {
        Behaviour* b = queue[i];
        b->inStartQueue_ = false;
        if (b->started_) continue;
        if (!b->enabled_ || !b->owner_->activeInHierarchy_) continue; // queued again at its next enable
        b->started_ = true;
        b->OnStart();
    }
}

void World::RunUpdates() {
    for (size_t i = 0; i < updates_.size(); ++i) {
        Behaviour* b = updates_[i];
        if (b->enabled_ && b->started_ && b->owner_->activeInHierarchy_) b->OnUpdate();
    }
    for (size_t i = 0; i < lates_.size(); ++i) {
        Behaviour* b = lates_[i];
        if (b->enabled_ && b->started_ && b->owner_->activeInHierarchy_) b->OnLateUpdate();
    }
}

void World::RunAnimations() {
    const float dt = time_.deltaTime;
    for (size_t i = 0; i < animators_.size(); ++i) {
        Animator* a = animators_[i];
        if (a && a->isActiveAndEnabled()) a->Tick(dt);
    }
}

void World::CompactLists() {
    if (!listsDirty_) return;
    animators_.erase(std::remove(animators_.begin(), animators_.end(), nullptr), animators_.end());
    listsDirty_ = false;
    // finished sequences
    seqs_.erase(std::remove_if(seqs_.begin(), seqs_.end(), [](const SeqRec& r) { return !r.h; }), seqs_.end());
    calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](const Call& c) { return !c.alive; }), calls_.end());
}

// ---------------------------------------------------------------------------------------------
// contacts

uint32_t World::LayerIndex(std::string_view name) const {
    for (size_t i = 0; i < layerNames_.size(); ++i)
        if (layerNames_[i] == name) return uint32_t(i);
    return 0;
}

void World::SetLayers(std::vector<std::string> names, const std::vector<std::pair<std::string, std::string>>& ignore) {
    layerNames_ = std::move(names);
    if (layerNames_.empty()) layerNames_ = {"Default"};
    for (auto& m : layerMasks_) m = 0xffffffffu;
    for (auto& [a, b] : ignore) {
        uint32_t ia = LayerIndex(a), ib = LayerIndex(b);
        layerMasks_[ia] &= ~(1u << ib);
        layerMasks_[ib] &= ~(1u << ia);
    }
}

void World::RegisterCollider(Collider* c) {
    if (c->cid_ >= colliders_.size()) colliders_.resize(c->cid_ + 1, nullptr);
    colliders_[c->cid_] = c;
}
void World::UnregisterCollider(Collider* c) {
    if (c->cid_ < colliders_.size() && colliders_[c->cid_] == c) colliders_[c->cid_] = nullptr;
}
void World::RegisterAnimator(Animator* a) { animators_.push_back(a); }
void World::UnregisterAnimator(Animator* a) {
    for (auto& p : animators_)
        if (p == a) p = nullptr;
    listsDirty_ = true;
}

void World::RunPhysics() {
    if (time_.frameScale <= 0) return;
    physicsAcc_ += double(time_.deltaTime);
    const double step = time_.fixedDeltaTime;
    int steps = int(std::floor((physicsAcc_ + kTimeEps) / step));
    const int maxSteps = int(std::ceil(kMaxFrame / step));
    steps = std::min(steps, maxSteps);
    physicsAcc_ = std::max(0.0, physicsAcc_ - steps * step);
    std::vector<ContactEvent> events;
    for (int s = 0; s < steps; ++s) {
        time_.inFixedStep = true;
        for (size_t i = 0; i < fixeds_.size(); ++i) {
            Behaviour* b = fixeds_[i];
            if (b->enabled_ && b->started_ && b->owner_->activeInHierarchy_) b->OnFixedStep();
        }
        for (Collider* c : colliders_)
            if (c && c->liveEnabled_) contacts_->SetShape(c->cid_, c->WorldShape());
        events.clear();
        contacts_->Step(events);
        for (const ContactEvent& e : events) {
            Collider* a = e.a < colliders_.size() ? colliders_[e.a] : nullptr;
            Collider* b = e.b < colliders_.size() ? colliders_[e.b] : nullptr;
            if (!a || !b) continue;
            // A handler earlier in this step may have hidden one side or switched its collider
            // off: then the event is dropped. Exits too: switching off ends an overlap silently.
            if (!a->liveEnabled_ || !b->liveEnabled_) continue;
            GameObject* oa = a->owner_;
            GameObject* ob = b->owner_;
            if (!oa->activeInHierarchy_ || !ob->activeInHierarchy_) continue;
            const ObjectId ida = oa->id(), idb = ob->id();
            auto deliver = [&](GameObject* self, ObjectId selfId, GameObject* other, ObjectId otherId) {
                for (size_t k = 0; k < self->components_.size(); ++k) {
                    if (!Resolve(selfId) || !Resolve(otherId)) return;
                    Behaviour* beh = self->components_[k].get();
                    if (!(beh->hooks_ & HookContact)) continue;
                    if (!self->activeInHierarchy_) return;
                    switch (e.kind) {
                    case ContactEvent::Enter: beh->OnContactEnter(other); break;
                    case ContactEvent::Stay: beh->OnContactStay(other); break;
                    case ContactEvent::Exit: beh->OnContactExit(other); break;
                    }
                }
            };
            deliver(oa, ida, ob, idb);
            if (!a->liveEnabled_ || !b->liveEnabled_) continue;
            deliver(ob, idb, oa, ida);
        }
        time_.inFixedStep = false;
    }
}

// ---------------------------------------------------------------------------------------------
// scheduled calls

void World::Schedule(Behaviour* target, std::string_view op, double delay, double period) {
    if (!target) return;
    const OpInfo* info = target->classInfo() ? target->classInfo()->FindOp(op) : nullptr;
    if (!info) {
        LogOnce(target->className() + " on '" + target->gameObject()->name() + "' has no operation '" +
                std::string(op) + "' to schedule");
        return;
    }
    if (info->arg != ValueKind::None) {
        LogOnce(target->className() + "." + std::string(op) + " takes an argument; a scheduled call has none to give");
        return;
    }
    Call c;
    c.target = target;
    c.op = info;
    c.name = std::string(op);
    c.first = time_.gameTime + std::max(0.0, delay);
    c.period = period;
    c.order = ++callOrder_;
    c.frame = time_.frame;
    calls_.push_back(std::move(c));
}

void World::CancelScheduled(Behaviour* target, std::string_view op) {
    for (auto& c : calls_)
        if (c.alive && c.target == target && c.name == op) c.alive = false;
    listsDirty_ = true;
}
void World::CancelAllScheduled(Behaviour* target) {
    for (auto& c : calls_)
        if (c.alive && c.target == target) c.alive = false;
    listsDirty_ = true;
}
bool World::IsScheduled(const Behaviour* target, std::string_view op) const {
    for (auto& c : calls_)
        if (c.alive && c.target == target && c.name == op) return true;
    return false;
}

void World::RunScheduled() {
    // Nothing game-timed runs while time stands still.
    if (time_.frameScale <= 0 || calls_.empty()) return;
    const double now = time_.gameTime + kTimeEps;
    // Calls meant to fall due together (a stop at 0.3 s, the third 0.1 s volley) differ in their
    // last bits; ordered on a microsecond grid they keep their scheduling order.
    auto tick = [](double t) { return std::llround(t * 1e6); };
    using Key = std::tuple<long long, uint64_t, size_t>;
    std::priority_queue<Key, std::vector<Key>, std::greater<Key>> due;
    for (size_t i = 0; i < calls_.size(); ++i) {
        const Call& c = calls_[i];
        if (c.alive && c.frame != time_.frame && c.due() <= now) due.emplace(tick(c.due()), c.order, i);
    }
    while (!due.empty()) {
        auto [when, order, i] = due.top();
        due.pop();
        if (!calls_[i].alive) continue;
        Behaviour* target = calls_[i].target;
        const OpInfo* op = calls_[i].op;
        if (calls_[i].period <= 0) calls_[i].alive = false;
        op->call(target, Value{});
        // calls_ may have grown: index again
        Call& c = calls_[i];
        if (c.alive && c.period > 0) {
            ++c.n;
            if (c.due() <= now) due.emplace(tick(c.due()), c.order, i);
        }
        listsDirty_ = true;
    }
}

// ---------------------------------------------------------------------------------------------
// sequences

void Sequence::promise_type::unhandled_exception() {
    Log("a sequence threw an exception; the game's logic must not throw");
    std::terminate();
}

void detail::EnterWait(Sequence::promise_type& p, WaitKind kind, double amount) {
    World* w = World::Current();
    p.wait = kind;
    p.enteredFrame = w->time().frame;
    p.stamp = w->waitStamp();
    amount = std::max(0.0, amount);
    if (kind == WaitKind::Game) p.wakeAt = w->time().gameTime + amount;
    if (kind == WaitKind::Real) p.wakeAt = w->time().realTime + amount;
}

bool WaitLoad::await_ready() const noexcept { return !op || op->isDone; }
void WaitLoad::await_suspend(Sequence::Handle h) const {
    detail::EnterWait(h.promise(), WaitKind::Load, 0);
    h.promise().load = op;
}

bool SeqHandle::Running() const {
    World* w = World::Current();
    return id && w && w->SequenceRunning(id);
}
void SeqHandle::Stop() {
    if (World* w = World::Current(); id && w) w->StopSequence(id);
}

SeqHandle World::StartSequence(Behaviour* host, Sequence seq) {
    if (!seq) return {};
    if (!host || !host->gameObject() || !host->gameObject()->activeInHierarchy()) {
        LogOnce((host ? host->className() : std::string("?")) +
                ": a sequence cannot start while its object is inactive");
        return {};
    }
    SeqRec r;
    r.id = nextSeqId_++;
    r.h = seq.Release();
    r.host = host;
    r.owner = r.h.promise().codeOwner;
    seqs_.push_back(r);
    const uint64_t id = r.id;
    // the first step runs now, up to its first wait
    ResumeSeq(seqs_.back());
    listsDirty_ = true;
    return SeqHandle{id};
}

void World::ResumeSeq(SeqRec& rec) {
    const uint64_t id = rec.id;
    Sequence::Handle h = rec.h;
    rec.running = true;
    h.promise().wait = WaitKind::None;
    h.resume();
    // seqs_ may have grown while it ran: find the record again
    auto it = std::lower_bound(seqs_.begin(), seqs_.end(), id, [](const SeqRec& r, uint64_t v) { return r.id < v; });
    if (it == seqs_.end() || it->id != id) return;
    it->running = false;
    if (h.done() || it->stopped) KillSeq(*it);
}

void World::KillSeq(SeqRec& r) {
    if (r.h) r.h.destroy();
    r.h = {};
    r.host = r.owner = nullptr;
    listsDirty_ = true;
}

bool World::SequenceRunning(uint64_t id) const {
    auto it = std::lower_bound(seqs_.begin(), seqs_.end(), id, [](const SeqRec& r, uint64_t v) { return r.id < v; });
    return it != seqs_.end() && it->id == id && it->h && !it->stopped;
}

void World::StopSequence(uint64_t id) {
    auto it = std::lower_bound(seqs_.begin(), seqs_.end(), id, [](const SeqRec& r, uint64_t v) { return r.id < v; });
    if (it == seqs_.end() || it->id != id || !it->h) return;
    if (it->running) it->stopped = true; // freed once it is suspended again
    else KillSeq(*it);
}

void World::StopSequencesOf(Behaviour* host) {
    for (size_t i = 0; i < seqs_.size(); ++i)
        if (seqs_[i].h && seqs_[i].host == host) StopSequence(seqs_[i].id);
}

size_t World::RunningSequenceCount() const {
    size_t n = 0;
    for (auto& r : seqs_)
        if (r.h && !r.stopped) ++n;
    return n;
}

void World::RunSequences(bool endOfFrame) {
    const uint64_t stampLimit = waitStamp_;
    const uint64_t frame = time_.frame;
    // Records started during the pass are appended; they entered their waits this frame.
    const size_t count = seqs_.size();
    for (size_t i = 0; i < count && i < seqs_.size(); ++i) {
        SeqRec& r = seqs_[i];
        if (!r.h || r.running || r.stopped) continue;
        auto& p = r.h.promise();
        bool wake = false;
        if (endOfFrame) {
            wake = p.wait == WaitKind::EndOfFrame && p.stamp <= stampLimit;
        } else {
            switch (p.wait) {
            case WaitKind::Game:
                wake = time_.frameScale > 0 && p.enteredFrame != frame && time_.gameTime + kTimeEps >= p.wakeAt;
                break;
            case WaitKind::Real: wake = p.enteredFrame != frame && time_.realTime + kTimeEps >= p.wakeAt; break;
            case WaitKind::Frame: wake = p.enteredFrame != frame; break;
            case WaitKind::Load: wake = p.load && p.load->isDone && p.enteredFrame != frame; break;
            default: break;
            }
        }
        if (wake) ResumeSeq(seqs_[i]);
    }
}

// ---------------------------------------------------------------------------------------------
// scenes

bool World::SetBuildList(std::vector<std::string> sceneNames, std::string dataDir) {
    buildList_ = std::move(sceneNames);
    dataDir_ = std::move(dataDir);
    return true;
}

int World::BuildIndexOf(std::string_view name) const {
    for (size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i] == name) return int(i);
    return -1;
}

std::string World::ScenePath(int index) const {
    if (index < 0 || index >= int(buildList_.size())) return {};
    return dataDir_ + "/scenes/" + buildList_[size_t(index)] + ".json";
}

void World::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= int(buildList_.size())) {
        Log("no scene with build index " + std::to_string(buildIndex));
        return;
    }
    pendingDirect_ = buildIndex;
    pendingAsync_.reset(); // a direct load wins over a held background load
}

void World::LoadScene(std::string_view name) {
    int i = BuildIndexOf(name);
    if (i < 0) {
        Log("no scene named '" + std::string(name) + "' in the build list");
        return;
    }
    LoadScene(i);
}

std::shared_ptr<LoadOp> World::LoadSceneAsync(int buildIndex) {
    auto op = std::make_shared<LoadOp>();
    op->buildIndex = buildIndex;
    if (buildIndex < 0 || buildIndex >= int(buildList_.size())) {
        Log("no scene with build index " + std::to_string(buildIndex));
        op->error = "bad build index";
        return op;
    }
    const std::string path = ScenePath(buildIndex);
    // The file is read and parsed on a worker; objects are made on the main thread at the switch.
    op->parsed = std::async(std::launch::async, [path]() -> std::shared_ptr<const Json> {
                     std::string err;
                     auto j = ReadJsonFile(path, err);
                     if (!j) return nullptr;
                     return std::make_shared<const Json>(std::move(*j));
                 }).share();
    op->progress = 0.9f;
    op->allowSceneActivation = false;
    if (pendingAsync_) Log("a background scene load replaced another one that was still held");
    pendingAsync_ = op;
    const std::string name = buildList_[size_t(buildIndex)];
    Trace("scene_load_started", {{"name", name}, {"index", buildIndex}});
    return op;
}

void World::SwitchSceneIfDue() {
    int index = -1;
    std::shared_ptr<const Json> parsed;
    if (pendingDirect_ >= 0) {
        index = pendingDirect_;
        pendingDirect_ = -1;
    } else if (pendingAsync_ && pendingAsync_->allowSceneActivation) {
        auto op = pendingAsync_;
        pendingAsync_.reset();
        index = op->buildIndex;
        parsed = op->parsed.valid() ? op->parsed.get() : nullptr; // waits for the worker if needed
        op->isDone = true;
        op->progress = 1;
        if (!parsed) {
            fatal_ = ScenePath(index) + ": the scene could not be read or parsed";
            Log(fatal_);
            return;
        }
    }
    if (index < 0) return;
    std::string err;
    bool ok = parsed ? LoadSceneFromJson(*parsed, buildList_[size_t(index)], index, ScenePath(index), err)
                     : LoadSceneNow(index, err);
    if (!ok) {
        fatal_ = err;
        Log(err);
    }
}

bool World::LoadSceneNow(int buildIndex, std::string& error) {
    if (buildIndex < 0 || buildIndex >= int(buildList_.size())) {
        error = "no scene with build index " + std::to_string(buildIndex);
        return false;
    }
    const std::string path = ScenePath(buildIndex);
    auto j = ReadJsonFile(path, error);
    if (!j) return false;
    return LoadSceneFromJson(*j, buildList_[size_t(buildIndex)], buildIndex, path, error);
}

bool World::LoadSceneFromJson(const Json& j, const std::string& name, int index, const std::string& file,
                              std::string& error) {
    MakeCurrent();
    ClearScene();
    pendingAsync_.reset();
    sceneName_ = name;
    sceneIndex_ = index;
    Trace("scene_loaded", {{"name", name}, {"index", index}});
    SceneBuilder b(*this, file);
    if (!b.BuildScene(j, error)) {
        ClearScene();
        return false;
    }
    Trace("scene_activated", {{"name", name}, {"index", index}});
    b.RunHooks();
    return true;
}

void World::Trace(std::string_view event, const TraceFields& fields) {
    GlobalTracer().Emit(time_.gameTime, time_.frame, event, fields);
}

} // namespace rf
