// Small OpenGL helpers shared by the scene and interface renderers. Shaders are written once in the
// common subset of desktop GL 3.3 core and GLES 3.0; only the header line differs.
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace rf::sdl {

// "#version 330 core" on desktop, "#version 300 es" plus float precision on GLES.
std::string ShaderHeader(bool gles);

// Compiles and links a program; 0 with the compiler's message in error when it fails.
GLuint BuildProgram(const char* name, bool gles, const char* vertexBody, const char* fragmentBody, std::string& error);

// A stream buffer refilled every frame (orphaned first, so the driver never waits on the GPU).
struct StreamBuffer {
    GLuint id = 0;
    GLenum target = GL_ARRAY_BUFFER;
    size_t capacity = 0;
    void Create(GLenum t);
    void Upload(const void* data, size_t bytes);
    void Destroy();
};

// A colour texture and frame buffer object of one size, with a depth buffer: a smaller picture to
// draw into and then stretch over the frame.
struct OffscreenTarget {
    GLuint fbo = 0, color = 0, depth = 0;
    // The same picture without the depth buffer, for flat passes (a stretch, the interface): with
    // no depth buffer bound Mesa's software rasteriser can take its fast linear path for them.
    GLuint flatFbo = 0;
    int width = 0, height = 0;
    // Blue-first pixels (desktop GL only): Mesa's software rasteriser stretches such a picture into
    // a window without a depth buffer by its fast linear path, several times cheaper than by a
    // shader. Set before the first Ensure.
    bool bgra = false;
    // (Re)allocates at w x h; false when the frame buffer is incomplete. Keeps the bound frame buffer.
    bool Ensure(int w, int h);
    void Destroy();
};

// Draws a texture stretched over the rectangle x, y, width, height of the bound frame buffer with bilinear filtering
// (the blend, depth and cull tests off). On a software rasteriser this is far cheaper than a scaling glBlitFramebuffer,
// both per pixel and at the first frame (the blit path compiles shaders of its own). Its program is
// built at the first use.
class Stretcher {
public:
    bool Draw(GLuint texture, int x, int y, int width, int height, bool gles);
    void Destroy();

private:
    GLuint program_ = 0, vao_ = 0;
    bool failed_ = false;
};

} // namespace rf::sdl
