// Mesh geometry on the CPU: the built-in primitives, models read from data/meshes/NAME.obj, and the
// bounds provider that gives renderers their world bounds (also in runs without a window).
#pragma once

#include "platform/components.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rf::sdl {

struct MeshVertex {
    Vec3 pos;
    Vec3 normal;
    Vec2 uv;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices; // triangles, counter-clockwise seen from outside
    Bounds bounds;
    bool doubleSided = false; // flat sheets (quad, plane) are seen from both sides
    void ComputeBounds();
};

// Detail levels of the round primitives: 0 the finest. Flat-sided shapes have one level, planes two.
inline constexpr int kMeshLods = 4;

// The built-in shapes, unit sized like their bounds in components.cpp. False for an unknown name.
bool BuildPrimitive(const std::string& name, int lod, MeshData& out);
bool IsPrimitiveName(const std::string& name);
// How many levels the primitive has.
int PrimitiveLodCount(const std::string& name);

// Wavefront OBJ: v / vt / vn / f (polygons are fanned, negative indices allowed). Files are taken as
// exported by common modelling tools (right-handed, +Y up, facing -Z): x is mirrored into the
// engine's left-handed axes and the winding reversed to match. Faces without normals get flat ones.
bool ParseObj(const std::string& text, MeshData& out, std::string& error);
bool LoadObjFile(const std::string& path, MeshData& out, std::string& error);

// Meshes by name: primitives first, then data/meshes/NAME.obj (read once; a missing or bad file is
// logged once and reads as "not found").
class MeshLibrary {
public:
    explicit MeshLibrary(std::string dataDir) : dataDir_(std::move(dataDir)) {}
    // nullptr when the name is neither a primitive nor a readable model.
    std::shared_ptr<const MeshData> Get(const std::string& name, int lod = 0);
    bool BoundsOf(const std::string& name, Bounds& out);
    const std::string& dataDir() const { return dataDir_; }

private:
    std::string dataDir_;
    std::mutex mu_;
    std::map<std::pair<std::string, int>, std::shared_ptr<const MeshData>> cache_;
};

// Makes MeshRenderer::LocalBounds know the models of dataDir (headless runs call it too).
void InstallMeshBounds(const std::string& dataDir);
MeshLibrary* InstalledMeshLibrary();

} // namespace rf::sdl
