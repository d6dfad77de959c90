// The process-wide game state has no per-object state; this file keeps it in the game library.
#include "state/StaticVal.hpp"
