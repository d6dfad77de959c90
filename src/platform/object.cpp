// Scene objects: activity, hierarchy and placement; the behaviour base class.
#include "platform/object.hpp"

#include "platform/log.hpp"
#include "platform/mathx.hpp"
#include "platform/world.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace rf {

// ---- tags ----
namespace {
// The two containers mirror each other: names[id] is the text and ids[text] the id. Both start
// with the entry for id 0, so real tags count up from 1.
struct TagTable {
    std::vector<std::string> names{""};
    std::unordered_map<std::string, TagId> ids{{"", 0}};
};
TagTable& Tags() {
    static TagTable t;
    return t;
}
} // namespace

TagId InternTag(std::string_view tag) {
    auto& t = Tags();
    auto it = t.ids.find(std::string(tag));
    if (it != t.ids.end()) return it->second;
    // Taken before the push, so the id is the index the new name is about to get: with three names
    // stored, the next tag becomes 3. Entries are not removed here, so an id keeps its meaning.
    TagId id = TagId(t.names.size());
    t.names.emplace_back(tag);
    t.ids.emplace(std::string(tag), id);
    return id;
}
// An id past the table reads as entry 0. The reference points into a vector that InternTag may
// grow, so copy the string before interning another tag.
const std::string& TagName(TagId id) {
    auto& t = Tags();
    return id < t.names.size() ? t.names[id] : t.names[0];
}

GameObject* Resolve(ObjectId id) {
    World* w = World::Current();
    return w ? w->Resolve(id) : nullptr;
}

// ---- GameObject ----
GameObject::GameObject(World& world, ObjectId id, std::string name) : world_(&world), id_(id), name_(std::move(name)) {}
GameObject::~GameObject() = default;

bool GameObject::CompareTag(std::string_view t) const { return TagName(tag_) == t; }

// activeSelf_ is the object's own wish; activeInHierarchy_ also needs every ancestor's. The wish
// is recorded even when the checks below stop it from being acted on.
void GameObject::SetActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    if (destroyed_) return;
    if (!parent_ && std::find(world_->roots_.begin(), world_->roots_.end(), this) == world_->roots_.end())
        return; // still being built
    PropagateActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// Brings activeInHierarchy_ in line with the parent's state and runs the hooks that follow from
// it. No change here means none below either, since children depend only on this result, so the
// walk stops early.
void GameObject::PropagateActive(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    if (now == activeInHierarchy_) return;
    // Set before any hook runs: a hook that calls SetActive re-enters this function and must
    // compare against the new state.
    activeInHierarchy_ = now;
    ++changes_;
    if (now) {
        everActive_ = true;
        // Walked by index with the size read again each pass, because a hook may add components
        // and move the vector's storage.
        for (size_t i = 0; i < components_.size(); ++i) {
            Behaviour* b = components_[i].get();
            // OnCreate runs once in a behaviour's life, at its object's first activation, even if
            // the behaviour is disabled. created_ is set first, so a SetEnabled call inside the
            // hook already takes effect.
            if (!b->created_) {
                b->created_ = true;
                b->OnCreate();
                if (!activeInHierarchy_) return; // the hook hid its own object
            }
            // liveEnabled_ means OnEnable has been called without its OnDisable yet. Testing it
            // keeps the two hooks paired when OnCreate has already enabled the behaviour itself.
            if (b->enabled_ && !b->liveEnabled_) {
                b->liveEnabled_ = true;
                world_->NoteEnabled(b, true);
                b->OnEnable();
                // The nested call has already run the disabling side for the components and
                // children, so going on would enable behaviours on a hidden object.
                if (!activeInHierarchy_) return;
            }
        }
    } else {
        for (size_t i = 0; i < components_.size(); ++i) {
            Behaviour* b = components_[i].get();
            // Outside the liveEnabled_ test, so a disabled behaviour's sequences end as well.
            world_->StopSequencesOf(b);
            if (b->liveEnabled_) {
                b->liveEnabled_ = false;
                world_->NoteEnabled(b, false);
                b->OnDisable();
                if (activeInHierarchy_) return; // the hook showed its own object again
            }
        }
    }
    // Children in order; a hook may reshape the hierarchy, so walk a copy.
    std::vector<GameObject*> kids = children_;
    // A child that a hook moved elsewhere or destroyed is skipped. The current flag is passed, not
    // `now`: one child's hook may switch this object off, and the remaining children must not then
    // be switched on.
    for (GameObject* c : kids)
        if (c->parent_ == this && !c->destroyed_) c->PropagateActive(activeInHierarchy_);
}

void GameObject::SetAsLastSibling() {
    auto& list = parent_ ? parent_->children_ : world_->roots_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    list.push_back(this);
    if (parent_) ++parent_->childListChanges_;
}

bool GameObject::IsDescendantOf(const GameObject* other) const {
    for (const GameObject* p = parent_; p; p = p->parent_)
        if (p == other) return true;
    return false;
}

// A move under itself or its own descendant is refused, as it would close a loop in the parent
// chain. Naming the present parent again only moves the object to the end of its siblings.
void GameObject::SetParent(GameObject* newParent, bool keepWorld) {
    if (newParent == parent_ || newParent == this || (newParent && newParent->IsDescendantOf(this))) {
        if (newParent == parent_ && newParent) SetAsLastSibling();
        return;
    }
    // Read before relinking, because these values are worked out through the old parent.
    const Vec3 wp = position();
    const Quat wr = rotation();
    const Vec3 ws = lossyScale();
    auto& oldList = parent_ ? parent_->children_ : world_->roots_;
    oldList.erase(std::remove(oldList.begin(), oldList.end(), this), oldList.end());
    if (parent_) parent_->NoteChildren();
    parent_ = newParent;
    (parent_ ? parent_->children_ : world_->roots_).push_back(this);
    if (parent_) parent_->NoteChildren();
    // Without keepWorld the local values stay as they are, so the object takes up the same offset
    // under its new parent and may jump in the world.
    if (keepWorld) {
        if (parent_) {
            const Vec3 ps = parent_->lossyScale();
            localRot_ = glm::normalize(glm::inverse(parent_->rotation()) * wr);
            localPos_ = parent_->InverseTransformPoint(wp);
            // World scale 2 under a parent of scale 4 becomes local 0.5. An axis the parent has
            // flattened to 0 cannot be divided back and gets 0.
            localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0);
        } else {
            localRot_ = wr;
            localPos_ = wp;
            localScale_ = ws;
        }
    }
    place_.localState = kLocalUnknown;
    ++changes_;
    place_.dirty = false; // force the mark to reach the children
    MarkDirty();
    // Last, so that hooks run with the new parent and placement already in force.
    PropagateActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// Walks one name at a time from this object: "../Gun/Muzzle" goes to the parent, its child Gun,
// then Muzzle. Empty parts and "." stay put, so an empty path gives this object. The first child
// of a name wins, active or not; a missing step gives null.
GameObject* GameObject::FindPath(std::string_view path) const {
    const GameObject* cur = this;
    size_t pos = 0;
    // pos may equal the length: after "Gun/" it is 4, where substr gives an empty part and the
    // walk ends on Gun.
    while (pos <= path.size() && cur) {
        size_t slash = path.find('/', pos);
        std::string_view part =
            path.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
        if (!part.empty() && part != ".") {
            if (part == "..") {
                cur = cur->parent_;
            } else {
                const GameObject* next = nullptr;
                for (auto* c : cur->children_)
                    if (c->name_ == part) {
                        next = c;
                        break;
                    }
                cur = next;
            }
        }
        if (slash == std::string_view::npos) break;
        pos = slash + 1;
    }
    return const_cast<GameObject*>(cur);
}

// ---- placement ----
void GameObject::MarkSubtreeDirty() {
    place_.dirty = true;
    MarkChildrenDirty();
}
void GameObject::MarkChildrenDirty() {
    for (auto* c : children_) c->MarkDirty();
}

namespace {
// Exact on purpose, since a match lets UpdateWorld skip the products. The negated identity is the
// same turn but fails, which only costs the full path.
bool IsIdentity(const Quat& q) { return q.w == 1 && q.x == 0 && q.y == 0 && q.z == 0; }
} // namespace

// Works out the world placement on demand from the nearest clean ancestor down. localState
// remembers whether the local turn and scale are identity (flat); plain says the same of the world
// ones, and lets children be placed by addition alone.
void GameObject::UpdateWorld() const {
    if (!place_.dirty) return;
    if (place_.localState == kLocalUnknown)
        place_.localState = IsIdentity(localRot_) && localScale_ == Vec3(1) ? kLocalFlat : kLocalTurned;
    const bool flat = place_.localState != kLocalTurned;
    if (parent_) {
        if (parent_->place_.dirty) parent_->UpdateWorld();
        if (parent_->place_.plain) {
            // The parent only moves its children: no rotation, unit scale (pools, stage roots).
            worldRot_ = localRot_;
            worldScale_ = localScale_;
            worldPos_ = parent_->worldPos_ + localPos_;
            place_.plain = flat;
            if (flat) place_.localState = kLocalFlatCopied;
            place_.dirty = false;
            matrixDirty_ = true;
            return;
        }
        worldRot_ = parent_->worldRot_ * localRot_;
        worldScale_ = parent_->worldScale_ * localScale_;
        // Scale, then turn, then move. Under a parent at (10, 0, 0) with scale 2 and turned 90
        // about +y, local (0, 0, 1) becomes (0, 0, 2), then (2, 0, 0), and ends at (12, 0, 0).
        worldPos_ = parent_->worldPos_ + parent_->worldRot_ * (parent_->worldScale_ * localPos_);
        // Tested on the result, as a parent's turn and the object's own can cancel out.
        place_.plain = IsIdentity(worldRot_) && worldScale_ == Vec3(1);
        if (flat) place_.localState = kLocalFlat;
    } else {
        worldRot_ = localRot_;
        worldScale_ = localScale_;
        worldPos_ = localPos_;
        place_.plain = flat;
        if (flat) place_.localState = kLocalFlatCopied;
    }
    place_.dirty = false;
    matrixDirty_ = true;
}

void GameObject::SetLocalRotation(const Quat& q) {
    localRot_ = glm::normalize(q);
    // The new turn may or may not be identity; the next UpdateWorld finds out. Position setters
    // leave localState alone because a move affects neither turn nor scale.
    place_.localState = kLocalUnknown;
    ++changes_;
    MarkDirty();
}
void GameObject::SetLocalScale(const Vec3& s) {
    localScale_ = s;
    place_.localState = kLocalUnknown;
    ++changes_;
    MarkDirty();
}
Vec3 GameObject::localEulerAngles() const { return EulerOf(localRot_); }
void GameObject::SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(EulerToQuat(e)); }

const Mat4& GameObject::localToWorld() const {
    UpdateWorld();
    // UpdateWorld sets matrixDirty_ whenever it places the object, so the matrix is built only for
    // objects whose matrix is asked for, and once per placement.
    if (matrixDirty_) {
        world_m_ = glm::translate(Mat4(1), worldPos_) * glm::mat4_cast(worldRot_) * glm::scale(Mat4(1), worldScale_);
        matrixDirty_ = false;
    }
    return world_m_;
}
void GameObject::SetPosition(const Vec3& p) {
    localPos_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    ++changes_;
    MarkDirty();
}
void GameObject::SetRotation(const Quat& q) {
    // World rotation is parent * local, so the parent's inverse goes on the left.
    localRot_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    place_.localState = kLocalUnknown;
    ++changes_;
    MarkDirty();
}
Vec3 GameObject::eulerAngles() const { return EulerOf(rotation()); }

// One slot serves both local and world angles. For a child under a turned parent, reading them
// alternately converts each time.
Vec3 GameObject::EulerOf(const Quat& q) const {
    // the same rotation asked for again (a camera reads its angles twice a frame): the same answer
    if (eulerValid_ && std::memcmp(&q, &eulerQuat_, sizeof(Quat)) == 0) return euler_;
    euler_ = QuatToEuler(q);
    eulerQuat_ = q;
    eulerValid_ = true;
    return euler_;
}
void GameObject::SetEulerAngles(const Vec3& e) { SetRotation(EulerToQuat(e)); }

// Tries the cheap cases first, from an object already placed to one that needs the full change of
// frame. Each must end in the same local position as the general case at the bottom.
void GameObject::TranslateOther(float x, float y, float z, Space space) {
    const Vec3 v(x, y, z);
    ++changes_; // every way on moves it
    const bool parentPlain = !parent_ || parent_->placedPlain();
    if (space == Space::Self && placedCopied() && parentPlain) {
        // Translate's case with children: they are marked
        localPos_ += v;
        // Summed afresh as UpdateWorld does, not stepped by v, so both routes give the same bits.
        // The object stays clean, and only its matrix and children need work.
        worldPos_ = parent_ ? parent_->worldPos_ + localPos_ : localPos_;
        matrixDirty_ = true;
        if (!children_.empty()) MarkChildrenDirty();
        return;
    }
    // no turn of its own and an unscaled parent: a plain add. Placed since its last turn or scale,
    // under a placed plain parent, it knows without compares.
    if (space == Space::Self && !place_.dirty && place_.localState >= kLocalFlat && parentPlain) {
        localPos_ += v;
        place_.dirty = true;
        if (!children_.empty()) MarkSubtreeDirty();
        return;
    }
    // The same plain add when the cached state cannot vouch for it. The parent may be turned: with
    // no turn of its own, the object's axes are the parent's, and localPos_ is in that frame.
    if (space == Space::Self && IsIdentity(localRot_) && (!parent_ || parent_->lossyScale() == Vec3(1))) {
        localPos_ += v;
        MarkDirty();
        return;
    }
    // In the parent's frame: own axes give localRot * v; world axes give inverse(parentRot) * v.
    Vec3 d = space == Space::Self ? localRot_ * v : (parent_ ? glm::inverse(parent_->rotation()) * v : v);
    if (parent_) {
        const Vec3 ps = parent_->lossyScale();
        // The step is in world units but localPos_ gets multiplied by the parent's scale: 3 units
        // under scale 2 adds 1.5. A zero axis gets no step.
        if (ps != Vec3(1)) d = Vec3(ps.x != 0 ? d.x / ps.x : 0, ps.y != 0 ? d.y / ps.y : 0, ps.z != 0 ? d.z / ps.z : 0);
    }
    localPos_ += d;
    MarkDirty();
}

void GameObject::Rotate(const Vec3& euler, Space space) {
    const Quat q = EulerToQuat(euler);
    // Multiplying on the right turns about the object's own axes; on the left, as in the other
    // branch, about the world's.
    if (space == Space::Self) SetLocalRotation(localRot_ * q);
    else SetRotation(q * rotation());
}

void GameObject::RotateAxis(const Vec3& axis, float degrees, Space space) {
    const Quat q = AngleAxis(degrees, axis);
    if (space == Space::Self) SetLocalRotation(localRot_ * q);
    else SetRotation(q * rotation());
}

Vec3 GameObject::TransformPoint(const Vec3& local) const {
    UpdateWorld();
    return worldPos_ + worldRot_ * (worldScale_ * local);
}
// Undoes TransformPoint in reverse order: move, turn, scale. With the object unturned at (10, 0,
// 0) and scale 2, world (14, 0, 0) gives 4, then 2. A zero scale axis gives 0 rather than
// infinity.
Vec3 GameObject::InverseTransformPoint(const Vec3& w) const {
    UpdateWorld();
    const Vec3 v = glm::inverse(worldRot_) * (w - worldPos_);
    const Vec3& s = worldScale_;
    return Vec3(s.x != 0 ? v.x / s.x : 0, s.y != 0 ? v.y / s.y : 0, s.z != 0 ? v.z / s.z : 0);
}

// Exact name match, first in component order; disabled behaviours count too.
Behaviour* GameObject::GetByClass(std::string_view className) const {
    for (auto& c : components_)
        if (c->class_ && c->class_->name == className) return c.get();
    return nullptr;
}

// ---- Behaviour ----
Behaviour::~Behaviour() = default;
// Out of line, so the physics pass does not test every call against this empty one.
void Behaviour::OnFixedStep() {}

const std::string& Behaviour::className() const {
    static const std::string unknown = "?";
    return class_ ? class_->name : unknown;
}

bool Behaviour::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }

// On an inactive object, or before OnCreate, only the wish is stored; PropagateActive calls
// OnEnable later if it still holds.
void Behaviour::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (owner_) ++owner_->changes_;
    if (!owner_ || !owner_->activeInHierarchy() || !created_) return;
    if (on && !liveEnabled_) {
        // Set before the hook, so a SetEnabled(false) inside OnEnable sees it as live and runs
        // OnDisable.
        liveEnabled_ = true;
        owner_->world().NoteEnabled(this, true);
        OnEnable();
    } else if (!on && liveEnabled_) {
        liveEnabled_ = false;
        owner_->world().NoteEnabled(this, false);
        OnDisable();
    }
}

void Behaviour::Schedule(std::string_view op, float delay) { world().Schedule(this, op, delay, 0); }
void Behaviour::ScheduleRepeating(std::string_view op, float delay, float period) {
    // Refused with a message; a period of 0 is what Schedule above passes for a single call.
    if (period <= 0) {
        LogOnce(className() + ": a repeating call of '" + std::string(op) + "' needs a period above 0");
        return;
    }
    world().Schedule(this, op, delay, period);
}
void Behaviour::CancelScheduled(std::string_view op) { world().CancelScheduled(this, op); }
void Behaviour::CancelAllScheduled() { world().CancelAllScheduled(this); }
bool Behaviour::IsScheduled(std::string_view op) const { return world().IsScheduled(this, op); }

SeqHandle Behaviour::StartSequence(Sequence seq) { return world().StartSequence(this, std::move(seq)); }
SeqHandle Behaviour::StartSequence(std::string_view name) {
    const OpInfo* op = class_ ? class_->FindOp(name) : nullptr;
    // An ordinary operation of that name is refused too, and the caller gets an empty handle.
    if (!op || !op->sequence) {
        LogOnce(className() + " on '" + owner_->name() + "' has no sequence '" + std::string(name) + "'");
        return {};
    }
    Value none; // started without an argument: one it takes reads as that kind's zero
    ConvertArg(Value{}, op->arg, none);
    return op->start(this, none);
}
void Behaviour::StopSequence(SeqHandle& h) {
    h.Stop();
    // Clears the caller's handle as well, so it no longer refers to the stopped sequence.
    h = {};
}
void Behaviour::StopAllSequences() { world().StopSequencesOf(this); }

bool Behaviour::HasOperation(std::string_view op) const { return class_ && class_->FindOp(op); }

// Looks the operation up by name and converts the argument to the kind it declares before running
// it. True means it was called, not that it achieved anything; on false nothing ran and the reason
// was passed to LogOnce.
bool Behaviour::Call(std::string_view name, const Value& arg) {
    const OpInfo* op = class_ ? class_->FindOp(name) : nullptr;
    if (!op) {
        LogOnce(className() + " on '" + (owner_ ? owner_->name() : std::string("?")) + "' has no operation '" +
                std::string(name) + "'");
        return false;
    }
    Value v;
    if (!ConvertArg(arg, op->arg, v)) {
        LogOnce(className() + "." + std::string(name) + ": argument of the wrong kind");
        return false;
    }
    op->call(this, v);
    return true;
}

} // namespace rf
