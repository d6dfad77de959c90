// The values that outlive a scene: road speed, the player's health and stat-up charges, the
// attack bonus, the opening and first-launch flags and the screen size the menu chose.
#pragma once

namespace rf {

struct StaticVal {
    static inline bool firstLaunch = true;
    static inline bool dash = false;
    static inline float RoadSpeed = 45;
    static inline float InitialRoadSpeed = 45; // what the road goes back to when it is created
    static inline bool spawnBuilding = false;
    static inline float playerhealth = 10; // 10 is full health
    static inline float cpd = 0;           // bonus damage of every hit while a boost runs
    static inline int sHeight = 0;         // pixels; 0 until the menu has chosen
    static inline int sWidht = 0;
    static inline int healthStatUp = 0; // stored heal charges, 0..2
    static inline int attackStatUp = 0; // stored attack charges, 0..2
    static inline bool attackStatUpActive = false;

    // A new run: full health, no charges, no bonus, normal road speed, the opening will play.
    // firstLaunch, InitialRoadSpeed and the screen size stay.
    static void resetStaticVal() {
        playerhealth = 10;
        RoadSpeed = 45;
        spawnBuilding = false;
        dash = false;
        cpd = 0;
        healthStatUp = 0;
        attackStatUp = 0;
        attackStatUpActive = false;
    }
    // Back to the values of a fresh process (tests, and a headless run that starts a new game).
    static void ResetProcessState() {
        resetStaticVal();
        firstLaunch = true;
        InitialRoadSpeed = 45;
        sHeight = 0;
        sWidht = 0;
    }
};

} // namespace rf
