// The 3D half of the renderer: sky, lit meshes with fog, transparent and additive passes,
// particles and line renderers, drawn from the active camera with frustum culling.
#include "platform/sdl/renderer_internal.hpp"

#include "platform/data_json.hpp"
#include "platform/file_io.hpp"
#include "platform/log.hpp"
#include "platform/paths.hpp"
#include "platform/scene.hpp"
#include "platform/shots.hpp"
#include "platform/world.hpp"

#include <stb_image.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace rf::sdl {
namespace {

// ---- shaders ----
// Written for a software rasteriser as much as for a GPU: no branches in fragment shaders (each
// variant is its own program), powers by repeated multiplication, the sky drawn last so that
// only uncovered pixels pay for it.
// Lit surfaces: key light, sky/ground ambient, a little specular, a cool rim and fog, all worked
// out per vertex (the shapes are small, and large flat ones are subdivided), so the per-pixel work
// is a single interpolated colour: what a software rasteriser can afford at 60 frames a second.
const char* kLitVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
#ifdef SHOTS
layout(location = 3) in vec4 iShot; // pattern bullets: position and size; the look is the pool's
uniform vec4 uShotColor;
uniform float uShotEmission;
#else
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iParams; // emission
#endif
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec3 uLightDir;   // the way the light travels
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uRim;
uniform vec3 uFogColor;
uniform vec2 uFog;        // start, 1 / (end - start)
uniform float uTwoSided;
#ifdef TEXTURED
out vec3 vDiffuse;
out vec3 vAdd;
out float vFog;
out vec2 vUv;
#else
out vec3 vColor;
#endif
#ifndef OPAQUE
out float vAlpha;
#endif
void main() {
#ifdef SHOTS
    mat4 M = mat4(vec4(iShot.w, 0.0, 0.0, 0.0), vec4(0.0, iShot.w, 0.0, 0.0), vec4(0.0, 0.0, iShot.w, 0.0),
                  vec4(iShot.xyz, 1.0));
    vec4 iColor = uShotColor;
    vec4 iParams = vec4(uShotEmission, 0.0, 0.0, 0.0);
#else
    mat4 M = mat4(iM0, iM1, iM2, iM3);
#endif
    vec4 w = M * vec4(aPos, 1.0);
    // inverse-transpose of rotation x scale without a matrix inverse: divide by the squared scales
    vec3 s2 = vec3(dot(M[0].xyz, M[0].xyz), dot(M[1].xyz, M[1].xyz), dot(M[2].xyz, M[2].xyz));
    vec3 N = normalize(mat3(M) * (aNormal / max(s2, vec3(1e-10))));
    vec3 toCam = uCamPos - w.xyz;
    float dist = length(toCam);
    vec3 V = toCam / max(dist, 1e-4);
    float nv = dot(N, V);
    if (uTwoSided > 0.5 && nv < 0.0) { N = -N; nv = -nv; } // a sheet seen from behind
    float ndl = max(-dot(N, uLightDir), 0.0);
    vec3 ambient = mix(uGround, uSky, N.y * 0.5 + 0.5);
    float s = max(dot(N, normalize(V - uLightDir)), 0.0);
    s *= s; s *= s; s *= s; s *= s; s *= s;
    float f = 1.0 - max(nv, 0.0);
    float emission = clamp(iParams.x, 0.0, 1.0);
    vec3 diffuse = iColor.rgb * mix(ambient + uLightColor * ndl, vec3(1.0), emission);
    vec3 add = (uLightColor * (s * 0.4 * ndl) + uRim * (f * f * f)) * (1.0 - emission);
    float fog = clamp((dist - uFog.x) * uFog.y, 0.0, 1.0);
#ifdef TEXTURED
    vDiffuse = diffuse;
    vAdd = add;
    vFog = fog;
    vUv = aUv;
#else
    vColor = mix(diffuse + add, uFogColor, fog);
#endif
#ifdef OPAQUE
    vColor *= iColor.a; // premultiplied per vertex: one value fewer to interpolate per pixel
#else
    vAlpha = iColor.a;
#endif
    gl_Position = uViewProj * w;
}
)";

// OPAQUE: untextured solids of the opaque pass, whose alpha nothing reads (no pass blends with
// the frame's alpha): the interpolated colour as it is.
const char* kLitFS = R"(
#ifdef OPAQUE
in vec3 vColor;
out vec4 oColor;
void main() {
    oColor = vec4(vColor, 1.0);
}
#else
#ifdef TEXTURED
in vec3 vDiffuse;
in vec3 vAdd;
in float vFog;
in vec2 vUv;
uniform vec3 uFogColor;
uniform sampler2D uTex;
#else
in vec3 vColor;
#endif
in float vAlpha;
out vec4 oColor;
void main() {
#ifdef TEXTURED
    vec4 t = texture(uTex, vUv);
    vec3 col = mix(vDiffuse * t.rgb + vAdd, uFogColor, vFog);
    float a = vAlpha * t.a;
#else
    vec3 col = vColor;
    float a = vAlpha;
#endif
    oColor = vec4(col * a, a);
}
#endif
)";

// Additive glow of a large mesh: white-hot where it faces the camera, fading at the silhouette.
const char* kGlowVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec2 uFog;
out vec3 vGlow;
void main() {
    mat4 M = mat4(iM0, iM1, iM2, iM3);
    vec4 w = M * vec4(aPos, 1.0);
    vec3 s2 = vec3(dot(iM0.xyz, iM0.xyz), dot(iM1.xyz, iM1.xyz), dot(iM2.xyz, iM2.xyz));
    vec3 N = normalize(mat3(M) * (aNormal / max(s2, vec3(1e-10))));
    vec3 toCam = uCamPos - w.xyz;
    float dist = length(toCam);
    float facing = abs(dot(N, toCam / max(dist, 1e-4)));
    float fade = 1.0 - clamp((dist - uFog.x) * uFog.y, 0.0, 1.0);
    vGlow = mix(iColor.rgb, vec3(1.0), 0.55 * facing * facing) * (iColor.a * (0.3 + 0.7 * facing) * fade);
    gl_Position = uViewProj * w;
}
)";

// The alpha written is 0, so even under the premultiplied blend the colour is added and the
// picture behind keeps its full strength.
const char* kGlowFS = R"(
in vec3 vGlow;
out vec4 oColor;
void main() {
    oColor = vec4(vGlow, 0.0);
}
)";

// Camera-facing sprites: particles, glowing shots (a capsule along the shot's long axis), halos
// and stars. Everything is one shape: a capsule of radius R with a soft glow out to M x R, drawn as
// a quad around it. Each sprite's data is repeated on its corners (a software rasteriser pays
// dearly per instance, and per triangle).
const char* kBoardVS = R"(
layout(location = 0) in vec4 aCorner; // side signs, and how far out along and across
layout(location = 1) in vec4 iPosR;   // centre, radius
layout(location = 2) in vec4 iAxis;   // half of the straight part (world vector), glow reach in radii
layout(location = 3) in vec4 iColor;
layout(location = 4) in vec4 iLook;   // body strength, glow strength, white-hot amount
layout(location = 5) in float iFog;   // fog weight
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec3 uCamRight;
uniform vec2 uFog;
out vec2 vLocal;
out float vLength;
out vec3 vColor;
out vec3 vHot;
out vec3 vLook;
out float vInvReach2;
void main() {
    vec3 C = iPosR.xyz;
    float R = max(iPosR.w, 1e-6);
    vec3 toCam = normalize(uCamPos - C);
    vec3 A = iAxis.xyz - dot(iAxis.xyz, toCam) * toCam;
    float L = length(A);
    vec3 u = L > 1e-6 ? A / L : uCamRight;
    vec3 v = normalize(cross(toCam, u));
    float lr = L / R;
    float reach = iAxis.w;
    vec2 local = vec2(aCorner.x * (lr + reach * aCorner.z), aCorner.y * reach * aCorner.w);
    vLocal = local;
    vLength = lr;
    vInvReach2 = 1.0 / (reach * reach);
    float fade = 1.0 - clamp((length(uCamPos - C) - uFog.x) * uFog.y, 0.0, 1.0) * iFog;
    vColor = iColor.rgb * (iColor.a * fade);
    vHot = vec3(dot(vColor, vec3(0.5)) + 0.5 * iColor.a * fade); // the colour gone white-hot
    vLook = iLook.xyz;
    gl_Position = uViewProj * vec4(C + (u * local.x + v * local.y) * R, 1.0);
}
)";

// Squared distances only: no square roots per pixel.
const char* kBoardFS = R"(
in vec2 vLocal;
in float vLength;
in vec3 vColor;
in vec3 vHot;
in vec3 vLook;
in float vInvReach2;
out vec4 oColor;
void main() {
    vec2 p = vec2(max(abs(vLocal.x) - vLength, 0.0), vLocal.y);
    float d2 = dot(p, p);
    float body = clamp(3.0 - 3.0 * d2, 0.0, 1.0);
    float q = max(1.0 - d2 * vInvReach2, 0.0);
    vec3 c = mix(vColor, vHot, vLook.z * body);
    oColor = vec4(c * (body * vLook.x + q * q * vLook.y), 0.0);
}
)";

// The points arrive in world space already, since AddLine has applied the object's matrix. Fog
// fades the colour towards black instead of mixing in the fog colour, because the ribbon is added
// to the picture and a fog-coloured ribbon would brighten the fog.
const char* kLineVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in float aAcross;
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec2 uFog;
out vec4 vColor;
out float vAcross;
void main() {
    float fade = 1.0 - clamp((length(uCamPos - aPos) - uFog.x) * uFog.y, 0.0, 1.0);
    vColor = vec4(aColor.rgb * (aColor.a * fade), 0.0);
    vAcross = aAcross;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// vAcross runs from -1 to 1 over a ribbon whose half width is 0.9 of the line's width. The bright
// core ends at 0.55, that is 0.55 x 0.9 = 0.495 widths from the middle, so the core is about as
// wide as the line and the rest is glow.
const char* kLineFS = R"(
in vec4 vColor;
in float vAcross;
out vec4 oColor;
void main() {
    float x = abs(vAcross);
    float core = 1.0 - smoothstep(0.3, 0.55, x);
    float glow = (1.0 - x) * (1.0 - x);
    vec3 c = mix(vColor.rgb, vec3(dot(vColor.rgb, vec3(0.5)) + 0.5), 0.5 * core);
    oColor = vec4(c * (core * 0.85 + glow * 0.5), 0.0);
}
)";

// The sky behind everything: a dome of vertex colours around the camera at the far plane, drawn
// after the solids so only open sky is filled, and with nothing worked out per pixel.
const char* kSkyVS = R"(
layout(location = 0) in vec3 aDir;
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform float uRadius;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGlow;
out vec3 vColor;
void main() {
    float t = 1.0 - clamp(aDir.y, 0.0, 1.0);
    float t2 = t * t;
    float t4 = t2 * t2;
    float t12 = t4 * t4 * t4;
    // the glow band sits on the horizon and is gone just below it, where the clear colour takes over
    vColor = mix(uZenith, uHorizon, t4) + uGlow * (t12 * t12 * step(0.0, aDir.y));
    vec4 p = uViewProj * vec4(uCamPos + aDir * uRadius, 1.0);
    gl_Position = p.xyww; // on the far plane
}
)";

// Opaque output: the sky is drawn with blending off, into the pixels the solids left at the
// cleared depth.
const char* kSkyFS = R"(
in vec3 vColor;
out vec4 oColor;
void main() {
    oColor = vec4(vColor, 1.0);
}
)";

// Drops the alpha.
Vec3 ToVec(const Color& c) { return Vec3(c.r, c.g, c.b); }

// The planes must point inwards and have unit normals, as Draw prepares them, or the distance
// could not be compared with r. A sphere is rejected once it lies wholly behind one plane; one
// near a corner of the frustum may pass although it is out of view, which costs a draw but loses
// nothing visible.
bool SphereVisible(const Vec4* planes, Vec3 c, float r) {
    for (int i = 0; i < 6; ++i)
        if (glm::dot(Vec3(planes[i]), c) + planes[i].w < -r) return false;
    return true;
}

// Gives -1 for a uniform the program does not have or does not use, and GL ignores writes to -1.
// UseMeshProgram relies on this to set one list of uniforms on programs that each use a part of
// it.
GLint U(GLuint prog, const char* name) { return glGetUniformLocation(prog, name); }

// The key light: the first enabled Light on an active object, in scene order.
const Light* FindKeyLight(const std::vector<GameObject*>& list) {
    // Depth first: an object's own light comes before those of its children, and those before its
    // next sibling's. An inactive object hides its whole subtree, while a disabled light still
    // lets the search go on into the children.
    for (const GameObject* o : list) {
        if (!o->activeInHierarchy()) continue;
        if (const Light* l = o->Get<Light>(); l && l->enabled()) return l;
        if (const Light* l = FindKeyLight(o->children())) return l;
    }
    return nullptr;
}

} // namespace

// Needs the GL context that Init ran in to be current. Names still 0 are skipped, so an Init that
// stopped at a failed shader is cleaned up here too. Textures are freed through textures_, their
// owner; the materials hold copies of the names.
SceneRenderer::~SceneRenderer() {
    for (auto& [k, m] : meshes_) {
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
        if (m.vbo) glDeleteBuffers(1, &m.vbo);
        if (m.ibo) glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [k, t] : textures_)
        if (t) glDeleteTextures(1, &t);
    for (GLuint p : {litProg_, litTexProg_, litOpaqueProg_, glowProg_, boardProg_, lineProg_, skyProg_, shotProg_,
                     shotOpaqueProg_})
        if (p) glDeleteProgram(p);
    for (GLuint v : {boardVao_, lineVao_, skyVao_})
        if (v) glDeleteVertexArrays(1, &v);
    if (boardIndices_) glDeleteBuffers(1, &boardIndices_);
    if (skyVbo_) glDeleteBuffers(1, &skyVbo_);
    if (skyIbo_) glDeleteBuffers(1, &skyIbo_);
    instances_.Destroy();
    shotBuffer_.Destroy();
    boards_.Destroy();
    lines_.Destroy();
}

// Stops at the first program that fails to build, with the reason in error. What was built before
// that stays in the members for the destructor.
bool SceneRenderer::Init(const std::string& dataDir, bool gles, std::string& error) {
    gles_ = gles;
    dataDir_ = dataDir;
    library_ = std::make_unique<MeshLibrary>(dataDir);
    // The variants are the same source with defines put in front. TEXTURED and OPAQUE exclude each
    // other: the OPAQUE vertex code writes vColor, which the TEXTURED variant does not declare.
    // Textured solids therefore use the lit textured program in the opaque pass as well.
    const std::string texVS = std::string("#define TEXTURED\n") + kLitVS;
    const std::string texFS = std::string("#define TEXTURED\n") + kLitFS;
    if (!(litProg_ = BuildProgram("lit", gles, kLitVS, kLitFS, error))) return false;
    if (!(litTexProg_ = BuildProgram("lit textured", gles, texVS.c_str(), texFS.c_str(), error))) return false;
    const std::string shotVS = std::string("#define SHOTS\n") + kLitVS;
    if (!(shotProg_ = BuildProgram("pattern bullets", gles, shotVS.c_str(), kLitFS, error))) return false;
    const std::string opaqueFS = std::string("#define OPAQUE\n") + kLitFS;
    // The bullet variant stacks both defines, OPAQUE in front of SHOTS, and shares the opaque
    // fragment shader with the meshes.
    const std::string opaqueVS = std::string("#define OPAQUE\n") + kLitVS, opaqueShotVS = "#define OPAQUE\n" + shotVS;
    if (!(litOpaqueProg_ = BuildProgram("lit opaque", gles, opaqueVS.c_str(), opaqueFS.c_str(), error))) return false;
    if (!(shotOpaqueProg_ =
              BuildProgram("opaque pattern bullets", gles, opaqueShotVS.c_str(), opaqueFS.c_str(), error)))
        return false;
    if (!(glowProg_ = BuildProgram("glow", gles, kGlowVS, kGlowFS, error))) return false;
    if (!(boardProg_ = BuildProgram("sprite", gles, kBoardVS, kBoardFS, error))) return false;
    if (!(lineProg_ = BuildProgram("line", gles, kLineVS, kLineFS, error))) return false;
    if (!(skyProg_ = BuildProgram("sky", gles, kSkyVS, kSkyFS, error))) return false;

    // Looked up once, so that Collect can tell component types apart by comparing pointers. Its
    // static casts depend on each pointer belonging to exactly the type named here.
    const Registry& reg = Registry::Get();
    ciMesh_ = reg.FindByType(typeid(MeshRenderer));
    ciParticles_ = reg.FindByType(typeid(ParticleSystem));
    ciLine_ = reg.FindByType(typeid(LineRenderer));
    ciCanvas_ = reg.FindByType(typeid(Canvas));
    ciShots_ = reg.FindByType(typeid(ShotPool));

    // The buffers come before the vertex arrays because glVertexAttribPointer records the buffer
    // bound at that moment: boards_ and lines_ have to keep the same GL name from here on.
    instances_.Create(GL_ARRAY_BUFFER);
    shotBuffer_.Create(GL_ARRAY_BUFFER);
    boards_.Create(GL_ARRAY_BUFFER);
    lines_.Create(GL_ARRAY_BUFFER);

    // sprites: a corner quad plus per-instance data
    glGenVertexArrays(1, &boardVao_);
    glBindVertexArray(boardVao_);
    glBindBuffer(GL_ARRAY_BUFFER, boards_.id);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(BoardVertex), nullptr);
    // Attributes 1 to 5 follow the 16 bytes of the corner: position and radius at 16, axis at 32,
    // colour at 48, look at 64 and the single fog float at 80. This is the member order of
    // Billboard, which Draw copies in as raw floats.
    for (int i = 0; i < 5; ++i) {
        glEnableVertexAttribArray(GLuint(1 + i));
        glVertexAttribPointer(GLuint(1 + i), i < 4 ? 4 : 1, GL_FLOAT, GL_FALSE, sizeof(BoardVertex),
                              reinterpret_cast<void*>(size_t(16 + 16 * i)));
    }
    glGenBuffers(1, &boardIndices_);
    // Bound while boardVao_ is current, because the index buffer binding is part of the vertex
    // array. It stays empty here; Draw fills it once it knows how many sprites there are.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, boardIndices_);

    glGenVertexArrays(1, &lineVao_);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lines_.id);
    glEnableVertexAttribArray(0);
    // A line vertex is 32 bytes: position at 0, colour at 12, the place across the ribbon at 28.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<void*>(28));

    // the sky dome: rings of directions, dense near the horizon where the colour changes fastest
    {
        // only above the horizon: below it the frame is cleared to the horizon colour already
        const float elevations[] = {-0.5f, 0, 1, 2.5f, 4.5f, 7, 11, 16, 24, 36, 52, 70, 90};
        // 13 rings of 24 segments make 12 x 24 x 2 = 576 triangles, or 1728 indices.
        const int seg = 24, rings = int(sizeof(elevations) / sizeof(elevations[0]));
        std::vector<float> dirs;
        // Each ring has 25 points for 24 segments: the last repeats the first, so that the index
        // pattern can run to k + 1 without wrapping round.
        for (int r = 0; r < rings; ++r)
            for (int k = 0; k <= seg; ++k) {
                const float e = glm::radians(elevations[r]), a = 6.2831853f * float(k) / float(seg);
                dirs.insert(dirs.end(), {std::cos(e) * std::cos(a), std::sin(e), std::cos(e) * std::sin(a)});
            }
        std::vector<uint32_t> idx;
        for (int r = 0; r + 1 < rings; ++r)
            for (int k = 0; k < seg; ++k) {
                // a is a point and b the one above it on the next ring, 25 vertices further: ring
                // 1, segment 2 gives a = 27 and b = 52. The winding does not matter, as the sky is
                // drawn with culling off.
                const uint32_t a = uint32_t(r * (seg + 1) + k), b = a + uint32_t(seg + 1);
                idx.insert(idx.end(), {a, b, a + 1, a + 1, b, b + 1});
            }
        glGenVertexArrays(1, &skyVao_);
        glBindVertexArray(skyVao_);
        glGenBuffers(1, &skyVbo_);
        glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(dirs.size() * 4), dirs.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
        glGenBuffers(1, &skyIbo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, skyIbo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
        skyCount_ = GLsizei(idx.size());
    }
    // Unbound so that a later index buffer binding does not end up in the sky's vertex array.
    glBindVertexArray(0);

    // a fixed field of stars above the horizon
    uint32_t seed = 0x9e3779b9u;
    // The seed is fixed, so the stars are the same in every run. The multiplication wraps at 32
    // bits by design of unsigned arithmetic; the upper 24 bits divided by 2^24 give a value from 0
    // up to but not including 1, which a float holds exactly.
    auto rnd = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < 200; ++i) {
        // The product of two random values leans towards 0, so the stars gather low in the sky:
        // heights run from 0.04 to 1 but average about 0.04 + 0.96 / 4 = 0.28.
        const float y = 0.04f + 0.96f * rnd() * rnd();
        const float a = rnd() * 6.2831853f;
        // The horizontal part that makes the direction a unit vector for the chosen height; the
        // max guards the root against a tiny negative from rounding.
        const float r = std::sqrt(std::max(0.f, 1 - y * y));
        // The brightness in w leans to the dim end in the same way, from 0.35 up to 1. Changing
        // the number or order of rnd calls gives a different sky.
        stars_.push_back(Vec4(r * std::cos(a), y, r * std::sin(a), 0.35f + 0.65f * rnd() * rnd()));
    }
    return true;
}

// Uploads a mesh at a detail level on first use and returns the cached copy afterwards, or nullptr
// when the library has none. The pointers stay good until the renderer is destroyed: entries are
// not erased, and a std::map does not move them. The batches keep such pointers as keys.
const SceneRenderer::GpuMesh* SceneRenderer::Mesh(const std::string& name, int lod) {
    auto key = std::make_pair(name, lod);
    auto it = meshes_.find(key);
    if (it != meshes_.end()) return it->second.ok ? &it->second : nullptr;
    // The entry is made before loading and starts with ok false, so a name that fails is
    // remembered and the library is not asked again.
    GpuMesh& g = meshes_[key];
    auto data = library_->Get(name, lod);
    if (!data) return nullptr;
    glGenVertexArrays(1, &g.vao);
    // The vertex array has to be bound first: it records the index buffer and the attribute
    // pointers set below.
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data->vertices.size() * sizeof(MeshVertex)), data->vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &g.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data->indices.size() * 4), data->indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // A MeshVertex is read as 32 bytes: position at 0, normal at 12, texture coordinates at 24.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(24));
    // Attributes 3 to 8 advance once per instance. Their pointers are left open here, since they
    // depend on where a batch lies in the shared buffer; DrawInstances and DrawShots set them
    // before each draw.
    for (GLuint a = 3; a <= 8; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    g.count = GLsizei(data->indices.size());
    g.doubleSided = data->doubleSided;
    // Decided by name. AddMesh turns glowing meshes with this flag into sprites at every size,
    // others when they are small on screen.
    g.round = name == "sphere" || name == "capsule";
    g.bounds = data->bounds;
    g.ok = true;
    return &g;
}

// Loads a picture on first use and caches its GL name. 0 stands for "no texture" and is cached as
// well, so a bad file is tried once and its material is drawn untextured.
GLuint SceneRenderer::Texture(const std::string& file) {
    if (auto it = textures_.find(file); it != textures_.end()) return it->second;
    // A reference into the map: assigning to t below is what fills the cache.
    GLuint& t = textures_[file];
    // Refuses a name with two dots in a row anywhere, even one like a..b.png.
    if (file.find("..") != std::string::npos) return t = 0;
    int w = 0, h = 0, n = 0;
    const std::string path = JoinPath(JoinPath(dataDir_, "textures"), file);
    std::string bytes, error;
    // through the one reader: a size limit, and no blocking on something that is not a file
    if (!ReadFileOfKind(path, file_kind::kImage, bytes, error) || bytes.size() > size_t(INT_MAX)) {
        LogOnce("texture " + (error.empty() ? path + ": too large to decode" : error));
        return t = 0;
    }
    // GL takes the first row as the bottom of the picture, image files store the top one first.
    // The flag is shared by all users of stb_image, so it is put back right after decoding, before
    // the failure check.
    stbi_set_flip_vertically_on_load(1);
    // The final 4 asks for RGBA whatever the file holds, to match the upload format below; n
    // receives the file's own channel count, which is not used.
    unsigned char* px =
        stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()), &w, &h, &n, 4);
    stbi_set_flip_vertically_on_load(0);
    if (!px) {
        LogOnce("texture " + path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "cannot be read"));
        return t = 0;
    }
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // The minifying filter set next reads mipmaps; without them the texture would be incomplete
    // and not sample properly.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    stbi_image_free(px);
    return t;
}

// Reads a material on first use. An empty name gives a shared plain white one without a log line.
// A missing or malformed file leaves the defaults in the cache, so it is not read again. The
// reference stays good while further materials are added.
const SceneRenderer::Material& SceneRenderer::MaterialNamed(const std::string& name) {
    static const Material plain;
    if (name.empty()) return plain;
    if (auto it = materials_.find(name); it != materials_.end()) return it->second;
    Material& m = materials_[name];
    const std::string path = JoinPath(JoinPath(dataDir_, "materials"), name + ".json");
    std::string err;
    auto j = name.find("..") == std::string::npos ? ReadJsonFile(path, err) : std::nullopt;
    if (!j || !j->is_object()) {
        LogOnce("material '" + name + "': " + (err.empty() ? path + " is not a JSON object" : err) + "; drawn white");
        return m;
    }
    try {
        // Fewer than three components, or something other than an array, keeps white. With three
        // the alpha is 1: [1, 0.5, 0] reads as opaque orange.
        if (j->contains("color")) {
            const Json& c = (*j)["color"];
            if (c.is_array() && c.size() >= 3)
                m.color = {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(),
                           c.size() > 3 ? c[3].get<float>() : 1.f};
        }
        // A field of the wrong type throws and ends the reading there: the fields before it keep
        // their values and the ones after it their defaults. The colour is built whole before it
        // is assigned, so one bad component leaves it white.
        m.emission = j->value("emission", 0.f);
        m.additive = j->value("additive", false);
        if (j->contains("texture") && (*j)["texture"].is_string())
            m.texture = Texture((*j)["texture"].get<std::string>());
    } catch (const std::exception& e) {
        LogOnce("material " + path + ": " + e.what());
    }
    return m;
}

// Queues one sprite; Draw expands it into four corners later. The braces follow Billboard's member
// order, which is also the layout the sprite shader reads.
void SceneRenderer::Board(Vec3 c, float r, Vec3 axis, float reach, const Color& col, Vec4 look, float fog) {
    billboards_.push_back({{c.x, c.y, c.z, r},
                           {axis.x, axis.y, axis.z, reach},
                           {col.r, col.g, col.b, col.a},
                           {look.x, look.y, look.z, look.w},
                           fog});
}

// Sorts a renderer into one of the lists that Draw works through: a sprite for small or round
// glowing shapes, otherwise an additive, transparent or opaque instance. Uses the camera values
// and planes_ of this frame, so Draw sets those before collecting. A mesh that cannot be loaded is
// skipped and counted as neither drawn nor culled.
void SceneRenderer::AddMesh(const MeshRenderer& r) {
    const std::string& name = r.mesh.name;
    if (name.empty()) return;
    const GameObject* o = r.gameObject();
    const Mat4& M = o->localToWorld();
    const GpuMesh* g0 = Mesh(name, 0);
    if (!g0) return;
    // Centre and half size of the finest level's box. The culling and the size on screen are
    // worked out from these whichever level is drawn in the end.
    const Vec3 lc = g0->bounds.center(), lh = g0->bounds.size() * 0.5f;
    const Vec3 centre = Vec3(M * Vec4(lc, 1));
    // The half edges of the box in world space, rotation and scale included. For perpendicular
    // edges the root of their summed squares is the distance from centre to corner: half edges of
    // 1, 2 and 2 give a radius of 3.
    const Vec3 ax[3] = {Vec3(M[0]) * lh.x, Vec3(M[1]) * lh.y, Vec3(M[2]) * lh.z};
    const float radius = std::sqrt(glm::dot(ax[0], ax[0]) + glm::dot(ax[1], ax[1]) + glm::dot(ax[2], ax[2]));
    if (!SphereVisible(planes_, centre, radius)) {
        ++culled_;
        return;
    }
    ++drawn_;
    // Measured along the view direction, not as a straight distance, because that is what
    // perspective divides by.
    const float depth = glm::dot(centre - camPos_, camFwd_);
    // Radius in pixels. The lower bound on the depth covers a centre level with or behind the
    // camera while the sphere still reaches into view: the shape then counts as huge and keeps its
    // full detail.
    const float px = radius * projScale_ / std::max(depth, 0.01f);
    const Material& mat = MaterialNamed(r.material.name);
    // The renderer's colour tints the material's, alpha included, so either of the two can make a
    // surface transparent.
    const Color c{r.color.r * mat.color.r, r.color.g * mat.color.g, r.color.b * mat.color.b, r.color.a * mat.color.a};
    const bool additive = r.additive || mat.additive;

    if (additive && (g0->round || px < 16)) {
        // A glowing shot: a camera-facing capsule along its longest axis, its glow included.
        int longest = 0;
        float len[3];
        for (int i = 0; i < 3; ++i) len[i] = glm::length(ax[i]);
        for (int i = 1; i < 3; ++i)
            if (len[i] > len[longest]) longest = i;
        // The thicker of the two other half edges becomes the capsule's radius. Half edges 0.1,
        // 0.1 and 0.5 give a radius of 0.1 and a straight half of 0.4, which with the round cap
        // reaches 0.5 again; a sphere gives a straight half of 0 and so a disc.
        const float across = std::max(len[(longest + 1) % 3], len[(longest + 2) % 3]);
        const float straight = std::max(len[longest] - across, 0.f);
        // A shape scaled to nothing has no direction to normalise, so it gets a zero axis instead
        // of a division by zero.
        const Vec3 axis = len[longest] > 0 ? ax[longest] / len[longest] * straight : Vec3(0);
        // close up the body itself carries the look: a narrower glow keeps big sprites cheap to fill
        const float acrossPx = across * projScale_ / std::max(depth, 0.01f);
        Board(centre, across, axis, acrossPx > 14 ? 1.3f : 1.6f, c, Vec4(1.0f, 0.9f, 0.3f, 0.7f), 1);
        return;
    }

    // Shapes get fewer facets as they shrink on screen: each triangle costs a software rasteriser
    // thousands of instructions before it fills a single pixel.
    const GpuMesh* g = g0;
    const int lods = PrimitiveLodCount(name);
    if (lods > 1) {
        // With a frame 1080 pixels high and a 60 degree view, projScale_ is about 935. A shape of
        // radius 1 then covers 47 pixels at depth 20 (level 1), 19 at depth 50 (level 2) and 9 at
        // depth 100 (level 3). The min below brings level 3 down to 1 for shapes with two levels,
        // and a level that cannot be had leaves the finest in place.
        const int lod = px > 70 ? 0 : px > 28 ? 1 : px > 10 ? 2 : 3;
        if (lod > 0)
            if (const GpuMesh* gl = Mesh(name, std::min(lod, lods - 1))) g = gl;
    }
    Instance inst;
    // Both sides are column by column: the four columns arrive in the shader as iM0 to iM3.
    std::memcpy(inst.m, glm::value_ptr(M), sizeof(inst.m));
    inst.color[0] = c.r, inst.color[1] = c.g, inst.color[2] = c.b, inst.color[3] = c.a;
    // The stronger emission wins; they are not added up.
    inst.params[0] = std::max(r.emission, mat.emission);
    inst.params[1] = additive ? 1.f : 0.f;
    // The depth travels with the instance for DrawBatches to sort by; the lit shader reads just
    // the emission from params.
    inst.params[2] = depth;
    inst.params[3] = 0;
    const BatchKey key{g, mat.texture};
    if (additive) {
        additive_[key].push_back(inst);
        // The halo's radius is the mean of the three half edges. Its body strength is 0, so the
        // sprite adds a soft glow out to 2.4 radii around the mesh without painting over it.
        const float extent = (glm::length(ax[0]) + glm::length(ax[1]) + glm::length(ax[2])) / 3.f;
        Board(centre, extent, Vec3(0), 2.4f, Color{c.r, c.g, c.b, c.a}, Vec4(0, 0.45f, 0, 0.3f), 1);
    } else if (c.a < 0.999f) {
        // Kept one by one instead of in batches, because the order from far to near cuts across
        // meshes. The threshold of 0.999 is the one DrawShots uses, and lets an alpha a rounding
        // step below 1 still pass as solid.
        transparent_.push_back({depth, key, inst});
    } else {
        opaque_[key].push_back(inst);
    }
}

void SceneRenderer::AddParticles(const ParticleSystem& p) {
    const Color& a = p.color;
    const Color& b = p.endColor;
    for (const ParticleSystem::Particle& q : p.particles()) {
        // Runs from 0 at birth to 1 at the end of life and blends colour and size. A particle
        // without a lifetime counts as finished and takes the end colour.
        const float t = q.life > 0 ? std::clamp(q.age / q.life, 0.f, 1.f) : 1.f;
        // Shrinks to 65% of the size by the end of life. For a size of 1 the dot's radius below is
        // 0.225 and its glow reaches 2.2 x 0.225 = 0.495, just about half the size.
        const float size = p.size * (1 - 0.35f * t);
        const Color c{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
        // a hot dot of 45% of the particle's size inside a glow that fills it
        Board(q.pos, size * 0.5f * 0.45f, Vec3(0), 2.2f, c, Vec4(0.55f, 0.9f, 0.45f, 0.6f), 1);
        ++particleCount_;
    }
}

// Builds the ribbon as loose triangles, six vertices per segment, into the list shared by all
// lines of the frame. Fewer than two points or no width draws nothing. There is no culling against
// the view here.
void SceneRenderer::AddLine(const LineRenderer& l) {
    const size_t n = l.positions.size();
    if (n < 2 || l.width <= 0) return;
    // Null means the points are in world space already.
    const Mat4* M = l.useWorldSpace ? nullptr : &l.gameObject()->localToWorld();
    linePts_.resize(n);
    for (size_t i = 0; i < n; ++i) linePts_[i] = M ? Vec3(*M * Vec4(l.positions[i], 1)) : l.positions[i];
    const std::vector<Vec3>& pts = linePts_;
    // The ribbon is wider than the line: its outer part is the glow.
    const float half = l.width * 0.9f;
    // The offset from the line to the ribbon's edge, at right angles to both the line and the
    // view, so that the ribbon faces the camera. When the line runs straight at the camera or
    // neighbouring points coincide, the cross product vanishes and the camera's up direction
    // stands in.
    auto side = [&](size_t i) {
        // The direction is taken from the previous to the next point and one-sided at the ends.
        // For three points: 1 - 0, then 2 - 0, then 2 - 1.
        const Vec3 t = pts[std::min(i + 1, n - 1)] - pts[i > 0 ? i - 1 : 0];
        Vec3 s = glm::cross(t, camPos_ - pts[i]);
        const float len = glm::length(s);
        return len > 1e-6f ? s / len * half : camUp_ * half;
    };
    Vec3 prevSide = side(0);
    for (size_t i = 0; i + 1 < n; ++i) {
        const Vec3 nextSide = side(i + 1);
        const Vec3 a0 = pts[i] - prevSide, a1 = pts[i] + prevSide, b0 = pts[i + 1] - nextSide,
                   b1 = pts[i + 1] + nextSide;
        auto v = [&](const Vec3& p, float across) {
            lineVerts_.push_back({{p.x, p.y, p.z}, {l.color.r, l.color.g, l.color.b, l.color.a}, across});
        };
        // Two triangles over the strip, with across at -1 on one edge and 1 on the other. Their
        // winding changes with the view, so the line pass runs with culling off.
        v(a0, -1), v(a1, 1), v(b1, 1);
        v(a0, -1), v(b1, 1), v(b0, -1);
        // The next segment starts with the very side this one ended with, so the two share an edge
        // and no gap opens at a bend.
        prevSide = nextSide;
        ++segments_;
    }
}

// Walks the tree depth first and hands each enabled component to its list. An inactive object ends
// the walk for its whole subtree.
void SceneRenderer::Collect(GameObject* o) {
    if (!o->activeInHierarchy()) return;
    for (const auto& c : o->components()) {
        const ClassInfo* ci = c->classInfo();
        // Leaves the subtree and this object's remaining components alone. A disabled canvas does
        // not stop the walk, so meshes below it are still collected.
        if (ci == ciCanvas_ && c->enabled()) return; // the interface is drawn by the other half
        if (!c->enabled()) continue;
        if (ci == ciMesh_) AddMesh(static_cast<const MeshRenderer&>(*c));
        else if (ci == ciParticles_) AddParticles(static_cast<const ParticleSystem&>(*c));
        else if (ci == ciLine_) AddLine(static_cast<const LineRenderer&>(*c));
        else if (ci == ciShots_) AddShots(static_cast<const ShotPool&>(*c));
    }
    for (GameObject* ch : o->children()) Collect(ch);
}

// A pool's bullets in view, as positions and one size for its single instanced draw.
void SceneRenderer::AddShots(const ShotPool& pool) {
    // Works on a whole pool at once: the visible positions go into one consecutive run of
    // shotPositions_, and a single batch remembers where the run starts and how long it is.
    const int n = pool.Live();
    if (n == 0 || pool.mesh.empty()) return;
    const GpuMesh* g = Mesh(pool.mesh.name, 0);
    if (!g) return;
    // The shader scales all three axes by this value. A negative one would mirror the mesh,
    // turning its faces inside out for culling, and make the radius below negative.
    const float size = std::fabs(pool.scale);
    // The mesh's box need not be centred on its origin, so the sphere test is shifted by this
    // offset. Bullets are not rotated, which is why one offset serves the whole pool.
    const Vec3 lc = g->bounds.center() * size;
    const float radius = glm::length(g->bounds.size()) * 0.5f * size;
    // glowing, with a touch of shading left so that a dense ring still reads as single bullets
    ShotBatch b{g, pool.color, pool.emission ? 0.8f : 0.f, shotPositions_.size(), 0};
    float nearest = INFINITY;
    for (int i = 0; i < n; ++i) {
        const Vec3 p = pool.PositionOf(i);
        if (!SphereVisible(planes_, p + lc, radius)) continue;
        shotPositions_.push_back(Vec4(p, size));
        nearest = std::min(nearest, glm::dot(p - camPos_, camFwd_));
    }
    // Nothing else is appended between the start of the run and here, so the difference is this
    // pool's share: 40 positions before and 65 after give first = 40 and count = 25.
    b.count = shotPositions_.size() - b.first;
    // Bullets out of view are added to the same counter as culled meshes.
    culled_ += n - int(b.count);
    if (b.count == 0) return;
    // as many facets as the nearest one needs on screen
    const float px = radius * projScale_ / std::max(nearest, 0.01f);
    const int lods = PrimitiveLodCount(pool.mesh.name);
    if (lods > 1) {
        // The thresholds are AddMesh's, here applied to the nearest visible bullet. The farther
        // ones get the same level, as one instanced draw has one mesh.
        const int lod = px > 70 ? 0 : px > 28 ? 1 : px > 10 ? 2 : 3;
        if (lod > 0)
            if (const GpuMesh* gl = Mesh(pool.mesh.name, std::min(lod, lods - 1))) b.mesh = gl;
    }
    shotBatches_.push_back(b);
}

// Draws the batches of one kind, solid or see-through. Draw calls it twice per frame, solid first.
void SceneRenderer::DrawShots(bool seeThrough, RenderStats& st) {
    if (shotBatches_.empty()) return;
    // the opaque pass comes first and uploads the positions of both
    if (!seeThrough) shotBuffer_.Upload(shotPositions_.data(), shotPositions_.size() * sizeof(Vec4));
    // Looked up before the program is switched, to spare a pass without batches the uniforms. It
    // has to come after the upload: a frame with see-through bullets alone still needs the solid
    // call to send the positions.
    bool any = false;
    for (const ShotBatch& b : shotBatches_) any |= (b.color.a < 0.999f) == seeThrough;
    if (!any) return;
    const GLuint prog = seeThrough ? shotProg_ : shotOpaqueProg_;
    UseMeshProgram(prog);
    for (const ShotBatch& b : shotBatches_) {
        if ((b.color.a < 0.999f) != seeThrough) continue;
        glBindVertexArray(b.mesh->vao);
        glBindBuffer(GL_ARRAY_BUFFER, shotBuffer_.id);
        // Attribute 3 now holds position and size instead of the first matrix column. This changes
        // the mesh's own vertex array, which is why DrawInstances sets all its pointers again for
        // each draw.
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vec4), reinterpret_cast<void*>(b.first * sizeof(Vec4)));
        for (GLuint a = 4; a <= 8; ++a) glDisableVertexAttribArray(a); // the look is one for the batch
        if (b.mesh->doubleSided) glDisable(GL_CULL_FACE);
        else glEnable(GL_CULL_FACE);
        glUniform1f(U(prog, "uTwoSided"), b.mesh->doubleSided ? 1.f : 0.f);
        glUniform4f(U(prog, "uShotColor"), b.color.r, b.color.g, b.color.b, b.color.a);
        glUniform1f(U(prog, "uShotEmission"), b.emission);
        glDrawElementsInstanced(GL_TRIANGLES, b.mesh->count, GL_UNSIGNED_INT, nullptr, GLsizei(b.count));
        // The enabled flags belong to the vertex array and outlast this draw; DrawInstances counts
        // on finding them on.
        for (GLuint a = 4; a <= 8; ++a) glEnableVertexAttribArray(a);
        ++st.drawCalls;
        st.triangles += b.mesh->count / 3 * int(b.count);
        st.shots += int(b.count);
    }
}

// Makes a mesh program current and gives it this frame's camera, light and fog. Draw must have set
// cam_ and the per-frame members first. Uniforms a program lacks, such as the light in the glow
// program, are ignored by GL.
void SceneRenderer::UseMeshProgram(GLuint prog) {
    const Camera& cam = *cam_;
    glUseProgram(prog);
    glUniformMatrix4fv(U(prog, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj_));
    glUniform3fv(U(prog, "uCamPos"), 1, glm::value_ptr(camPos_));
    glUniform3fv(U(prog, "uLightDir"), 1, glm::value_ptr(lightDir_));
    glUniform3fv(U(prog, "uLightColor"), 1, glm::value_ptr(lightColor_));
    glUniform3f(U(prog, "uSky"), 0.26f, 0.29f, 0.48f);
    glUniform3f(U(prog, "uGround"), 0.12f, 0.09f, 0.15f);
    glUniform3f(U(prog, "uRim"), 0.2f, 0.28f, 0.52f);
    // Reads three consecutive floats starting at the red component.
    glUniform3fv(U(prog, "uFogColor"), 1, &cam.fogColor.r);
    // The shader gets the start and the reciprocal of the span, to multiply instead of divide. Fog
    // from 20 to 70 gives 0.02, so a point 45 away is (45 - 20) x 0.02 = 0.5 fogged. The lower
    // bound keeps an empty or reversed span from dividing by zero and turns it into a sharp edge
    // at the start.
    glUniform2f(U(prog, "uFog"), cam.fogStart, 1.f / std::max(cam.fogEnd - cam.fogStart, 1e-3f));
    glUniform1i(U(prog, "uTex"), 0);
    currentProg_ = prog;
}

// Draws count instances starting firstByte into instances_. The caller has uploaded them and made
// the right program current through UseMeshProgram, as currentProg_ is used for the uniform below.
void SceneRenderer::DrawInstances(const GpuMesh& mesh, GLuint tex, size_t firstByte, GLsizei count, RenderStats& st) {
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instances_.id);
    // Four matrix columns, the colour and the parameters, 16 bytes each. Moving the pointers
    // stands in for a first-instance argument, which GL 3.3 and GLES 3.0 do not offer.
    for (GLuint i = 0; i < 6; ++i)
        glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(firstByte + 16 * i));
    if (mesh.doubleSided) glDisable(GL_CULL_FACE);
    else glEnable(GL_CULL_FACE);
    glUniform1f(U(currentProg_, "uTwoSided"), mesh.doubleSided ? 1.f : 0.f);
    // Without a texture the old binding simply stays: the untextured programs do not sample it.
    if (tex) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex);
    }
    glDrawElementsInstanced(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr, count);
    ++st.drawCalls;
    st.triangles += mesh.count / 3 * count;
}

// Joins all batches into one upload and draws one instanced call per mesh and texture. Used for
// the solids, near to far, and for the glowing meshes, where the order does not change the sum.
void SceneRenderer::DrawBatches(std::unordered_map<BatchKey, std::vector<Instance>, BatchKeyHash>& batches,
                                bool frontToBack, GLuint plainProg, RenderStats& st) {
    upload_.clear();
    spans_.clear();
    for (auto& [k, v] : batches) {
        // Batches from earlier frames stay in the map with empty lists, and v.front() below needs
        // at least one element.
        if (v.empty()) continue;
        // nearest first, so that hidden surfaces fail the depth test before they are shaded
        if (frontToBack)
            std::sort(v.begin(), v.end(),
                      [](const Instance& a, const Instance& b) { return a.params[2] < b.params[2]; });
        // The start is noted as an index before the instances are appended. The last value is the
        // batch's nearest depth when the list has been sorted; otherwise it is just the first
        // one's and is not looked at.
        spans_.push_back({k, upload_.size(), v.size(), v.front().params[2]});
        upload_.insert(upload_.end(), v.begin(), v.end());
    }
    if (spans_.empty()) return;
    // The batches come out of a hash of mesh addresses: the order (the nearest first, if asked) is
    // settled by the meshes' and textures' GL names, so that equal depths draw alike in every run.
    auto named = [](const Span& a, const Span& b) {
        return a.key.mesh->vao != b.key.mesh->vao ? a.key.mesh->vao < b.key.mesh->vao : a.key.texture < b.key.texture;
    };
    if (frontToBack)
        std::sort(spans_.begin(), spans_.end(), [&](const Span& a, const Span& b) {
            return a.nearest != b.nearest ? a.nearest < b.nearest : named(a, b);
        });
    else std::sort(spans_.begin(), spans_.end(), named);
    instances_.Upload(upload_.data(), upload_.size() * sizeof(Instance));
    for (const Span& s : spans_) {
        // Textured batches switch to the textured program, except in the glow pass, whose shader
        // takes its colour from the instance alone.
        const GLuint want = (s.key.texture && plainProg != glowProg_) ? litTexProg_ : plainProg;
        // The spans are drawn in a settled order, so the program may switch back and forth; each
        // switch sends all uniforms again.
        if (want != currentProg_) UseMeshProgram(want);
        DrawInstances(*s.key.mesh, s.key.texture, s.first * sizeof(Instance), GLsizei(s.count), st);
    }
}

// Sets up the camera and light, collects the scene into the lists, then draws solids, sky,
// see-through surfaces and finally all that glows. The lists depend on the camera values, and the
// later passes on the depth the solids leave behind. Draw calls and triangles are added to st, the
// other counts are set at the end.
void SceneRenderer::Draw(World& w, Camera* cam, int width, int height, RenderStats& st) {
    glViewport(0, 0, width, height);
    // A scissor box or a closed depth mask left by earlier drawing would limit the clears below as
    // well.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    if (!cam || width <= 0 || height <= 0) {
        glClearColor(0.03f, 0.035f, 0.07f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    cam_ = cam;
    // Mesh uniforms are sent when a program becomes current. Forgetting last frame's program
    // forces that to happen again, or this frame could be drawn with the old camera.
    currentProg_ = 0;
    const GameObject* co = cam->gameObject();
    const Quat rot = co->rotation();
    camPos_ = co->position();
    camRight_ = rot * Vec3(1, 0, 0);
    camUp_ = rot * Vec3(0, 1, 0);
    camFwd_ = rot * Vec3(0, 0, 1);
    const float aspect = float(width) / float(height);
    const float fov = cam->VerticalFov(aspect);
    // Keeps the near plane above 0 and the far plane at least twice as far out, since the
    // projection breaks down for a near plane of 0 or two equal planes.
    const float nearZ = std::max(cam->nearClip, 0.001f), farZ = std::max(cam->farClip, nearZ * 2);
    // The engine's axes are left-handed (+z forward); GL looks down -z, so z is mirrored in the view.
    const Mat4 camWorld = glm::translate(Mat4(1), camPos_) * glm::mat4_cast(rot);
    // A point 5 units ahead of the camera comes out of the inverse at z = +5 and is mirrored to
    // -5, where GL expects it.
    const Mat4 view = glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(camWorld);
    const Mat4 proj = glm::perspective(fov, aspect, nearZ, farZ);
    viewProj_ = proj * view;
    // Pixels per unit of size at depth 1. Divided by the depth it turns a radius into pixels for
    // the detail levels.
    projScale_ = float(height) * 0.5f / std::tan(fov * 0.5f);
    // frustum planes (Gribb-Hartmann), normalised so sphere tests use true distances
    auto row = [&](int i) { return Vec4(viewProj_[0][i], viewProj_[1][i], viewProj_[2][i], viewProj_[3][i]); };
    const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    // A point is in view while each of x, y and z lies between -w and w. From -w <= x follows r3 +
    // r0, from x <= w follows r3 - r0, and so on, all with their normals pointing inwards.
    const Vec4 planes[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int k = 0; k < 6; ++k) planes_[k] = planes[k] / glm::length(Vec3(planes[k]));
    // The slant used when no light is found; it also replaces the key light of the frame before.
    lightDir_ = glm::normalize(Vec3(-0.35f, -0.8f, 0.5f));
    lightColor_ = Vec3(0.92f, 0.9f, 1.0f);
    if (const Light* key = FindKeyLight(w.roots())) {
        lightDir_ = glm::normalize(key->gameObject()->forward());
        lightColor_ = ToVec(key->color);
    }

    // The lists are emptied but the entries stay, so their memory is reused from frame to frame.
    for (auto& [k, v] : opaque_) v.clear();
    for (auto& [k, v] : additive_) v.clear();
    transparent_.clear();
    billboards_.clear();
    lineVerts_.clear();
    shotBatches_.clear();
    shotPositions_.clear();
    culled_ = drawn_ = particleCount_ = segments_ = 0;
    // Has to come after the planes, camera axes and projScale_, which the Add methods read.
    for (GameObject* r : w.roots()) Collect(r);

    const float fogScale = 1.f / std::max(cam->fogEnd - cam->fogStart, 1e-3f);
    // cleared to the horizon (fog) colour: the ground side of the sky without drawing it
    glClearColor(cam->fogColor.r, cam->fogColor.g, cam->fogColor.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // opaque solids, near to far
    glEnable(GL_DEPTH_TEST);
    // "Or equal" is needed for the sky, which lies exactly at the far plane: its depth matches the
    // cleared value and would fail a strict comparison.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glFrontFace(GL_CW); // the mirrored z turns outward counter-clockwise faces clockwise on screen
    glCullFace(GL_BACK);
    if (!(skipped & kPassOpaque)) DrawBatches(opaque_, true, litOpaqueProg_, st);
    if (!(skipped & kPassShots)) DrawShots(false, st);

    // the sky where nothing stands: clear colour overhead, fog colour at the horizon
    glDepthMask(GL_FALSE);
    // From here the depth is tested but not written: glowing and see-through things are hidden by
    // solids without hiding one another. The dome is seen from inside, hence no culling.
    glDisable(GL_CULL_FACE);
    glUseProgram(skyProg_);
    currentProg_ = skyProg_;
    glUniformMatrix4fv(U(skyProg_, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj_));
    glUniform3fv(U(skyProg_, "uCamPos"), 1, glm::value_ptr(camPos_));
    // The radius does not show in the picture, since the dome is centred on the camera and the
    // shader sets its depth; it just has to be positive.
    glUniform1f(U(skyProg_, "uRadius"), (nearZ + farZ) * 0.5f);
    const Vec3 zenith = ToVec(cam->clearColor) * 0.45f, horizon = ToVec(cam->fogColor);
    glUniform3fv(U(skyProg_, "uZenith"), 1, glm::value_ptr(zenith));
    glUniform3fv(U(skyProg_, "uHorizon"), 1, glm::value_ptr(horizon));
    glUniform3f(U(skyProg_, "uGlow"), 0.10f, 0.05f, 0.13f);
    glBindVertexArray(skyVao_);
    if (!(skipped & kPassSky)) glDrawElements(GL_TRIANGLES, skyCount_, GL_UNSIGNED_INT, nullptr);
    ++st.drawCalls;
    st.triangles += skyCount_ / 3;
    // stars, just inside the far plane and never fogged
    for (size_t i = 0, n = (skipped & kPassStars) ? 0 : stars_.size(); i < n; ++i) {
        const Vec4& s = stars_[i];
        // The star's size grows with its distance, so it looks the same whatever the far plane:
        // with farZ 1000 it is 900 away with a radius of 0.99, about one pixel at a projScale_ of
        // 935. The fog weight of 0 below keeps it from fading.
        const float dist = farZ * 0.9f;
        const Vec3 p = camPos_ + Vec3(s) * dist;
        Board(p, dist * 0.0011f, Vec3(0), 2.5f, Color{0.75f * s.w, 0.8f * s.w, 1.0f * s.w, 1},
              Vec4(0.9f, 0.5f, 0.3f, 0.2f), 0);
    }

    // see-through solids far to near, then glowing ones
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); // premultiplied; an output alpha of 0 adds
    if (!transparent_.empty() && !(skipped & kPassSeeThrough)) {
        // Sorted before the upload, because the loop below finds each instance by its place in
        // this order.
        std::sort(transparent_.begin(), transparent_.end(),
                  [](const Sorted& a, const Sorted& b) { return a.depth > b.depth; });
        upload_.clear();
        for (const Sorted& s : transparent_) upload_.push_back(s.inst);
        instances_.Upload(upload_.data(), upload_.size() * sizeof(Instance));
        glEnable(GL_CULL_FACE);
        for (size_t i = 0; i < transparent_.size(); ++i) {
            const Sorted& s = transparent_[i];
            const GLuint want = s.key.texture ? litTexProg_ : litProg_;
            if (want != currentProg_) UseMeshProgram(want);
            DrawInstances(*s.key.mesh, s.key.texture, i * sizeof(Instance), 1, st);
        }
    }
    // Blended after all see-through meshes and not sorted among them. The positions are those the
    // solid call uploaded.
    if (!(skipped & kPassShots)) DrawShots(true, st);
    // From here on everything glows (an output alpha of 0): a plain sum is the same picture for
    // less blending work per pixel.
    glBlendFunc(GL_ONE, GL_ONE);
    UseMeshProgram(glowProg_);
    if (!(skipped & kPassGlow)) DrawBatches(additive_, false, glowProg_, st);
    // Ribbons and sprites have no fixed front side.
    glDisable(GL_CULL_FACE);

    if (!lineVerts_.empty() && !(skipped & kPassLines)) {
        glUseProgram(lineProg_);
        glUniformMatrix4fv(U(lineProg_, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj_));
        glUniform3fv(U(lineProg_, "uCamPos"), 1, glm::value_ptr(camPos_));
        glUniform2f(U(lineProg_, "uFog"), cam->fogStart, fogScale);
        lines_.Upload(lineVerts_.data(), lineVerts_.size() * sizeof(LineVertex));
        glBindVertexArray(lineVao_);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(lineVerts_.size()));
        ++st.drawCalls;
        st.triangles += int(lineVerts_.size() / 3);
    }
    if (!billboards_.empty() && !(skipped & kPassSprites)) {
        // currentProg_ is left as it was here and in the line pass: nothing further down reads it,
        // and the next frame starts by resetting it.
        glUseProgram(boardProg_);
        glUniformMatrix4fv(U(boardProg_, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj_));
        glUniform3fv(U(boardProg_, "uCamRight"), 1, glm::value_ptr(camRight_));
        glUniform3fv(U(boardProg_, "uCamPos"), 1, glm::value_ptr(camPos_));
        glUniform2f(U(boardProg_, "uFog"), cam->fogStart, fogScale);
        // A quad around the capsule. (An octagon would fill a sixth fewer pixels, but a software
        // rasteriser pays more for the extra triangles than it saves.)
        static const float corners[kBoardCorners][4] = {{1, 1, 1, 1}, {1, -1, 1, 1}, {-1, -1, 1, 1}, {-1, 1, 1, 1}};
        boardVerts_.resize(billboards_.size() * kBoardCorners);
        for (size_t i = 0; i < billboards_.size(); ++i) {
            const Billboard& b = billboards_[i];
            for (int k = 0; k < kBoardCorners; ++k) {
                BoardVertex& v = boardVerts_[i * kBoardCorners + size_t(k)];
                std::memcpy(v.corner, corners[k], sizeof(v.corner));
                // Copies all 17 floats of the Billboard, the fog weight last. A member added or
                // moved there has to be matched in BoardVertex, the attribute setup in Init and
                // the shader.
                std::memcpy(v.data, &b, sizeof(v.data));
            }
        }
        // Bound before the index buffer is touched, since that binding belongs to whichever vertex
        // array is current.
        glBindVertexArray(boardVao_);
        boards_.Upload(boardVerts_.data(), boardVerts_.size() * sizeof(BoardVertex));
        // The indices are the same for every frame and are rebuilt only to hold more quads.
        // Growing at least to double keeps that rare: with room for 100, a need of 150 makes room
        // for 200, a need of 500 for 500.
        if (boardIndexCount_ < billboards_.size()) {
            boardIndexCount_ = std::max(billboards_.size(), boardIndexCount_ * 2);
            std::vector<uint32_t> idx;
            idx.reserve(boardIndexCount_ * kBoardIndices);
            // A fan from each quad's first corner: quad 1 gives 4, 5, 6 and 4, 6, 7.
            for (uint32_t q = 0; q < uint32_t(boardIndexCount_); ++q)
                for (uint32_t k = 1; k + 1 < uint32_t(kBoardCorners); ++k)
                    for (uint32_t c : {0u, k, k + 1}) idx.push_back(q * kBoardCorners + c);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, boardIndices_);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
        }
        glDrawElements(GL_TRIANGLES, GLsizei(billboards_.size() * kBoardIndices), GL_UNSIGNED_INT, nullptr);
        ++st.drawCalls;
        st.triangles += int(billboards_.size() * kBoardIndices / 3);
    }
    // Opened again so that later drawing and clears can write depth; the test is left off for
    // whatever is drawn over the scene.
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
    st.meshes = drawn_;
    st.culled = culled_;
    st.particles = particleCount_;
    st.lineSegments = segments_;
}

} // namespace rf::sdl
