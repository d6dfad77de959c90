// The two halves of the renderer: the 3D scene and the interface. Internal to the back end.
#pragma once

#include "platform/sdl/gl_util.hpp"
#include "platform/sdl/mesh_data.hpp"
#include "platform/sdl/renderer.hpp"
#include "platform/sdl/sprites.hpp"
#include "platform/sdl/text_layout.hpp"

#include <map>
#include <unordered_map>
#include <vector>

namespace rf {
class ShotPool;
}

namespace rf::sdl {

class SceneRenderer {
public:
    bool Init(const std::string& dataDir, bool gles, std::string& error);
    ~SceneRenderer();
    // Clears and draws the camera's view; with no camera, clears to a dark night colour.
    void Draw(World& w, Camera* cam, int width, int height, RenderStats& stats);
    unsigned skipped = 0; // RenderPass bits left out

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
        bool doubleSided = false;
        bool round = false; // sphere or capsule: glowing ones are drawn as sprites
        bool ok = false;
        Bounds bounds;
    };
    struct Material {
        Color color{1, 1, 1, 1};
        float emission = 0;
        bool additive = false;
        GLuint texture = 0;
    };
    struct Instance {
        float m[16];
        float color[4];
        float params[4]; // emission, additive, 0, 0
    };
    struct BatchKey {
        const GpuMesh* mesh;
        GLuint texture;
        bool operator==(const BatchKey& o) const { return mesh == o.mesh && texture == o.texture; }
    };
    struct BatchKeyHash {
        size_t operator()(const BatchKey& k) const {
            return std::hash<const void*>()(k.mesh) ^ (size_t(k.texture) << 20);
        }
    };
    struct Sorted {
        float depth;
        BatchKey key;
        Instance inst;
    };
    struct Billboard {
        float posR[4]; // centre, radius
        float axis[4]; // half of the straight part, glow reach in radii
        float color[4];
        float look[4]; // body, glow, white-hot, glow spread
        float fog;     // fog weight
    };
    static constexpr int kBoardCorners = 4, kBoardIndices = 6;
    struct BoardVertex {
        float corner[4];
        float data[17]; // the sprite's Billboard
    };
    struct Span {
        BatchKey key;
        size_t first, count;
        float nearest;
    };
    struct ShotBatch { // one pool: an instanced draw of `count` positions from `first`
        const GpuMesh* mesh;
        Color color;
        float emission;
        size_t first, count;
    };
    struct LineVertex {
        float pos[3];
        float color[4];
        float across;
    };

    const GpuMesh* Mesh(const std::string& name, int lod);
    const Material& MaterialNamed(const std::string& name);
    GLuint Texture(const std::string& file);
    void Collect(GameObject* o);
    void AddMesh(const MeshRenderer& r);
    void AddParticles(const ParticleSystem& p);
    void AddLine(const LineRenderer& l);
    void AddShots(const ShotPool& pool);
    void DrawShots(bool seeThrough, RenderStats& st);
    void Board(Vec3 c, float r, Vec3 axis, float reach, const Color& col, Vec4 look, float fog);
    void DrawBatches(std::unordered_map<BatchKey, std::vector<Instance>, BatchKeyHash>& batches, bool frontToBack,
                     GLuint plainProg, RenderStats& st);
    void DrawInstances(const GpuMesh& mesh, GLuint tex, size_t firstByte, GLsizei count, RenderStats& st);
    void UseMeshProgram(GLuint prog);

    bool gles_ = false;
    std::string dataDir_;
    std::unique_ptr<MeshLibrary> library_;
    std::map<std::pair<std::string, int>, GpuMesh> meshes_;
    std::map<std::string, Material> materials_;
    std::map<std::string, GLuint> textures_;
    const ClassInfo* ciMesh_ = nullptr;
    const ClassInfo* ciParticles_ = nullptr;
    const ClassInfo* ciLine_ = nullptr;
    const ClassInfo* ciCanvas_ = nullptr;
    const ClassInfo* ciShots_ = nullptr;

    GLuint litProg_ = 0, litTexProg_ = 0, glowProg_ = 0, boardProg_ = 0, lineProg_ = 0, skyProg_ = 0;
    GLuint shotProg_ = 0;
    GLuint litOpaqueProg_ = 0, shotOpaqueProg_ = 0; // the opaque pass: no alpha to carry
    GLuint currentProg_ = 0;
    std::vector<Vec4> stars_; // direction, brightness
    GLuint boardVao_ = 0, boardIndices_ = 0, lineVao_ = 0, skyVao_ = 0;
    size_t boardIndexCount_ = 0; // quads the index buffer holds
    GLuint skyVbo_ = 0, skyIbo_ = 0;
    GLsizei skyCount_ = 0;
    std::vector<BoardVertex> boardVerts_;
    StreamBuffer instances_, boards_, lines_;
    StreamBuffer shotBuffer_;
    std::vector<ShotBatch> shotBatches_;
    std::vector<Vec4> shotPositions_;

    // per frame
    Mat4 viewProj_{1};
    Vec3 camPos_{0}, camRight_{1, 0, 0}, camUp_{0, 1, 0}, camFwd_{0, 0, 1};
    Vec4 planes_[6];
    float projScale_ = 1;
    Vec3 lightDir_{0, -1, 0};
    Vec3 lightColor_{1};
    Camera* cam_ = nullptr;
    std::unordered_map<BatchKey, std::vector<Instance>, BatchKeyHash> opaque_, additive_;
    std::vector<Sorted> transparent_;
    std::vector<Billboard> billboards_;
    std::vector<LineVertex> lineVerts_;
    std::vector<Instance> upload_;
    std::vector<Span> spans_;
    std::vector<Vec3> linePts_;
    int culled_ = 0, drawn_ = 0, particleCount_ = 0, segments_ = 0;
};

class UiRenderer {
public:
    bool Init(const std::string& dataDir, bool gles, std::string& error);
    ~UiRenderer();
    // Lays the interface out for width x height and draws it over the viewport's pixels (the same
    // size unless given: a window the frame is shown in).
    void Draw(World& w, int width, int height, const UiFeedback& fb, RenderStats& stats, int viewW = 0, int viewH = 0);
    const UiLayout& layout() const { return layout_; }
    bool skipped = false; // laid out but not drawn

private:
    struct Vertex {
        float x, y, u, v;
        float color[4];
        float text[2]; // 1 for text, halo strength
    };
    struct CachedText {
        std::string key;
        TextLayout layout;
    };
    void Quad(const glm::mat3& toScreen, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, const Color& c, float text = 0,
              float halo = 0, float slant = 0);
    void Fan(const glm::mat3& toScreen, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, const Color& c,
             const std::vector<Vec2>& pts);
    void DrawImage(const UiNode& n, const Image& img, Color tint);
    void DrawSlider(const UiNode& n, const Slider& s, const Image* img);
    void DrawFocusRing(const UiNode& n);
    void DrawText(const UiNode& n, const Text& t, const RichText* rich);
    void DrawLabels();
    void UploadAtlases();

    SpriteSheet sprites_;
    FontAtlas font_;
    struct Run {
        int kind;
        size_t first;
    };
    enum Kind { kFlat, kPicture, kText };
    void Begin(int kind);
    int KindOf(Vec2 uv0, Vec2 uv1, float text) const;
    GLuint flatProg_ = 0, spriteProg_ = 0, textProg_ = 0, vao_ = 0, spriteTex_ = 0, fontTex_ = 0;
    std::vector<Run> runs_;
    StreamBuffer verts_;
    std::vector<Vertex> batch_;
    UiLayout layout_;
    std::unordered_map<uint64_t, CachedText> textCache_;
    std::vector<uint64_t> textSeen_;
    TextLayout scratch_;
    std::vector<Vec2> fanPts_;
};

// The outline (in 0..1 rectangle coordinates, y up, a fan from its first point) that a radial fill of
// `amount` covers, sweeping clockwise from the origin side: 0 bottom, 1 right, 2 top, 3 left.
void RadialFillOutline(float amount, int origin, std::vector<Vec2>& out);

} // namespace rf::sdl
