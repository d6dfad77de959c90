// The ring of waypoints.
#include "player/EditorPathScript.hpp"

namespace rf {

// Guards waypoint access against a negative index, one beyond the list and an empty entry.
// WaypointPosition logs those and returns the origin, so callers use HasWaypoint to tell a missing
// waypoint from one at the origin.
bool EditorPathScript::HasWaypoint(int i) const { return i >= 0 && i < int(path_objs.size()) && path_objs[size_t(i)]; }

Vec3 EditorPathScript::WaypointPosition(int i) const {
    if (!HasWaypoint(i)) {
        LogOnce("EditorPathScript: no waypoint " + std::to_string(i));
        return Vec3(0);
    }
    return path_objs[size_t(i)]->position();
}

RF_CLASS(EditorPathScript) {
    c.Field("Loop", &EditorPathScript::Loop)
        .Field("flat", &EditorPathScript::flat)
        .Field("rayColor", &EditorPathScript::rayColor)
        .Field("path_objs", &EditorPathScript::path_objs);
}

} // namespace rf
