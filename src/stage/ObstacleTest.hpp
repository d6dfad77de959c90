// One obstacle row: a line of blocks across the ship's ring. When sent it raises a random choice
// of its blocks, keeping walls short and holes wide enough to fly through, and slides toward the
// camera until it has passed.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class ObstacleManager;

class ObstacleTest : public Behaviour {
public:
    int counter = 0;          // blocks raised so far in this set-up
    int counterInterlude = 0; // length of the current run of raised blocks
    int hideCounter = 0;      // width of the gap being examined
    Ref<ObstacleManager> obsman;

    static constexpr float kSpeed = 10;      // units per second toward the camera
    static constexpr float kGoneZ = -25;     // world z at which the row has passed
    static constexpr float kHiddenY = -7.5f; // local height of a block under the floor
    static constexpr float kFlatY = -5;      // local height of a raised block in a flat row

    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate() override;
    void OnDisable() override;

    void enableObj();
    Sequence GoUpOBJ(ObjRef block);

private:
    void RaiseBlocks(int n);
    void CutLongWalls(int maxRun);
    void WidenNarrowHoles(int minWidth);
};

} // namespace rf
