// A single minor craft: it is its own pooled object.
#pragma once

#include "stage/MinorCraft.hpp"

namespace rf {

class Enemy1Script : public MinorCraft {
protected:
    GameObject* Carrier() const override { return gameObject(); }
};

} // namespace rf
