// An object of the intro city.
#include "stage/DummyCitySlowMove.hpp"

#include "state/StaticVal.hpp"

namespace rf {

// Moves one piece of scenery toward negative z, in two modes chosen by firstTime. The first pass
// accelerates from speed up to the road's pace; later passes run at SpeedMove, copied from the
// road once at start. Past kGoneZ the object hides, and a looping one first schedules its own
// return with a new look.
void DummyCitySlowMove::OnCreate() {
    // the intro city shows only at the start of a run
    if (StaticVal::spawnBuilding) {
        firstTime = false;
        gameObject()->SetActive(false);
    }
}

void DummyCitySlowMove::OnStart() { SpeedMove = StaticVal::RoadSpeed; }

void DummyCitySlowMove::OnUpdate() {
    GameObject* o = gameObject();
    const float dt = DeltaTime();
    if (firstTime) {
        const float z = o->localPosition().z;
        // Gains 1 unit/s per second while beyond z 40 and 4 from there on: a 0.02 s frame adds
        // 0.02 or 0.08.
        if (speed < StaticVal::RoadSpeed) speed += (z <= kNearZ ? 4.f : 1.f) * dt;
        o->Translate(Vec3(0, 0, -speed * dt), Space::Self);
    } else {
        o->Translate(Vec3(0, 0, -SpeedMove * dt), Space::Self);
    }
    if (o->localPosition().z <= kGoneZ) {
        if (loop) {
            const int wait = GlobalRandom().Range(MinTime, MaxTime);
            Schedule("RandomizeObject", float(wait)); // runs although this object is hidden by then
        }
        // Cleared so that a returning object skips the slow approach and moves at SpeedMove.
        firstTime = false;
        o->SetActive(false);
    }
}

void DummyCitySlowMove::RandomizeObject() {
    // All looks go off first, so the previous one cannot stay visible beside the new pick.
    for (const ObjRef& look : OBJList)
        if (look) look->SetActive(false);
    if (!OBJList.empty()) {
        const int pick = GlobalRandom().Range(0, int(OBJList.size()));
        if (OBJList[size_t(pick)]) OBJList[size_t(pick)]->SetActive(true);
    }
    GameObject* o = gameObject();
    const Vec3 p = o->localPosition();
    o->SetLocalPosition(Vec3(p.x, p.y, kReturnZ));
    o->SetActive(true);
}

RF_CLASS(DummyCitySlowMove) {
    c.Field("speed", &DummyCitySlowMove::speed)
        .Field("firstTime", &DummyCitySlowMove::firstTime)
        .Field("loop", &DummyCitySlowMove::loop)
        .Field("RandomizeAppearTime", &DummyCitySlowMove::RandomizeAppearTime)
        .Field("MinTime", &DummyCitySlowMove::MinTime)
        .Field("MaxTime", &DummyCitySlowMove::MaxTime)
        .Field("SpeedMove", &DummyCitySlowMove::SpeedMove)
        .Field("OBJList", &DummyCitySlowMove::OBJList)
        .Op("RandomizeObject", &DummyCitySlowMove::RandomizeObject);
}

} // namespace rf
