// One obstacle row.
#include "stage/ObstacleTest.hpp"

#include "platform/sequence_helpers.hpp"
#include "stage/ObstacleManager.hpp"

#include <algorithm>

namespace rf {

void ObstacleTest::OnCreate() {
    if (GameObject* p = gameObject()->parent()) obsman = p->Get<ObstacleManager>();
}

void ObstacleTest::OnEnable() {
    GameObject* row = gameObject();
    const Vec3 p = row->localPosition();
    row->SetLocalPosition(Vec3(p.x, p.y, 0));
    const int lo = obsman ? obsman->minAppear : 5;
    const int hi = obsman ? obsman->maxAppear : 12;
    // A row with fewer blocks than the draw raises all it has, instead of looking for ever for a
    // block that is still down.
    int down = 0;
    for (GameObject* block : row->children()) down += !block->activeSelf();
    const int n = std::min(GlobalRandom().Range(lo, hi), down);
    RaiseBlocks(n);
    CutLongWalls(obsman ? obsman->maxInterlude : 3);
    WidenNarrowHoles(obsman ? obsman->minHide : 3);
}

void ObstacleTest::RaiseBlocks(int n) {
    GameObject* row = gameObject();
    const int count = row->childCount();
    counter = 0;
    while (counter < n) {
        GameObject* block = row->child(GlobalRandom().Range(0, count));
        if (block->activeSelf()) continue;
        block->SetActive(true);
        const Vec3 b = block->localPosition();
        block->SetLocalPosition(Vec3(b.x, kHiddenY, b.z));
        StartSequence(GoUpOBJ(block));
        ++counter;
    }
}

void ObstacleTest::CutLongWalls(int maxRun) {
    counterInterlude = 0;
    for (GameObject* block : gameObject()->children()) {
        if (!block->activeSelf()) {
            counterInterlude = 0;
            continue;
        }
        if (++counterInterlude > maxRun) {
            block->SetActive(false);
            counterInterlude = 0;
        }
    }
}

void ObstacleTest::WidenNarrowHoles(int minWidth) {
    GameObject* row = gameObject();
    const int last = row->childCount() - 1;
    if (last < 1) return; // a one-block row has no neighbour to open
    auto down = [row](int i) { return !row->child(i)->activeSelf(); };
    for (int i = 0; i <= last; ++i) {
        if (!down(i)) continue;
        hideCounter = 1;
        if (i > 0 && hideCounter < minWidth && down(i - 1)) ++hideCounter;
        if (i < last && hideCounter < minWidth && down(i + 1)) ++hideCounter;
        if (hideCounter != 1) continue;
        // a hole one block wide: open a neighbour too
        const bool next = GlobalRandom().Range(0, 2) == 0;
        const int open = next ? (i == last ? i - 1 : i + 1) : (i == 0 ? 1 : i - 1);
        row->child(open)->SetActive(false);
    }
}

Sequence ObstacleTest::GoUpOBJ(ObjRef block) {
    const float h = GlobalRandom().Range(2.3f, 2.5f);
    const int turn = GlobalRandom().Range(0, 4);
    if (block) block->SetEulerAngles(Vec3(0, float(turn) * 90.f, 0));
    const bool flat = obsman && obsman->flat;
    // the rise speeds up as it goes: each step may move as far as the time since the start
    co_await Tween(1.f, GameClock(), Pass::EndOfFrame, [block, h, flat](TweenStep s) {
        if (!block) return false;
        const Vec3 p = block->localPosition();
        block->SetLocalPosition(MoveTowards(p, Vec3(p.x, flat ? kFlatY : h, p.z), s.elapsed));
        return true;
    });
}

void ObstacleTest::OnUpdate() {
    GameObject* row = gameObject();
    row->Translate(Vec3(0, 0, -kSpeed * DeltaTime()));
    if (row->position().z <= kGoneZ) row->SetActive(false);
}

void ObstacleTest::OnDisable() {
    // ready for the next time it is sent
    for (GameObject* block : gameObject()->children()) block->SetActive(false);
}

void ObstacleTest::enableObj() { gameObject()->SetActive(true); }

RF_CLASS(ObstacleTest) {
    c.Field("counter", &ObstacleTest::counter)
        .Field("counterInterlude", &ObstacleTest::counterInterlude)
        .Field("hideCounter", &ObstacleTest::hideCounter)
        .Field("obsman", &ObstacleTest::obsman)
        .Op("enableObj", &ObstacleTest::enableObj);
}

} // namespace rf
