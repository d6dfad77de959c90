// A hand-built scene that exercises everything the renderer draws: a night road with buildings,
// lit solids, a see-through ring, glowing shots in spiral streams, particle effects, a line
// renderer and an interface (clock, pips, a filling bar, on-screen controls with a cooldown sweep,
// and a panel with rich text, a button and a slider). The back end's screenshot tests, the render
// benchmark and scripts/screenshot.sh draw it.
#pragma once

#include "platform/components.hpp"
#include "platform/world.hpp"

#include <vector>

namespace rf::sdl {

struct ShowcaseOptions {
    int shots = 300;      // glowing shots in flight
    bool panel = true;    // the settings-style panel in the middle
    bool controls = true; // on-screen stick and buttons
};

struct Showcase {
    GameObject* camera = nullptr;
    GameObject* canvas = nullptr;
    GameObject* panel = nullptr;
    GameObject* button = nullptr;
    GameObject* slider = nullptr;
    GameObject* radial = nullptr;
    RichText* typed = nullptr;
    LineRenderer* beam = nullptr;
    std::vector<GameObject*> shots;
    std::vector<ParticleSystem*> effects;
    // Moves the shots and the beam to where they are at `seconds`.
    void Animate(double seconds);
};

Showcase BuildShowcase(World& w, const ShowcaseOptions& opts = {});

} // namespace rf::sdl
