// A line reaching for an object.
#include "stage/LineController.hpp"

namespace rf {

// Draws a line from this object to EndPos, which starts here and chases player at a limited speed.
void LineController::OnStart() {
    linerenderer = gameObject()->Get<LineRenderer>();
    if (EndPos) EndPos->SetPosition(gameObject()->position());
}

void LineController::OnUpdate() {
    if (!EndPos) return;
    // The step is capped at kReachSpeed times the frame time: 0.2 units in a 0.02 s frame.
    if (player) EndPos->SetPosition(MoveTowards(EndPos->position(), player->position(), DeltaTime() * kReachSpeed));
    if (LineRenderer* line = linerenderer.get()) {
        // Index 1 below needs a second point.
        if (line->positionCount() < 2) line->SetPositionCount(2);
        line->SetPosition(0, gameObject()->position());
        line->SetPosition(1, EndPos->position());
    }
}

RF_CLASS(LineController) { c.Field("player", &LineController::player).Field("EndPos", &LineController::EndPos); }

} // namespace rf
