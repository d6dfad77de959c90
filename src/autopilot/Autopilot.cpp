#include "autopilot/Autopilot.hpp"

#include "platform/components.hpp"
#include "platform/input.hpp"
#include "platform/object.hpp"
#include "platform/shots.hpp"
#include "platform/world.hpp"
#include "state/Stage.hpp"
#include "state/StaticVal.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace rf {

namespace {

// How long before it lands a special shot is met with the shield: the ship catches it when the
// shield went up less than 0.2 s before the touch.
constexpr double kCatchLead = 0.09;
// How far ahead (seconds) bullets are read when choosing a waypoint.
constexpr float kHorizon = 1.3f;
// About how long the ship takes from one waypoint to the next.
constexpr float kStepTime = 0.35f;
// Seconds between a blocked beam of the tutorial going off and the next, as a player learns it.
constexpr double kBeamBeat = 6.0;
// Bullets landing this soon make a spot bad to pass through.
constexpr float kPassHorizon = 0.7f;
// Frames between two walks of the whole scene.
constexpr int kWalkEvery = 3;
// The ship's body, as far as walls go (a little over its collider).
constexpr float kShipRadius = 0.5f;

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// The objects the autopilot looks for by name: interface buttons, the HUD's fills, the ring, the
// tutorial's goal and its lasers. One walk of the scene a frame finds them all.
constexpr const char* kNames[] = {"Ring",        "GoalText",   "LaserDash",
                                  "BossTutor",   "Dash_CD",    "Shield_CD",
                                  "ChoicePanel", "TextLose",   "EnableFirstLaunchPanel",
                                  "Play",        "NextBoss",   "TextPanel",
                                  "AddHealth",   "AddAttack",  "ContinueGame",
                                  "ButHealth",   "ButAttack",  "Replay",
                                  "PlayBut",     "LaserShield"};

} // namespace

GameObject* Autopilot::Named(std::string_view name) const {
    const auto it = nameIndex_.find(name);
    return it == nameIndex_.end() ? nullptr : named_[size_t(it->second)];
}

// A cooldown fill of the HUD: ready when it is hidden or empty.
bool Autopilot::Ready(const char* name) const {
    GameObject* o = Named(name);
    if (!o) return true;
    const auto* img = o->Get<Image>();
    return !img || img->fillAmount() <= 0.001f;
}

bool AutopilotSkill::Parse(const std::string& text, AutopilotSkill& out, std::string& err) {
    if (text == "strong") {
        out = {0.05, 0.02};
        return true;
    }
    if (text == "weak") {
        out = {0.30, 0.08};
        return true;
    }
    const size_t comma = text.find(',');
    if (comma != std::string::npos) {
        char* e1 = nullptr;
        char* e2 = nullptr;
        const std::string a = text.substr(0, comma), b = text.substr(comma + 1);
        const double r = std::strtod(a.c_str(), &e1), m = std::strtod(b.c_str(), &e2);
        if (!a.empty() && !b.empty() && *e1 == 0 && *e2 == 0 && std::isfinite(r) && std::isfinite(m) && r >= 0 &&
            r <= 2 && m >= 0 && m <= 1) {
            out = {r, m};
            return true;
        }
    }
    err = "--autopilot-skill must be strong, weak or REACTION,AIMERROR (seconds 0..2, 0..1), not '" + text + "'";
    return false;
}

Autopilot::Autopilot(AutopilotSkill skill, uint64_t seed) : skill_(skill), rng_(seed * 0x9E3779B97F4A7C15ull + 7) {
    for (const char* n : kNames) {
        nameIndex_.emplace(n, int(nameIndex_.size()));
        nameLengths_ |= uint64_t(1) << std::string_view(n).size();
    }
    named_.assign(nameIndex_.size(), nullptr);
    namedIds_.assign(nameIndex_.size(), ObjectId{});
}

void Autopilot::Press(Input& in, const char* button) {
    in.SetButton(InputSource::Script, button, true);
    releases_.push_back(button);
}

bool Autopilot::Clickable(World& w, const char* name) {
    // a button pressed a moment ago is given time to answer (panels fade out, scenes load); a
    // text goes on at a reading pace
    const auto last = clickedAt_.find(name);
    const double pause = std::string_view(name) == "TextPanel" ? 0.15 : 2.0;
    if (last != clickedAt_.end() && w.time().realTime < last->second + pause) return false;
    GameObject* o = Named(name);
    if (!o || !UIInteractable(o)) return false;
    if (auto* b = o->Get<Button>()) return b->interactable;
    const auto* img = o->Get<Image>();
    return img && !img->onClick.empty() && img->raycastTarget;
}

void Autopilot::Click(World& w, const char* name) {
    w.QueueClick(name);
    clickedAt_[name] = w.time().realTime;
    nextClick_ = w.time().realTime + 0.1;
}

namespace {
const TagId& BulletTag() {
    static const TagId t = InternTag("Bullet_Boss_1");
    return t;
}
const TagId& SpecialTag() {
    static const TagId t = InternTag("Bullet_Boss_Special_1");
    return t;
}
const TagId& WallTag() {
    static const TagId t = InternTag("Wall_Boss3");
    return t;
}
const TagId& PlayerTag() {
    static const TagId t = InternTag("Player");
    return t;
}
} // namespace

// The walk of the scene: what there is to watch (its shots, walls, the ship, the named controls).
void Autopilot::Collect(GameObject* o) {
    if (!o->activeInHierarchy()) return;
    // most objects are passed over on the length of their name alone
    const std::string& name = o->name();
    if (name.size() < 64 && (nameLengths_ >> name.size() & 1))
        if (const auto it = nameIndex_.find(std::string_view(name)); it != nameIndex_.end())
            if (namedIds_[size_t(it->second)].gen == 0) namedIds_[size_t(it->second)] = o->id();
    if (shipId_.gen == 0 && o->CompareTag(PlayerTag())) shipId_ = o->id();
    if (o->Get<ShotPool>()) poolIds_.push_back(o->id());
    if (o->CompareTag(BulletTag()) || o->CompareTag(SpecialTag()) || o->CompareTag(WallTag()))
        watchIds_.push_back(o->id());
    for (GameObject* c : o->children()) Collect(c);
}

void Autopilot::Watch(GameObject* o, double now) {
    if (auto* pool = o->Get<ShotPool>(); pool && pool->enabled()) {
        const int n = pool->Live();
        for (int i = 0; i < n; ++i) {
            if (pool->AgeOf(i) < skill_.reaction) continue;
            threats_.push_back(
                {pool->PositionOf(i), pool->VelocityOf(i), pool->radius + 0.35f, Vec3(0), 1.f, false, false});
        }
    }
    const bool bullet = o->CompareTag(BulletTag()), special = o->CompareTag(SpecialTag()),
               wall = o->CompareTag(WallTag());
    if (!bullet && !special && !wall) return;
    Seen& s = seen_[o->id().Bits()];
    const Vec3 p = o->position();
    if (s.last <= 0 || now - s.last > 0.1) s = {p, now, now, float(skill_.aimError * noise_(rng_))};
    const double dt = now - s.last;
    const Vec3 v = dt > 1e-6 ? (p - s.pos) / float(dt) : Vec3(0);
    s.pos = p;
    s.last = now;
    if (now - s.first < skill_.reaction) return;
    Threat t{p, v, 0.6f, Vec3(0), 1.f, special, false, s.jitter};
    if (wall) {
        // a pillar: the box it stands in, seen from the ship
        t.weight = 8.f;
        if (auto* box = o->Get<BoxCollider>()) {
            t.p = o->TransformPoint(box->center);
            t.half = 0.5f * box->size * o->lossyScale();
        }
    }
    if (bullet && (Contains(o->name(), "aser") || Contains(o->name(), "azor"))) {
        t.laser = true;
        t.weight = 3.f;
        t.radius = 1.3f;
        t.v = o->forward(); // a beam: read along its line, not its flight
    }
    if (special) t.weight = 2.f;
    threats_.push_back(t);
}

void Autopilot::Look(World& w) {
    threats_.clear();
    // the whole scene is walked a few times a second (what comes up between is seen a moment
    // later, as a player's eye would); what it found is read every frame
    if (walkIn_-- <= 0) {
        walkIn_ = kWalkEvery - 1;
        std::fill(namedIds_.begin(), namedIds_.end(), ObjectId{});
        shipId_ = {};
        poolIds_.clear();
        watchIds_.clear();
        for (GameObject* r : w.roots()) Collect(r);
    }
    auto live = [&w](ObjectId id) -> GameObject* {
        GameObject* o = id.gen ? w.Resolve(id) : nullptr;
        return o && o->activeInHierarchy() ? o : nullptr;
    };
    for (size_t i = 0; i < namedIds_.size(); ++i) named_[i] = live(namedIds_[i]);
    ship_ = live(shipId_);
    const double now = w.time().gameTime;
    for (ObjectId id : poolIds_)
        if (GameObject* o = live(id)) Watch(o, now);
    for (ObjectId id : watchIds_)
        if (GameObject* o = live(id)) Watch(o, now);
    // forget what is gone
    for (auto it = seen_.begin(); it != seen_.end();)
        it = now - it->second.last > 1.0 ? seen_.erase(it) : std::next(it);
    ring_.clear();
    if (GameObject* ring = Named("Ring"))
        for (GameObject* c : ring->children()) ring_.push_back(c->position());
}

// How dangerous a spot of the ship's plane is over the next `horizon` seconds.
// Where each threat crosses the ship's plane (the ring's), and when: read once a frame for every
// spot the ship might go to.
void Autopilot::Project(float planeZ) {
    hazards_.clear();
    for (const Threat& t : threats_) {
        if (t.special) continue; // met with the shield, not dodged
        Vec3 q;
        float eta = 0;
        if (t.laser) {
            if (std::abs(t.v.z) < 0.05f) continue;
            q = t.p + t.v * ((planeZ - t.p.z) / t.v.z);
        } else {
            const float dz = t.p.z - planeZ;
            if (std::abs(dz) < 0.8f) eta = 0;
            else if (t.v.z < -0.1f && dz > 0) eta = dz / -t.v.z;
            else continue;
            if (eta > kHorizon * (t.half.x > 0 ? 1.6f : 1.f)) continue; // beyond every look ahead
            q = t.p + t.v * eta;
        }
        const float r = t.radius + 0.7f;
        hazards_.push_back(
            {q.x, q.y, eta, t.laser ? -1.f : (t.half.x > 0 ? 1.6f : 1.f), t.half.x, t.half.y, r * r, t.weight});
    }
}

// How dangerous a spot of the ship's plane is over the next `horizon` seconds.
float Autopilot::Danger(const Vec3& at, float horizon) const {
    float d = 0;
    for (const Hazard& h : hazards_) {
        if (h.reach > 0 && h.eta > horizon * h.reach) continue;
        const float dx = std::max(0.f, std::abs(h.x - at.x) - h.halfX),
                    dy = std::max(0.f, std::abs(h.y - at.y) - h.halfY);
        float k;
        if (h.halfX > 0) {
            // a wall is all or nothing: clear of the ship's body, or not
            const float gap = std::sqrt(dx * dx + dy * dy) - kShipRadius;
            k = gap <= 0 ? 1.f : std::exp(-(gap * gap) / 0.02f);
        } else {
            k = std::exp(-(dx * dx + dy * dy) / h.r2);
        }
        d += h.weight * k / (0.25f + h.eta);
    }
    return d;
}

void Autopilot::Play(World& w, Input& in, GameObject* ship) {
    const double now = w.time().gameTime;
    const Vec3 ps = ship->position();
    const int n = int(ring_.size());
    if (n < 2) return;
    Project(ps.z);

    // where on the ring the ship is, as a fractional waypoint number
    ringLoop_ = n > 2 && glm::distance(ring_.front(), ring_.back()) < 1.5f * glm::distance(ring_[0], ring_[1]);
    const bool loop = ringLoop_;
    const float pos = RingPos(ps);
    ringPos_ = pos;

    // the HUD's fills say when a skill is back; a button that still looks cool is tried again now
    // and then all the same (a press on a button that is not back does nothing)
    // (paced on real time: the tutorial's slow motion all but stops the game's clock)
    const double real = w.time().realTime;
    const bool dashReady = (Ready("Dash_CD") || real - lastDash_ > 1.0) && real - lastDash_ > 0.3;
    const bool shieldReady = (Ready("Shield_CD") || real - lastShield_ > 1.0) && real - lastShield_ > 0.25;
    if (Drill(w, in, ship, dashReady, shieldReady)) return;

    // the safest spot of the ring (the waypoints and three stops between each two), near ones first
    const float hereDanger = Danger(ps, kHorizon);
    constexpr int kSub = 4;
    const int m = loop ? n * kSub : (n - 1) * kSub + 1;
    auto spot = [&](int k) {
        const int i = k / kSub, j = loop ? (i + 1) % n : std::min(i + 1, n - 1);
        const float f = float(k % kSub) / kSub;
        return ring_[size_t(i)] * (1 - f) + ring_[size_t(j)] * f;
    };
    far_.resize(size_t(m));
    pass_.resize(size_t(m));
    for (int k = 0; k < m; ++k) {
        const Vec3 p = spot(k);
        far_[size_t(k)] = Danger(p, kHorizon);
        pass_[size_t(k)] = Danger(p, kPassHorizon);
    }
    auto deltaTo = [&](float to) {
        float d = to - pos;
        if (loop) {
            while (d > n / 2.f) d -= float(n);
            while (d < -n / 2.f) d += float(n);
        }
        return d;
    };
    int best = 0;
    float bestCost = 1e30f;
    for (int k = 0; k < m; ++k) {
        const float dk = deltaTo(float(k) / kSub), steps = std::abs(dk);
        float cost = far_[size_t(k)] + 0.12f * steps;
        // on the way there: what the ship passes through
        for (int j = 1; j < int(steps * kSub); ++j) {
            const int idx = int(std::lround((pos + (dk > 0 ? 1.f : -1.f) * float(j) / kSub) * kSub));
            cost += 0.5f * pass_[size_t(loop ? ((idx % m) + m) % m : std::clamp(idx, 0, m - 1))];
        }
        if (target_ >= 0 && std::abs(k - target_) <= 1) cost -= 0.15f; // keep to a plan
        if (cost < bestCost) bestCost = cost, best = k;
    }
    target_ = best;
    const float d = deltaTo(float(best) / kSub);
    float axis = std::abs(d) < 0.06f ? 0.f : (d > 0 ? 1.f : -1.f);
    // let go in time: the steering eases back to rest, and the ship coasts meanwhile
    const float held = in.GetAxis("Horizontal");
    const float coast = held * held / (2 * Input::kGravity) / kStepTime;
    if (axis != 0 && held * axis > 0 && std::abs(d) <= coast + 0.03f) axis = 0;

    // dash: out of a spot about to be hit, or through a laser to a far waypoint
    if (dashAt_ >= 0 && now >= dashAt_) {
        if (axis != 0) Press(in, "Fire2"), lastDash_ = w.time().realTime;
        dashAt_ = -1;
    } else if (dashReady && axis != 0 && hereDanger > 2.5f && std::abs(d) >= 1.5f) {
        dashAt_ = now + 1.0 / 60; // once the axis is held
    }

    // shield: a special shot about to land, else a hit that cannot be dodged
    bool specialComing = false;
    for (const Threat& t : threats_) {
        if (!t.special) continue;
        const float dist = glm::distance(t.p, ps);
        const Vec3 to = glm::normalize(ps - t.p + Vec3(0, 0, 1e-4f));
        const float closing = glm::dot(t.v, to);
        if (closing <= 0.5f) continue;
        specialComing = true;
        const double eta = dist / closing;
        if (eta < kCatchLead + t.jitter) shieldAt_ = now;
    }
    if (shieldAt_ >= 0 && now >= shieldAt_) {
        if (shieldReady) Press(in, "Fire3"), lastShield_ = w.time().realTime;
        shieldAt_ = -1;
    } else if (!specialComing && shieldAt_ < 0 && shieldReady && Danger(ps, 0.2f) > 3.f &&
               Danger(spot(best), 0.2f) > 1.5f) {
        Press(in, "Fire3"), lastShield_ = w.time().realTime;
    }
    if (!specialComing) shieldAt_ = -1;

    axis_ = axis;
    in.SetAxis(InputSource::Script, "Horizontal", axis, false);
}

// A point's place along the ring, in waypoints (2.5: halfway from the third to the fourth).
float Autopilot::RingPos(const Vec3& at) const {
    const int n = int(ring_.size());
    int nearest = 0;
    for (int i = 1; i < n; ++i)
        if (glm::distance(at, ring_[size_t(i)]) < glm::distance(at, ring_[size_t(nearest)])) nearest = i;
    float pos = float(nearest);
    const int nb[2] = {ringLoop_ ? (nearest + 1) % n : std::min(nearest + 1, n - 1),
                       ringLoop_ ? (nearest + n - 1) % n : std::max(nearest - 1, 0)};
    for (int k = 0; k < 2; ++k) {
        if (nb[k] == nearest) continue;
        const Vec3 a = ring_[size_t(nearest)], b = ring_[size_t(nb[k])];
        const float len2 = glm::dot(b - a, b - a);
        const float f = len2 > 0 ? glm::dot(at - a, b - a) / len2 : 0;
        if (f > 0.02f) pos += (k == 0 ? 1.f : -1.f) * std::min(f, 1.f);
    }
    return pos;
}

// The axis that takes the ship round the ring to the waypoint nearest `at` (0 once there).
float Autopilot::SteerToward(const Vec3& at, const Vec3& ps) const {
    (void)ps;
    if (ring_.size() < 2) return 0;
    // right is toward higher waypoints; round a closed ring the short way
    float d = RingPos(at) - ringPos_;
    const float n = float(ring_.size());
    if (ringLoop_) {
        while (d > n / 2) d -= n;
        while (d < -n / 2) d += n;
    }
    const float step = glm::distance(ring_[0], ring_[1]);
    if (std::abs(d) * step < 0.15f) return 0;
    return d > 0 ? 1.f : -1.f;
}

bool Autopilot::SteerOnly(Input& in, float axis) {
    axis_ = axis;
    in.SetAxis(InputSource::Script, "Horizontal", axis, false);
    return true;
}

bool Autopilot::Drill(World& w, Input& in, GameObject* ship, bool dashReady, bool shieldReady) {
    GameObject* goal = Named("GoalText");
    const Text* text = goal ? goal->Get<Text>() : nullptr;
    if (!text || text->text.empty()) return false;
    const std::string& g = text->text;
    const double now = w.time().gameTime;
    const Vec3 ps = ship->position();
    float axis = 0;
    if (Contains(g, "Steer")) {
        // left and right, a second each
        axis = std::fmod(now - steerSince_, 2.0) < 1.0 ? 1.f : -1.f;
    } else if (Contains(g, "Dash while steering")) {
        axis = 1;
        if (dashReady && in.GetAxisRaw("Horizontal") != 0) Press(in, "Fire2"), lastDash_ = w.time().realTime;
    } else if (Contains(g, "HyperDash")) {
        // the laser wall sweeps across the ring: a dash through it as it reaches the ship
        if (GameObject* laser = Named("LaserDash")) {
            const float x = laser->position().x, dx = x - ps.x;
            const float vx = lastLaserX_ > -1e8f ? (x - lastLaserX_) * 60.f : 0.f;
            lastLaserX_ = x;
            // the wall catches a ship that leaves it unguarded: let it reach the ship, then dash
            // out against its sweep while the dash guards the ship
            if (dashReady && vx != 0 && std::abs(dx) < 0.25f) {
                axis = vx < 0 ? 1.f : -1.f;
                Press(in, "Fire2");
                lastDash_ = w.time().realTime;
            }
        } else {
            lastLaserX_ = -1e9f;
        }
    } else if (Contains(g, "Raise the Hypershield") || Contains(g, "Catch the orb")) {
        if (shieldReady) Press(in, "Fire3"), lastShield_ = w.time().realTime;
    } else if (Contains(g, "block the laser")) {
        // the beam comes down the road all at once: the shield goes up as it shows, and once one
        // has been blocked, a little before the next is due (they come back at a steady beat)
        GameObject* beam = Named("LaserShield");
        const bool shown = beam != nullptr;
        if (beamShown_ && !shown) beamGone_ = now;
        beamShown_ = shown;
        const bool due = beamGone_ >= 0 && now - beamGone_ > kBeamBeat - 0.3;
        bool near = false;
        if (beam) {
            // into the beam, shield first
            const Vec3 b = beam->position();
            axis = SteerToward(Vec3(b.x, ps.y < 0 ? -3.2f : 3.2f, ps.z), ps);
            near = std::abs(b.x - ps.x) < 1.0f;
        }
        if (shieldReady && (near || due)) Press(in, "Fire3"), lastShield_ = w.time().realTime;
    } else if (Contains(g, "health bar")) {
        // face the boss: the waypoint under it
        if (GameObject* boss = Named("BossTutor")) {
            axis = SteerToward(boss->position(), ps);
        }
        return SteerOnly(in, axis);
    } else {
        return false; // catching orbs: the shield does it as in a fight
    }
    return SteerOnly(in, axis);
}

void Autopilot::Interface(World& w) {
    const double real = w.time().realTime;
    if (real < nextClick_) return;
    // covers, titles, texts and panels, in the order they stand in front of each other
    static const char* const kTaps[] = {"EnableFirstLaunchPanel", "Play", "NextBoss", "TextPanel"};
    for (const char* name : kTaps)
        if (Clickable(w, name)) return Click(w, name);
    // the stat-up choice: health when hurt, else attack; then go on
    if (GameObject* choice = Named("ChoicePanel")) {
        (void)choice;
        if (!pickedStat_) {
            const char* pick = StaticVal::playerhealth < 8.f ? "AddHealth" : "AddAttack";
            if (Clickable(w, pick)) {
                pickedStat_ = true;
                return Click(w, pick);
            }
        } else if (Clickable(w, "ContinueGame")) {
            pickedStat_ = false;
            return Click(w, "ContinueGame");
        }
    }
    // charges: heal when low, attack whenever it is ready
    if (w.time().gameTime >= nextCharge_) {
        if (StaticVal::playerhealth <= 5.f && Clickable(w, "ButHealth")) {
            nextCharge_ = w.time().gameTime + 1.0;
            return Click(w, "ButHealth");
        }
        if (Clickable(w, "ButAttack")) {
            nextCharge_ = w.time().gameTime + 1.0;
            return Click(w, "ButAttack");
        }
    }
    // the lose panel: play the boss again (a phase played on its own ends there)
    if (Named("TextLose")) {
        if (startedAlone_) {
            done_ = true;
            why_ = "lost";
            return;
        }
        if (Clickable(w, "Replay")) return Click(w, "Replay");
    }
    // the menu: play what its page offers
    if (CurrentStage().IsMenu() && Clickable(w, "PlayBut")) return Click(w, "PlayBut");
}

void Autopilot::Step(World& w, Input& in) {
    for (const char* b : releases_) in.SetButton(InputSource::Script, b, false);
    releases_.clear();
    if (done_) return;
    const StageTable& table = Stages();
    const int index = w.activeSceneIndex();
    const StageEntry& e = table.At(index);
    if (index != scene_) {
        const StageEntry& was = table.At(scene_);
        if (startScene_ == -2) {
            startScene_ = index;
            startedAlone_ = !e.IsMenu();
        } else if (startedAlone_ && !(e.IsPhase() && was.IsPhase() && e.boss == was.boss)) {
            // a run started on a phase plays on to the boss's end
            done_ = true;
            why_ = "won";
            return;
        }
        if (was.IsPhase() && was.lastPhase && e.IsMenu()) ++bossesWon_;
        if (e.IsMenu() && bossesWon_ >= table.BossCount() && table.BossCount() > 0) {
            done_ = true;
            why_ = "every boss beaten";
            return;
        }
        scene_ = index;
        walkIn_ = 0;
        beamShown_ = false;
        beamGone_ = -1;
        seen_.clear();
        target_ = -1;
        shieldAt_ = dashAt_ = -1;
    }
    Look(w);
    if (ship_) Play(w, in, ship_);
    Interface(w);
}

} // namespace rf
