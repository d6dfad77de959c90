// Everything a behaviour of the game includes: objects, behaviours and their registry, the
// world and its time, sequences, the engine's components, input, maths and random numbers.
#pragma once

#include "platform/components.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/mathx.hpp"
#include "platform/object.hpp"
#include "platform/prefs.hpp"
#include "platform/random.hpp"
#include "platform/registry.hpp"
#include "platform/sequence.hpp"
#include "platform/services.hpp"
#include "platform/ui_focus.hpp"
#include "platform/world.hpp"
