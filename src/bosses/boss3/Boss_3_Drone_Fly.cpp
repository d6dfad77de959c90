// A flying drone of boss 3.
#include "bosses/boss3/Boss_3_Drone_Fly.hpp"

#include "platform/sequence_helpers.hpp"

namespace rf {

void Boss_3_Drone_Fly::OnStart() {
    NeutralPos = Vec3(0);
    GoalPos = gameObject()->localPosition();
    gameObject()->SetLocalPosition(NeutralPos);
}

void Boss_3_Drone_Fly::MoveToPosFunc() {
    if (gameObject()->activeInHierarchy()) StartSequence(MoveToPos());
}

Sequence Boss_3_Drone_Fly::MoveToPos() {
    world().Trace("drone_fly_out", {{"drone", gameObject()->name()}});
    // each step may cover half the time since the start: slow off the mark, then quick
    co_await Tween(kFlightTime, GameClock(), Pass::EndOfFrame, [this](TweenStep s) {
        GameObject* o = gameObject();
        o->SetLocalPosition(MoveTowards(o->localPosition(), GoalPos, s.elapsed / 2));
    });
}

RF_CLASS(Boss_3_Drone_Fly) {
    c.Field("GoalPos", &Boss_3_Drone_Fly::GoalPos)
        .Field("NeutralPos", &Boss_3_Drone_Fly::NeutralPos)
        .Op("MoveToPosFunc", &Boss_3_Drone_Fly::MoveToPosFunc)
        .Seq("MoveToPos", &Boss_3_Drone_Fly::MoveToPos);
}

} // namespace rf
