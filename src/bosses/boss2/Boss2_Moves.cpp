// What Boss 2's phase behaviours share.
#include "bosses/boss2/Boss2_Moves.hpp"

namespace rf::boss2 {

// Gives the phase behaviours a two-way walk, a weighted draw and switches for pattern controllers.
// The caller owns Move: WalkStep reverses it in place and ShowWalk turns it into animator bools.
// reach must be at least kWalkTurn, or the boss halts at reach and never turns.
void WalkStep(GameObject* boss, int& Move, float reach, float dt) {
    if (!boss) return;
    const Vec3 p = boss->position();
    if (Move == 1) {
        if (p.x < kWalkTurn) boss->SetPosition(MoveTowards(p, Vec3(reach, p.y, p.z), kWalkSpeed * dt));
        else Move = 2;
    } else if (Move == 2) {
        if (p.x > -kWalkTurn) boss->SetPosition(MoveTowards(p, Vec3(-reach, p.y, p.z), kWalkSpeed * dt));
        else Move = 1;
    }
}

void ShowWalk(Animator* anim, int Move) {
    if (!anim) return;
    anim->SetBool("moveRight", Move == 1);
    anim->SetBool("moveLeft", Move == 2);
}

int WeightedPick(const std::vector<int>& weights, size_t count) {
    auto weight = [&](size_t i) { return i < weights.size() ? weights[i] : 0; };
    int sum = 0;
    for (size_t i = 0; i < count; ++i) sum += weight(i);
    int r = GlobalRandom().Range(1, sum);
    for (size_t i = 0; i < count; ++i) {
        // With weights 3, 2 and 2, a draw of 4 leaves 1 after the first and -1 after the second,
        // so index 1 is picked.
        r -= weight(i);
        if (r <= 0) return int(i);
    }
    return -1;
}

void StartPattern(ShotController* c) {
    if (!c) return;
    c->gameObject()->SetActive(true);
    c->StartShoot();
}

void StopPatterns(const std::vector<Ref<ShotController>>& controllers) {
    for (const Ref<ShotController>& c : controllers) {
        if (!c) continue;
        c->StopShoot();
        c->gameObject()->SetActive(false);
    }
}

} // namespace rf::boss2
