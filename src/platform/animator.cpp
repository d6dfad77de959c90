// The Animator component: plays a controller asset on an object, writes the animated
// properties of its descendants and calls animation events on the behaviours of the object.
#include "platform/animation.hpp"
#include "platform/components.hpp"
#include "platform/log.hpp"
#include "platform/mathx.hpp"
#include "platform/world.hpp"

#include <map>
#include <mutex>
#include <unordered_map>

namespace rf {

namespace {
std::shared_ptr<const AnimController> LoadControllerCached(const std::string& path, std::string& err) {
    static std::mutex m;
    static std::map<std::string, std::shared_ptr<const AnimController>> cache;
    std::lock_guard<std::mutex> lock(m);
    auto it = cache.find(path);
    if (it != cache.end()) return it->second;
    auto c = LoadController(path, err);
    if (!c) return nullptr;
    auto p = std::make_shared<const AnimController>(std::move(*c));
    cache[path] = p;
    return p;
}
} // namespace

struct Animator::SinkImpl : AnimSink {
    Animator* self = nullptr;
    std::unordered_map<std::string, int> index;
    std::vector<ObjRef> targets;
    // Every track asked for, by its own path string (clips live as long as their controller, which
    // is never unloaded), in the order first asked, with its target (-1 = not found yet). A pose asks
    // for the same tracks in the same order every frame, so the one asked is nearly always the slot
    // after the last answer: no hashing at all; `slotOf` finds the others.
    struct Asked {
        const std::string* path;
        int id;
    };
    std::vector<Asked> asked;
    std::unordered_map<const std::string*, size_t> slotOf;
    size_t nextSlot = 0;
    // The object the last Resolve found alive, for the Write that follows it.
    int lastId = -1;
    GameObject* lastObj = nullptr;
    // Per target, the last turn written in Euler degrees, the rotation they make and the rotation
    // the object had after it: a held pose writes the same angles every frame, and while nobody
    // else turned the object since, the rotation is already there (no trigonometry, no placement
    // marked dirty); when somebody did, the angles' rotation is put back without working it out again.
    struct EulerMemo {
        Vec3 euler{0};
        Quat turn{1, 0, 0, 0};
        Quat rotation{1, 0, 0, 0};
        bool valid = false;
        EulerTurnCache axes;
    };
    std::vector<EulerMemo> eulers;

    int Resolve(const std::string& path) override {
        size_t slot = nextSlot < asked.size() ? nextSlot : 0; // after the last track, the first again
        if (slot < asked.size() && asked[slot].path == &path) {
        } else if (auto t = slotOf.find(&path); t != slotOf.end()) {
            slot = t->second;
        } else {
            slot = asked.size();
            asked.push_back({&path, -1});
            slotOf.emplace(&path, slot);
        }
        nextSlot = slot + 1;
        Asked& a = asked[slot];
        GameObject* o = a.id >= 0 ? targets[size_t(a.id)].get() : nullptr;
        if (!o) {
            a.id = ResolveByName(path);
            if (a.id < 0) {
                lastId = -1;
                return -1;
            }
            o = targets[size_t(a.id)].get();
        }
        lastId = a.id;
        lastObj = o;
        return a.id;
    }
    int ResolveByName(const std::string& path) {
        auto it = index.find(path);
        if (it != index.end() && targets[size_t(it->second)]) return it->second;
        GameObject* o = path.empty() ? self->gameObject() : self->gameObject()->FindPath(path);
        if (!o) return -1;
        int id;
        if (it != index.end()) {
            id = it->second;
            targets[size_t(id)] = o;
        } else {
            id = int(targets.size());
            targets.emplace_back(o);
            index.emplace(path, id);
        }
        return id;
    }
    void Write(int target, AnimProperty p, const Vec4& v) override {
        if (target < 0 || size_t(target) >= targets.size()) return;
        GameObject* o = target == lastId ? lastObj : targets[size_t(target)].get();
        if (!o) return;
        switch (p) {
        case AnimProperty::LocalPosition:
            if (!SameBits(o->localPosition(), Vec3(v))) o->SetLocalPosition(Vec3(v));
            break;
        case AnimProperty::LocalEuler: {
            if (eulers.size() < targets.size()) eulers.resize(targets.size());
            EulerMemo& m = eulers[size_t(target)];
            const Vec3 e(v);
            if (m.valid && SameBits(m.euler, e)) {
                if (SameBits(m.rotation, o->localRotation())) break;
                o->SetLocalRotation(m.turn); // what SetLocalEulerAngles(e) sets
            } else {
                const Quat turn = EulerToQuat(e, m.axes);
                o->SetLocalRotation(turn);
                m.euler = e;
                m.turn = turn;
                m.valid = true;
            }
            m.rotation = o->localRotation();
            break;
        }
        case AnimProperty::LocalScale:
            if (!SameBits(o->localScale(), Vec3(v))) o->SetLocalScale(Vec3(v));
            break;
        case AnimProperty::Active:
            lastId = -1; // its hooks may do anything
            o->SetActive(v.x != 0);
            break;
        case AnimProperty::Color: {
            const Color c{v.x, v.y, v.z, v.w};
            if (auto* img = o->Get<Image>()) img->color = c;
            else if (auto* t = o->Get<Text>()) t->color = c;
            else if (auto* r = o->Get<MeshRenderer>()) r->color = c;
            break;
        }
        case AnimProperty::Alpha:
            if (auto* g = o->Get<CanvasGroup>()) g->SetAlpha(v.x);
            else if (auto* img = o->Get<Image>()) img->color.a = v.x;
            else if (auto* t = o->Get<Text>()) t->color.a = v.x;
            else if (auto* r = o->Get<MeshRenderer>()) r->color.a = v.x;
            break;
        }
    }
    void Event(const std::string& name, const Value& arg) override {
        // every behaviour on the controller's own object that has the operation receives it
        GameObject* o = self->gameObject();
        const ObjectId id = o->id();
        bool any = false;
        for (size_t i = 0; i < o->components().size(); ++i) {
            if (!self->world().Resolve(id)) return;
            Behaviour* b = o->components()[i].get();
            if (b == self || !b->HasOperation(name)) continue;
            any = true;
            b->Call(name, arg);
        }
        if (!any) LogOnce("animation event '" + name + "' on '" + o->name() + "' has no receiver");
    }
};

Animator::Animator() : sink_(std::make_unique<SinkImpl>()) { sink_->self = this; }
Animator::~Animator() {
    if (gameObject() && created()) world().UnregisterAnimator(this);
}

bool Animator::Ensure() const {
    if (rt_) return true;
    if (controller.empty()) return false;
    auto* self = const_cast<Animator*>(this);
    std::string err;
    const std::string path = world().dataDir() + "/anim/" + controller;
    auto c = LoadControllerCached(path, err);
    if (!c) {
        LogOnce(err);
        self->controller.clear();
        return false;
    }
    self->rt_ = std::make_unique<AnimatorRuntime>(c);
    return true;
}

void Animator::OnCreate() {
    world().RegisterAnimator(this);
    Ensure();
}
void Animator::OnEnable() {
    if (Ensure()) rt_->Restart();
}
void Animator::Tick(float dt) {
    if (Ensure()) rt_->Update(dt, *sink_);
}

void Animator::SetBool(std::string_view n, bool v) {
    if (Ensure()) rt_->SetBool(n, v);
}
void Animator::SetInteger(std::string_view n, int v) {
    if (Ensure()) rt_->SetInt(n, v);
}
void Animator::SetFloat(std::string_view n, float v) {
    if (Ensure()) rt_->SetFloat(n, v);
}
void Animator::SetTrigger(std::string_view n) {
    if (Ensure()) rt_->SetTrigger(n);
}
void Animator::ResetTrigger(std::string_view n) {
    if (Ensure()) rt_->ResetTrigger(n);
}
bool Animator::GetBool(std::string_view n) const { return Ensure() && rt_->GetBool(n); }
int Animator::GetInteger(std::string_view n) const { return Ensure() ? rt_->GetInt(n) : 0; }
float Animator::GetFloat(std::string_view n) const { return Ensure() ? rt_->GetFloat(n) : 0.f; }
bool Animator::HasParameter(std::string_view n) const { return Ensure() && rt_->HasParameter(n); }
std::string Animator::CurrentState() const { return Ensure() ? rt_->CurrentState() : std::string(); }

} // namespace rf
