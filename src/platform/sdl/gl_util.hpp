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

} // namespace rf::sdl
