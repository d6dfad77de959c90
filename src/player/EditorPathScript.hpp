// The ring of waypoints the ship slides along (also used by the dash and by homing bullets).
#pragma once

#include "platform/platform.hpp"

namespace rf {

class EditorPathScript : public Behaviour {
public:
    bool Loop = false; // closed ring: after the last waypoint comes the first
    bool flat = false; // the ship does not roll to follow the ring
    Color rayColor{1, 1, 1, 1};
    std::vector<ObjRef> path_objs; // the waypoints, in ring order

    int Count() const { return int(path_objs.size()); }
    // Position of waypoint i; the origin when the index or the waypoint is missing.
    Vec3 WaypointPosition(int i) const;
    bool HasWaypoint(int i) const;
};

} // namespace rf
