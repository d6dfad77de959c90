// A wave craft: it rides in an animated container (its parent), which travels and is pooled.
#pragma once

#include "stage/MinorCraft.hpp"

namespace rf {

class Enemy2Script : public MinorCraft {
protected:
    GameObject* Carrier() const override { return gameObject()->parent(); }
};

} // namespace rf
