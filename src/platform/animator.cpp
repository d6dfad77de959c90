// The Animator component: plays a controller asset on an object, writes the animated
// properties of its descendants and calls animation events on the behaviours of the object.
#include "platform/animation.hpp"
#include "platform/components.hpp"
#include "platform/log.hpp"
#include "platform/mathx.hpp"
#include "platform/world.hpp"

#include <algorithm>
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
    // What a colour or alpha track paints on its object, as the object's components were when
    // looked for. Components are only ever added to a living object, so while it is the same object
    // with the same number of components the answer holds.
    struct Paints {
        ObjectId of;
        size_t components = 0;
        Image* image = nullptr;
        Text* text = nullptr;
        MeshRenderer* mesh = nullptr;
        CanvasGroup* group = nullptr;
    };
    // One per path the clips animate (tracks of different clips with the same path share it): the
    // object found there, kept while it lives and looked for again once it is gone.
    struct Target {
        ObjectId id; // gen 0 = not found yet
        EulerMemo euler;
        Paints paint;
    };
    std::unordered_map<std::string, int> index;
    std::vector<Target> targets;
    // Per clip played, the target of each of its tracks (-1 = not asked yet): after a clip's first
    // frame its tracks cost a liveness check each, whatever order the clips play in.
    struct ClipTargets {
        const AnimClip* clip; // clips live as long as their controller, which is never unloaded
        std::vector<int> slots;
    };
    std::vector<ClipTargets> clips;
    const AnimClip* lastClip = nullptr; // the clip asked last and its slots
    int* lastSlots = nullptr;

    int* SlotsOf(const AnimClip& clip) { return &clip == lastClip ? lastSlots : SlotsOfAnother(clip); }
    [[gnu::noinline]] int* SlotsOfAnother(const AnimClip& clip) {
        auto it = std::find_if(clips.begin(), clips.end(), [&](const ClipTargets& c) { return c.clip == &clip; });
        if (it == clips.end()) it = clips.insert(it, {&clip, std::vector<int>(clip.tracks.size(), -1)});
        lastClip = &clip;
        return lastSlots = it->slots.data(); // moving the entry keeps its slots where they are
    }
    // The living object of a track's target: the one found before while it lives, else whatever
    // its path names now (null if nothing).
    GameObject* TargetOf(Target& t, const std::string& path) {
        if (t.id.gen)
            if (GameObject* o = self->world().Resolve(t.id)) return o;
        return Refind(t, path);
    }
    [[gnu::noinline]] GameObject* Refind(Target& t, const std::string& path) {
        GameObject* o = path.empty() ? self->gameObject() : self->gameObject()->FindPath(path);
        if (o) t.id = o->id();
        return o;
    }
    [[gnu::noinline]] int AddClipSlot(int& slot, const std::string& path) {
        auto [it, added] = index.emplace(path, int(targets.size()));
        if (added) targets.emplace_back();
        return slot = it->second;
    }

    void Write(const AnimClip& clip, size_t track, const Vec4& v) override {
        const AnimTrack& k = clip.tracks[track];
        int& slot = SlotsOf(clip)[track];
        Target& t = targets[size_t(slot >= 0 ? slot : AddClipSlot(slot, k.path))];
        GameObject* o = TargetOf(t, k.path);
        if (!o) return;
        switch (k.property) {
        case AnimProperty::LocalPosition:
            if (!SameBits(o->localPosition(), Vec3(v))) o->SetLocalPosition(Vec3(v));
            break;
        case AnimProperty::LocalEuler: Turn(t.euler, o, Vec3(v)); break;
        case AnimProperty::LocalScale:
            if (!SameBits(o->localScale(), Vec3(v))) o->SetLocalScale(Vec3(v));
            break;
        case AnimProperty::Active: o->SetActive(v.x != 0); break;
        case AnimProperty::Color:
        case AnimProperty::Alpha: Paint(t.paint, o, k.property, v); break;
        }
    }
    [[gnu::noinline]] static void Turn(EulerMemo& m, GameObject* o, const Vec3& e) {
        if (m.valid && SameBits(m.euler, e)) {
            if (SameBits(m.rotation, o->localRotation())) return;
            o->SetLocalRotation(m.turn); // what SetLocalEulerAngles(e) sets
        } else {
            const Quat turn = EulerToQuat(e, m.axes);
            o->SetLocalRotation(turn);
            m.euler = e;
            m.turn = turn;
            m.valid = true;
        }
        m.rotation = o->localRotation();
    }
    [[gnu::noinline]] static void Paint(Paints& p, GameObject* o, AnimProperty property, const Vec4& v) {
        if (p.of != o->id() || p.components != o->components().size()) {
            p.of = o->id();
            p.components = o->components().size();
            p.image = o->Get<Image>();
            p.text = o->Get<Text>();
            p.mesh = o->Get<MeshRenderer>();
            p.group = o->Get<CanvasGroup>();
        }
        if (property == AnimProperty::Color) {
            const Color c{v.x, v.y, v.z, v.w};
            if (p.image) p.image->color = c;
            else if (p.text) p.text->color = c;
            else if (p.mesh) p.mesh->color = c;
        } else if (p.group) {
            p.group->SetAlpha(v.x);
        } else if (p.image) {
            p.image->color.a = v.x;
        } else if (p.text) {
            p.text->color.a = v.x;
        } else if (p.mesh) {
            p.mesh->color.a = v.x;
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
    if (rt_ || Ensure()) rt_->Update(dt, *sink_); // once loaded, no call to find that out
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
