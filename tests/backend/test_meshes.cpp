// Mesh geometry: the built-in shapes face outwards and match their declared bounds; OBJ models
// load into the engine's axes and give renderers their bounds.
#include "platform/components.hpp"
#include "platform/paths.hpp"
#include "platform/sdl/mesh_data.hpp"
#include "platform/world.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace rf::sdl {
namespace {

// Every detail level of each named shape goes through the same checks, and the trace names the
// shape and level in a failure from inside the loops.
TEST(Meshes, PrimitivesFaceOutwardsAndFitTheirBounds) {
    for (const char* name :
         {"cube", "sphere", "cylinder", "cone", "quad", "plane", "capsule", "octahedron", "torus", "pyramid"}) {
        for (int lod = 0; lod < PrimitiveLodCount(name); ++lod) {
            SCOPED_TRACE(std::string(name) + " lod " + std::to_string(lod));
            MeshData m;
            ASSERT_TRUE(BuildPrimitive(name, lod, m));
            ASSERT_FALSE(m.indices.empty());
            ASSERT_EQ(m.indices.size() % 3, 0u);
            Bounds declared;
            ASSERT_TRUE(PrimitiveBounds(name, declared));
            Bounds actual;
            // Bounds are recomputed on a copy, so the comparison rests on the vertices themselves
            // and not on whatever bounds the builder left in m.
            MeshData copy = m;
            copy.ComputeBounds();
            actual = copy.bounds;
            for (int k = 0; k < 3; ++k) {
                // The test is one-sided: a mesh may be smaller than its declared bounds, but may
                // not stick out by more than the rounding tolerance.
                EXPECT_GE(actual.min[k], declared.min[k] - 1e-5f);
                EXPECT_LE(actual.max[k], declared.max[k] + 1e-5f);
            }
            int inward = 0;
            for (size_t i = 0; i < m.indices.size(); i += 3) {
                const MeshVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                                 &c = m.vertices[m.indices[i + 2]];
                const Vec3 g = glm::cross(b.pos - a.pos, c.pos - a.pos);
                // The cross product points to the side from which the corners run
                // counter-clockwise, and the summed vertex normals stand for outwards. A zero-area
                // triangle gives 0 and so counts as inward too.
                if (glm::dot(g, a.normal + b.normal + c.normal) <= 0) ++inward;
                for (const MeshVertex* v : {&a, &b, &c}) EXPECT_NEAR(glm::length(v->normal), 1.f, 1e-3f);
            }
            EXPECT_EQ(inward, 0) << "every triangle winds counter-clockwise seen from outside";
        }
    }
    MeshData m;
    EXPECT_FALSE(BuildPrimitive("teapot", 0, m));
    EXPECT_TRUE(BuildPrimitive("plane", 0, m) && m.doubleSided);
}

TEST(Meshes, LowerDetailHasFewerTriangles) {
    // Starting at the largest size_t lets the first level pass; after that each level needs
    // strictly fewer indices than the one before, so equal counts fail.
    size_t last = SIZE_MAX;
    for (int lod = 0; lod < kMeshLods; ++lod) {
        MeshData m;
        BuildPrimitive("sphere", lod, m);
        EXPECT_LT(m.indices.size(), last);
        last = m.indices.size();
    }
}

TEST(Meshes, ObjIntoTheEnginesAxes) {
    // a right-handed square in x-y facing +z (towards a viewer at +z), fanned from 4 corners
    const std::string square = "# square\nv 0 0 0\nv 2 0 0\nv 2 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 "
                               "1\nf 1/1/1 2/2/1 3/3/1 4/4/1\n";
    MeshData m;
    std::string err;
    ASSERT_TRUE(ParseObj(square, m, err)) << err;
    // Fanning the four corners gives two triangles, hence 6 indices, while the corners they share
    // are stored once, hence 4 vertices.
    EXPECT_EQ(m.indices.size(), 6u);
    EXPECT_EQ(m.vertices.size(), 4u);
    EXPECT_EQ(m.bounds.min, Vec3(-2, 0, 0)) << "x is mirrored";
    EXPECT_EQ(m.bounds.max, Vec3(0, 1, 0));
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        const Vec3 g = glm::cross(m.vertices[m.indices[i + 1]].pos - m.vertices[m.indices[i]].pos,
                                  m.vertices[m.indices[i + 2]].pos - m.vertices[m.indices[i]].pos);
        // Mirroring x alone would turn the winding round: (0,0), (-2,0), (-2,1) has a cross
        // product of z = -2 against a normal of +1. The corner order has to be reversed along with
        // the mirroring for this to hold.
        EXPECT_GT(glm::dot(g, m.vertices[m.indices[i]].normal), 0) << "still facing the side its normal says";
    }
    // no normals: flat ones; negative indices count from the end
    ASSERT_TRUE(ParseObj("v 0 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\n", m, err)) << err;
    // With three vertices, -3 -2 -1 means corners 1, 2, 3. The absolute value accepts a flat
    // normal towards either side.
    EXPECT_NEAR(std::fabs(m.vertices[0].normal.z), 1.f, 1e-5f);

    struct Bad {
        const char* text;
        const char* error;
    };
    for (Bad b : {Bad{"v 0 0\n", "line 1: expected three numbers"},
                  Bad{"v 0 0 0\nf 1 2 3\n", "line 2: face index 2 is out of range"},
                  Bad{"v 0 0 0\nv 1 0 0\nf 1 2\n", "line 3: a face needs three corners"}, Bad{"v 1 2 3\n", "no faces"},
                  Bad{"v 0 0 0\nf 1/x 1 1\n", "bad face index"}}) {
        EXPECT_FALSE(ParseObj(b.text, m, err));
        // Only a part of the message has to match, so the parser may put more text around it.
        EXPECT_NE(err.find(b.error), std::string::npos) << err;
    }
}

TEST(Meshes, ModelsGiveRenderersTheirBoundsWithoutAWindow) {
    const auto dir = std::filesystem::temp_directory_path() / "ringfire-mesh-test";
    std::filesystem::create_directories(dir / "meshes");
    // The temporary stream closes at the end of this statement, so the model is complete on disk
    // before the bounds are installed from the folder.
    std::ofstream(dir / "meshes" / "crate.obj") << "v -1 0 0\nv 3 0 0\nv 3 2 0\nv -1 2 4\nf 1 2 3\nf 1 3 4\n";
    InstallMeshBounds(dir.string());
    World w;
    w.MakeCurrent();
    GameObject* o = w.CreateObject("Crate");
    auto* r = w.AddComponent<MeshRenderer>(o);
    r->mesh.name = "crate";
    const Bounds b = r->LocalBounds();
    // Mirroring turns the file's x range of -1 to 3 into -3 to 1; y and z stay as written.
    EXPECT_EQ(b.min, Vec3(-3, 0, 0));
    EXPECT_EQ(b.max, Vec3(1, 2, 4));
    o->SetLocalScale(Vec3(2));
    o->SetLocalPosition(Vec3(0, 0, 10));
    // The local maximum z of 4 is scaled by 2 and then moved by 10, giving 18.
    EXPECT_EQ(r->WorldBounds().max.z, 18.f);
    r->mesh.name = "cube"; // primitives keep their declared bounds
    EXPECT_EQ(r->LocalBounds().max, Vec3(0.5f));
    r->mesh.name = "missing_model"; // unknown: logged once, the unit box
    EXPECT_EQ(r->LocalBounds().max, Vec3(0.5f));
}

} // namespace
} // namespace rf::sdl
