// Built-in shapes, OBJ models and the bounds provider.
#include "platform/sdl/mesh_data.hpp"

#include "platform/file_io.hpp"
#include "platform/log.hpp"
#include "platform/paths.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <tuple>
#include <unordered_map>

namespace rf::sdl {
namespace {

constexpr float kPi = 3.14159265358979f;

// Appends to the mesh it refers to, which must outlive it. Indices count from the start of that
// mesh, so several parts can be added one after another.
struct Builder {
    MeshData& m;
    uint32_t Add(Vec3 p, Vec3 n, Vec2 uv) {
        m.vertices.push_back({p, n, uv});
        return uint32_t(m.vertices.size() - 1);
    }
    // Keeps every triangle counter-clockwise seen from the side its normals point to; drops slivers.
    void Tri(uint32_t a, uint32_t b, uint32_t c) {
        const MeshVertex &va = m.vertices[a], &vb = m.vertices[b], &vc = m.vertices[c];
        const Vec3 g = glm::cross(vb.pos - va.pos, vc.pos - va.pos);
        // g is twice the triangle's area in length, so this drops areas below about 5e-8. A right
        // triangle with legs of 0.0003 gives 9e-8, squared 8.1e-15, and is left out; its vertices
        // stay in the mesh.
        if (glm::dot(g, g) < 1e-14f) return;
        if (glm::dot(g, va.normal + vb.normal + vc.normal) < 0) std::swap(b, c);
        m.indices.insert(m.indices.end(), {a, b, c});
    }
    // Corners go around the rim in either direction, since Tri turns each half by itself. Where
    // two neighbouring corners coincide, as at a sphere's pole, one half vanishes as a sliver and
    // the other remains.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
    // A flat face from a polygon's corners (any order around the rim).
    void FlatFace(std::initializer_list<Vec3> pts, Vec3 n) {
        std::vector<uint32_t> ids;
        // Every face gets vertices of its own, so its normal is not shared with the neighbours and
        // the edges stay sharp. Texture coordinates come from the position and may leave 0..1: the
        // pyramid's base reaches v = -0.5.
        for (const Vec3& p : pts) ids.push_back(Add(p, n, Vec2(p.x + 0.5f, p.y + p.z + 0.5f)));
        // A fan from the first corner, n corners giving n - 2 triangles; it covers the polygon
        // correctly only if that is convex.
        for (size_t i = 1; i + 1 < ids.size(); ++i) Tri(ids[0], ids[i], ids[i + 1]);
    }
};

// Rows of rings around the y axis joined into a closed surface: each row has a height, a radius
// and the normal's (radial, y) components.
struct Row {
    // v is the texture coordinate along the profile. nr and ny need not have unit length, as Lathe
    // normalises them.
    float y, r, nr, ny, v;
};
// Each row gets segments + 1 vertices: the last repeats the first position with u = 1 instead of
// 0, so the texture does not run backwards across the seam. Two rows of 8 segments give 18
// vertices and 16 triangles. The ends stay open unless the end rows have radius 0.
void Lathe(Builder& b, const std::vector<Row>& rows, int segments) {
    const uint32_t base = uint32_t(b.m.vertices.size());
    for (const Row& row : rows)
        for (int s = 0; s <= segments; ++s) {
            const float phi = 2 * kPi * float(s) / float(segments);
            const float c = std::cos(phi), sn = std::sin(phi);
            Vec3 n(row.nr * c, row.ny, row.nr * sn);
            // Normalising a zero vector would give NaN.
            if (glm::dot(n, n) > 0) n = glm::normalize(n);
            b.Add(Vec3(row.r * c, row.y, row.r * sn), n, Vec2(float(s) / float(segments), row.v));
        }
    const uint32_t stride = uint32_t(segments + 1);
    for (size_t r = 0; r + 1 < rows.size(); ++r)
        for (int s = 0; s < segments; ++s) {
            const uint32_t a = base + uint32_t(r) * stride + uint32_t(s);
            b.Quad(a, a + stride, a + stride + 1, a + 1);
        }
}

// A disc with its own rim vertices facing straight up or down (ny is 1 or -1). Sharing the side's
// rim would blend the normals and round off the edge.
void Cap(Builder& b, float y, float radius, int segments, float ny) {
    const uint32_t centre = b.Add(Vec3(0, y, 0), Vec3(0, ny, 0), Vec2(0.5f));
    std::vector<uint32_t> rim;
    for (int s = 0; s <= segments; ++s) {
        const float phi = 2 * kPi * float(s) / float(segments);
        rim.push_back(b.Add(Vec3(radius * std::cos(phi), y, radius * std::sin(phi)), Vec3(0, ny, 0),
                            Vec2(0.5f + 0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi))));
    }
    for (int s = 0; s < segments; ++s) b.Tri(centre, rim[size_t(s)], rim[size_t(s) + 1]);
}

// One entry per level of detail, finest first. If kMeshLods grew without new numbers here, the
// added entries would be 0 and the shapes would divide by it.
const int kRoundSegments[kMeshLods] = {32, 20, 12, 8};
const int kRoundRings[kMeshLods] = {16, 12, 8, 5};

// Rows run from the top pole down to the bottom one. Level 0 has 17 rows of 33 vertices, 561 in
// all, and 960 triangles: 1024 less the 64 that collapse at the poles.
void Sphere(Builder& b, int lod) {
    std::vector<Row> rows;
    const int rings = kRoundRings[lod];
    for (int r = 0; r <= rings; ++r) {
        const float th = kPi * float(r) / float(rings);
        rows.push_back(
            {0.5f * std::cos(th), 0.5f * std::sin(th), std::sin(th), std::cos(th), 1 - float(r) / float(rings)});
    }
    Lathe(b, rows, kRoundSegments[lod]);
}

// Two half spheres of radius 0.5 centred at y = 0.5 and y = -0.5, so the whole is 2 high. Each
// half brings its own equator row, and the band Lathe makes between those two is the straight
// side.
void Capsule(Builder& b, int lod) {
    std::vector<Row> rows;
    const int half = std::max(2, kRoundRings[lod] / 2);
    for (int i = 0; i <= half; ++i) { // top cap, equator included
        const float th = 0.5f * kPi * float(i) / float(half);
        rows.push_back({0.5f + 0.5f * std::cos(th), 0.5f * std::sin(th), std::sin(th), std::cos(th), 0});
    }
    for (int i = 0; i <= half; ++i) { // bottom cap, from the equator down
        const float th = 0.5f * kPi + 0.5f * kPi * float(i) / float(half);
        rows.push_back({-0.5f + 0.5f * std::cos(th), 0.5f * std::sin(th), std::sin(th), std::cos(th), 0});
    }
    // The texture coordinate follows the row number, not the height: the 6 rows of the coarsest
    // level get 1, 0.8, 0.6, 0.4, 0.2 and 0. It can only be filled in once the number of rows is
    // known.
    for (size_t i = 0; i < rows.size(); ++i) rows[i].v = 1 - float(i) / float(rows.size() - 1);
    Lathe(b, rows, kRoundSegments[lod]);
}

void Cylinder(Builder& b, int lod) {
    const int seg = kRoundSegments[lod];
    Lathe(b, {{0.5f, 0.5f, 1, 0, 1}, {-0.5f, 0.5f, 1, 0, 0}}, seg);
    Cap(b, 0.5f, 0.5f, seg, 1);
    Cap(b, -0.5f, 0.5f, seg, -1);
}

void Cone(Builder& b, int lod) {
    const int seg = kRoundSegments[lod];
    // Side normal of a cone of radius 0.5 and height 1: (1, 0.5) in (radial, y), normalised.
    const float l = std::sqrt(1.25f);
    // The tip is a whole row at radius 0, one vertex per segment, so each side strip keeps its own
    // slanted normal (about 0.894 outward, 0.447 up) right to the point.
    Lathe(b, {{0.5f, 0.0f, 1 / l, 0.5f / l, 1}, {-0.5f, 0.5f, 1 / l, 0.5f / l, 0}}, seg);
    Cap(b, -0.5f, 0.5f, seg, -1);
}

void Torus(Builder& b, int lod) {
    // The tube never has fewer than 6 sides: the coarsest level has 5 rings, which is raised to 6
    // and gives 9 x 7 = 63 vertices.
    const int major = kRoundSegments[lod], minor = std::max(6, kRoundRings[lod]);
    // Ring radius plus tube radius is 0.5, so the torus is 1 wide like the other round shapes, and
    // 0.3 high.
    const float R = 0.35f, r = 0.15f;
    const uint32_t base = uint32_t(b.m.vertices.size());
    for (int i = 0; i <= major; ++i) {
        const float u = 2 * kPi * float(i) / float(major);
        const Vec3 dir(std::cos(u), 0, std::sin(u));
        for (int j = 0; j <= minor; ++j) {
            const float v = 2 * kPi * float(j) / float(minor);
            const Vec3 n = dir * std::cos(v) + Vec3(0, std::sin(v), 0);
            b.Add(dir * R + n * r, n, Vec2(float(i) / float(major), float(j) / float(minor)));
        }
    }
    const uint32_t stride = uint32_t(minor + 1);
    for (int i = 0; i < major; ++i)
        for (int j = 0; j < minor; ++j) {
            const uint32_t a = base + uint32_t(i) * stride + uint32_t(j);
            b.Quad(a, a + stride, a + stride + 1, a + 1);
        }
}

void Cube(Builder& b) {
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis)
        for (int sgn = -1; sgn <= 1; sgn += 2) {
            Vec3 n(0);
            n[axis] = float(sgn);
            // u is some axis lying in the face and v, the cross product, is the other. For the top
            // face n = (0,1,0) and u = (1,0,0) give v = (0,0,-1). Four vertices per face make 24,
            // with no normal shared around a corner.
            const Vec3 u = axis == 0 ? Vec3(0, 0, 1) : (axis == 1 ? Vec3(1, 0, 0) : Vec3(1, 0, 0));
            const Vec3 v = glm::cross(n, u);
            const Vec3 c = n * h;
            const uint32_t a0 = b.Add(c - u * h - v * h, n, Vec2(0, 0));
            const uint32_t a1 = b.Add(c + u * h - v * h, n, Vec2(1, 0));
            const uint32_t a2 = b.Add(c + u * h + v * h, n, Vec2(1, 1));
            const uint32_t a3 = b.Add(c - u * h + v * h, n, Vec2(0, 1));
            b.Quad(a0, a1, a2, a3);
        }
}

void Octahedron(Builder& b) {
    const float h = 0.5f;
    for (int sx = -1; sx <= 1; sx += 2)
        for (int sy = -1; sy <= 1; sy += 2)
            for (int sz = -1; sz <= 1; sz += 2) {
                // One face for each combination of signs. Its three corners are equally far from
                // the centre, so the diagonal of that octant is the exact face normal.
                const Vec3 n = glm::normalize(Vec3(float(sx), float(sy), float(sz)));
                b.FlatFace({Vec3(float(sx) * h, 0, 0), Vec3(0, float(sy) * h, 0), Vec3(0, 0, float(sz) * h)}, n);
            }
}

void Pyramid(Builder& b) {
    const float h = 0.5f;
    const Vec3 apex(0, h, 0);
    const Vec3 c[4] = {{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}};
    for (int i = 0; i < 4; ++i) {
        const Vec3 a = c[i], d = c[(i + 1) % 4];
        Vec3 n = glm::normalize(glm::cross(d - a, apex - a));
        // The cross product's side depends on the corner order, so it is checked against the base
        // edge's midpoint. The first side gives (0,-0.5,1) before normalising and the midpoint is
        // (0,-0.5,-0.5): the product is negative, and the normal is turned to face outward.
        if (glm::dot(n, (a + d) * 0.5f) < 0) n = -n;
        b.FlatFace({a, d, apex}, n);
    }
    b.FlatFace({c[0], c[1], c[2], c[3]}, Vec3(0, -1, 0));
}

void Sheet(Builder& b, bool vertical, int lod) {
    // quad: in the x-y plane facing -z (towards a camera that looks along +z); plane: x-z, facing +y,
    // cut into a grid because planes are stretched into roads and floors and their fog is per vertex
    const Vec3 n = vertical ? Vec3(0, 0, -1) : Vec3(0, 1, 0);
    auto at = [&](float x, float y) { return vertical ? Vec3(x, y, 0) : Vec3(x, 0, y); };
    // The finest plane has 6 x 6 cells, 49 vertices and 72 triangles; the other cases are a single
    // quad of 4 vertices.
    const int cells = (vertical || lod > 0) ? 1 : 6;
    const uint32_t base = uint32_t(b.m.vertices.size());
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) {
            const float u = float(i) / float(cells), v = float(j) / float(cells);
            b.Add(at(u - 0.5f, v - 0.5f), n, Vec2(u, v));
        }
    const uint32_t stride = uint32_t(cells + 1);
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            const uint32_t a = base + uint32_t(j) * stride + uint32_t(i);
            b.Quad(a, a + 1, a + stride + 1, a + stride);
        }
    // A sheet has no inside and its triangles face one way only, so it is marked to be seen from
    // behind as well.
    b.m.doubleSided = true;
}

bool IsRound(const std::string& n) {
    return n == "sphere" || n == "cylinder" || n == "cone" || n == "capsule" || n == "torus";
}

} // namespace

void MeshData::ComputeBounds() {
    if (vertices.empty()) {
        // Without vertices the loop below would leave an inside-out box from 1e30 to -1e30.
        bounds = {};
        return;
    }
    bounds = {Vec3(1e30f), Vec3(-1e30f)};
    for (const MeshVertex& v : vertices) {
        bounds.min = glm::min(bounds.min, v.pos);
        bounds.max = glm::max(bounds.max, v.pos);
    }
}

bool IsPrimitiveName(const std::string& n) {
    return IsRound(n) || n == "cube" || n == "quad" || n == "plane" || n == "octahedron" || n == "pyramid";
}

// Planes have two: cut into a grid (for per-vertex fog over long roads), and one quad when small.
int PrimitiveLodCount(const std::string& n) { return IsRound(n) ? kMeshLods : n == "plane" ? 2 : 1; }

// Levels outside the range are clamped, and shapes with a single form ignore the level. An unknown
// name returns false with out emptied.
bool BuildPrimitive(const std::string& name, int lod, MeshData& out) {
    out = {};
    lod = std::clamp(lod, 0, kMeshLods - 1);
    Builder b{out};
    if (name == "sphere") Sphere(b, lod);
    else if (name == "capsule") Capsule(b, lod);
    else if (name == "cylinder") Cylinder(b, lod);
    else if (name == "cone") Cone(b, lod);
    else if (name == "torus") Torus(b, lod);
    else if (name == "cube") Cube(b);
    else if (name == "octahedron") Octahedron(b);
    else if (name == "pyramid") Pyramid(b);
    else if (name == "quad") Sheet(b, true, lod);
    else if (name == "plane") Sheet(b, false, lod);
    else return false;
    out.ComputeBounds();
    // The declared bounds of the primitives are what the game measures; keep them exact.
    Bounds declared;
    // Measured bounds shrink with the level: the coarsest sphere has 5 rings and none at the
    // equator, so its widest is 0.5 * sin(72 degrees), about 0.476. The declared ones depend on
    // the name alone and are the same for every level.
    if (PrimitiveBounds(name, declared)) out.bounds = declared;
    return true;
}

// Collects positions, normals and texture coordinates as they come, and turns each face into
// triangles whose vertices are shared when all three indices agree. On failure error is set and
// out may hold the part read so far.
bool ParseObj(const std::string& text, MeshData& out, std::string& error) {
    out = {};
    std::vector<Vec3> pos, nrm;
    std::vector<Vec2> uvs;
    std::map<std::tuple<int, int, int>, uint32_t> seen;
    Builder b{out};
    std::istringstream in(text);
    std::string line;
    int lineNo = 0, faces = 0;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineNo) + ": " + what;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // Files with Windows line ends keep a carriage return after getline, which would otherwise
        // end up in the last token.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream ls(line);
        std::string tag;
        if (!(ls >> tag) || tag[0] == '#') continue;
        if (tag == "v" || tag == "vn") {
            Vec3 v;
            if (!(ls >> v.x >> v.y >> v.z)) return fail("expected three numbers after '" + tag + "'");
            v.x = -v.x; // into the engine's left-handed axes
            (tag == "v" ? pos : nrm).push_back(v);
        } else if (tag == "vt") {
            Vec2 t;
            if (!(ls >> t.x >> t.y)) return fail("expected two numbers after 'vt'");
            uvs.push_back(t);
        } else if (tag == "f") {
            std::vector<std::tuple<int, int, int>> corners;
            std::string tok;
            while (ls >> tok) {
                int idx[3] = {0, 0, 0};
                size_t start = 0;
                // A corner is position/texture/normal, and an empty part stays 0 for absent:
                // "7//3" gives 7, 0, 3. The limit includes tok.size() because a trailing slash
                // leaves start exactly there, where substr still returns an empty part.
                for (int k = 0; k < 3 && start <= tok.size(); ++k) {
                    const size_t slash = tok.find('/', start);
                    const std::string part =
                        tok.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
                    if (!part.empty()) {
                        char* end = nullptr;
                        const long v = std::strtol(part.c_str(), &end, 10);
                        if (!end || *end) return fail("bad face index '" + tok + "'");
                        const long count = long(k == 0 ? pos.size() : (k == 1 ? uvs.size() : nrm.size()));
                        // Negative indices count back from the latest entry: with 8 positions -1
                        // is 8 and -8 is 1, while -9 and a written 0 both come to 0 and are
                        // refused. The count covers only what was read so far, so a face has to
                        // follow the entries it names.
                        const long resolved = v < 0 ? count + v + 1 : v;
                        if (resolved < 1 || resolved > count) return fail("face index " + part + " is out of range");
                        idx[k] = int(resolved);
                    }
                    if (slash == std::string::npos) break;
                    start = slash + 1;
                }
                if (idx[0] == 0) return fail("a face corner needs a position index");
                corners.emplace_back(idx[0], idx[1], idx[2]);
            }
            // Must come before the flat normal below, which reads the first three corners.
            if (corners.size() < 3) return fail("a face needs three corners");
            ++faces;
            // Faces without normals are shaded flat: their corners are not shared.
            const bool flat = std::get<2>(corners[0]) == 0;
            // Kept when the first three corners lie on one line and give no direction.
            Vec3 faceN(0, 1, 0);
            if (flat) {
                const Vec3 &p0 = pos[size_t(std::get<0>(corners[0]) - 1)],
                           &p1 = pos[size_t(std::get<0>(corners[1]) - 1)],
                           &p2 = pos[size_t(std::get<0>(corners[2]) - 1)];
                const Vec3 c = glm::cross(p1 - p0, p2 - p0);
                // mirrored x: the file's counter-clockwise order now turns the other way
                if (glm::dot(c, c) > 0) faceN = -glm::normalize(c);
            }
            std::vector<uint32_t> ids;
            for (auto& [vi, ti, ni] : corners) {
                // A flat face puts its own negative number in place of the normal index. Position
                // 2 in the first two faces gives the keys (2,0,-1) and (2,0,-2), hence two
                // vertices with different normals; real normal indices are positive and cannot
                // clash with these.
                auto key = std::make_tuple(vi, ti, flat ? -faces : ni);
                auto it = seen.find(key);
                if (it != seen.end()) {
                    ids.push_back(it->second);
                    continue;
                }
                const Vec3 n = flat ? faceN : nrm[size_t(ni - 1)];
                const Vec2 t = ti ? uvs[size_t(ti - 1)] : Vec2(0);
                const uint32_t id = b.Add(pos[size_t(vi - 1)], glm::length(n) > 0 ? glm::normalize(n) : n, t);
                seen.emplace(key, id);
                ids.push_back(id);
            }
            // A fan again, so larger faces have to be convex. Mirroring x reversed the winding,
            // and Tri turns each triangle back to match its normals.
            for (size_t i = 1; i + 1 < ids.size(); ++i) b.Tri(ids[0], ids[i], ids[i + 1]);
        }
        // other statements (o, g, s, usemtl, mtllib) carry nothing the renderer uses
    }
    // Also reached when the file has faces but each was dropped as a sliver.
    if (out.indices.empty()) {
        error = "no faces";
        return false;
    }
    out.ComputeBounds();
    return true;
}

bool LoadObjFile(const std::string& path, MeshData& out, std::string& error) {
    std::string text;
    if (!ReadFileOfKind(path, file_kind::kMesh, text, error)) return false;
    std::string e;
    if (!ParseObj(text, out, e)) {
        error = path + ": " + e;
        return false;
    }
    return true;
}

// The lock is held while a mesh is built or loaded, so two threads asking for the same one never
// do the work twice, though others wait meanwhile. The shared pointer keeps a mesh alive for its
// user whatever becomes of the library.
std::shared_ptr<const MeshData> MeshLibrary::Get(const std::string& name, int lod) {
    std::lock_guard<std::mutex> lock(mu_);
    const bool prim = IsPrimitiveName(name);
    // Clamping before the key is made lets levels that look the same share one entry: a cube at 3
    // is stored at 0, a plane at 3 at 1. Models from files have a single level.
    lod = prim ? std::clamp(lod, 0, PrimitiveLodCount(name) - 1) : 0;
    auto key = std::make_pair(name, lod);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    std::shared_ptr<MeshData> m = std::make_shared<MeshData>();
    if (prim) {
        BuildPrimitive(name, lod, *m);
    } else {
        std::string err;
        const std::string file =
            name.size() > 4 && name.compare(name.size() - 4, 4, ".obj") == 0 ? name : name + ".obj";
        // A name containing ".." is refused before the disk is touched; err is then still empty,
        // which selects the other message below.
        if (name.find("..") != std::string::npos ||
            !LoadObjFile(JoinPath(JoinPath(dataDir_, "meshes"), file), *m, err)) {
            LogOnce("mesh '" + name + "': " + (err.empty() ? std::string("not a usable name") : err));
            m = nullptr;
        }
    }
    // Failures are stored as null too, so a missing or broken file is tried once and not on every
    // request.
    cache_[key] = m;
    return m;
}

// The first question about a model loads the whole mesh, which then stays cached for drawing. When
// it cannot be loaded, out is left alone.
bool MeshLibrary::BoundsOf(const std::string& name, Bounds& out) {
    auto m = Get(name);
    if (!m) return false;
    out = m->bounds;
    return true;
}

namespace {
// Empty until InstallMeshBounds fills it. It is a global because ProvideBounds is registered as a
// plain function and has nowhere to carry a library.
std::unique_ptr<MeshLibrary>& BoundsLibrary() {
    static std::unique_ptr<MeshLibrary> lib;
    return lib;
}
bool ProvideBounds(const std::string& mesh, Bounds& out) {
    if (IsPrimitiveName(mesh) || mesh.empty()) return false; // the engine knows the primitives
    auto& lib = BoundsLibrary();
    return lib && lib->BoundsOf(mesh, out);
}
} // namespace

void InstallMeshBounds(const std::string& dataDir) {
    auto& lib = BoundsLibrary();
    // The same directory keeps the library and its cached meshes. Another directory destroys the
    // old library, so a pointer from InstalledMeshLibrary must not be held across such a call.
    if (!lib || lib->dataDir() != dataDir) lib = std::make_unique<MeshLibrary>(dataDir);
    SetMeshBoundsProvider(&ProvideBounds);
}

// Null before the first InstallMeshBounds; the library remains owned here.
MeshLibrary* InstalledMeshLibrary() { return BoundsLibrary().get(); }

} // namespace rf::sdl
