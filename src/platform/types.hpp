// Basic value types shared by the engine layer and the game.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <string>
#include <variant>

namespace rf {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Linear RGBA colour, each channel 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

// An argument of a call made by name (scheduled calls, animation events, interface bindings).
// Object references are carried as the object's handle bits (see ObjectId in scene.hpp).
struct ObjectArg {
    uint64_t bits = 0;
    bool operator==(const ObjectArg&) const = default;
};
using Value = std::variant<std::monostate, int, float, std::string, bool, ObjectArg>;

enum class ValueKind { None, Int, Float, String, Bool, Object };
inline ValueKind KindOf(const Value& v) { return static_cast<ValueKind>(v.index()); }

} // namespace rf
