// A trail toward an object.
#include "stage/TrailController.hpp"

#include <cmath>

namespace rf {

void TrailController::OnCreate() {
    line = gameObject()->Get<LineRenderer>();
    points = {gameObject()->position()};
    if (LineRenderer* l = line.get()) {
        l->useWorldSpace = true;
        l->SetPositions(points);
    }
}

void TrailController::AddPoint(Vec3 position) {
    points.insert(points.begin() + std::min<std::ptrdiff_t>(1, std::ptrdiff_t(points.size())), position);
}

void TrailController::OnUpdate() {
    if (EndPos && player) EndPos->SetPosition(MoveTowards(EndPos->position(), player->position(), DeltaTime() * 1.f));
    if (EndPos) {
        const int n = int(EndPos->localPosition().x); // toward zero
        // In single precision only n = 0 divides evenly by 0.1, so one point is ever recorded:
        // the first time the end's local x lies strictly between -1 and 1.
        if (std::fmod(float(n), 0.1f) == 0.f && linecounter == n) {
            AddPoint(EndPos->position());
            ++linecounter;
        }
    }
    if (points.empty()) points.push_back(gameObject()->position());
    points[0] = gameObject()->position();
    if (LineRenderer* l = line.get()) l->SetPositions(points);
}

RF_CLASS(TrailController) {
    c.Field("player", &TrailController::player)
        .Field("EndPos", &TrailController::EndPos)
        .Field("linecounter", &TrailController::linecounter);
}

} // namespace rf
