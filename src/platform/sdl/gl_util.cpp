/*
 * Holds the OpenGL objects the renderers draw with: programs built from one shader source for both
 * GL flavours, a refillable buffer, a picture to render into, and a pass that stretches a texture
 * over a rectangle. The stretch pass builds its own program through the same path as any other, on
 * its first draw. Handles are plain GL names where 0 means not created, and creation, use and
 * Destroy all need the GL context to be current. No destructor frees them, so the owner has to
 * call Destroy while that context still exists.
 */
#include "platform/sdl/gl_util.hpp"

#include "platform/log.hpp"

#include <algorithm>
#include <vector>

namespace rf::sdl {

std::string ShaderHeader(bool gles) {
    return gles ? "#version 300 es\nprecision highp float;\nprecision mediump sampler2D;\n" : "#version 330 core\n";
}

namespace {
// Returns 0 with the driver's message in log on failure, having deleted the shader, so a caller
// only ever frees what it got back.
GLuint Compile(GLenum kind, const std::string& src, std::string& log) {
    GLuint s = glCreateShader(kind);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one byte, zero-filled: a driver that reports a log length of 0 still leaves a
        // valid empty string to copy from.
        std::vector<char> buf(size_t(std::max(len, 1)));
        glGetShaderInfoLog(s, len, nullptr, buf.data());
        log = buf.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}
} // namespace

GLuint BuildProgram(const char* name, bool gles, const char* vertexBody, const char* fragmentBody, std::string& error) {
    const std::string head = ShaderHeader(gles);
    std::string log;
    GLuint vs = Compile(GL_VERTEX_SHADER, head + vertexBody, log);
    if (!vs) {
        error = std::string(name) + " vertex shader: " + log;
        return 0;
    }
    GLuint fs = Compile(GL_FRAGMENT_SHADER, head + fragmentBody, log);
    if (!fs) {
        glDeleteShader(vs);
        error = std::string(name) + " fragment shader: " + log;
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Deleting an attached shader only marks it; it goes away with the program. Doing it before
    // the link check means neither outcome has shaders left to free.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> buf(size_t(std::max(len, 1)));
        glGetProgramInfoLog(p, len, nullptr, buf.data());
        error = std::string(name) + " program: " + buf.data();
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

void StreamBuffer::Create(GLenum t) {
    target = t;
    glGenBuffers(1, &id);
}

// Replaces the whole contents; the buffer stays bound to target afterwards. Zero bytes still
// renews the storage but copies nothing.
void StreamBuffer::Upload(const void* data, size_t bytes) {
    glBindBuffer(target, id);
    if (bytes > capacity) {
        // Grows at least twofold so that slowly rising sizes do not change the capacity each
        // frame: from 1000, a request for 1200 gives 2000, and one for 5000 gives 5000.
        capacity = std::max(bytes, capacity * 2);
        glBufferData(target, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
    } else {
        glBufferData(target, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW); // orphan
    }
    if (bytes) glBufferSubData(target, 0, GLsizeiptr(bytes), data);
}

void StreamBuffer::Destroy() {
    if (id) glDeleteBuffers(1, &id);
    id = 0;
    capacity = 0;
}

bool OffscreenTarget::Ensure(int w, int h) {
    if (fbo && width == w && height == h) return true;
    // The names are made once and kept through later resizes, which only replace the storage
    // behind them, so a texture name taken earlier still refers to this picture.
    if (!fbo) {
        glGenFramebuffers(1, &fbo);
        glGenFramebuffers(1, &flatFbo);
        glGenTextures(1, &color);
        glGenRenderbuffers(1, &depth);
    }
    glBindTexture(GL_TEXTURE_2D, color);
    if (bgra) glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    else glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // There are no mipmaps, and GL's default minifying filter expects them: without this the
    // texture would be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    // Float depth: Mesa's software rasteriser tests it without converting to and from 24-bit integers
    // (about 1% of Boss 3's busiest frame by instructions; the pictures are the same)
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT32F, w, h);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // The second frame buffer shares the colour texture, so what is drawn through either one lands
    // in the same picture.
    glBindFramebuffer(GL_FRAMEBUFFER, flatFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    width = w;
    height = h;
    return ok;
}

void OffscreenTarget::Destroy() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (flatFbo) glDeleteFramebuffers(1, &flatFbo);
    if (color) glDeleteTextures(1, &color);
    if (depth) glDeleteRenderbuffers(1, &depth);
    // Zeroed names make the next Ensure create everything afresh and a second Destroy do nothing.
    fbo = flatFbo = color = depth = 0;
    width = height = 0;
}

namespace {
// One rectangle over the viewport from four vertex numbers, no vertex buffer.
const char* kStretchVS = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kStretchFS = R"(
in vec2 vUv;
uniform sampler2D uPicture;
out vec4 oColor;
void main() {
    oColor = texture(uPicture, vUv);
}
)";
} // namespace

// Leaves the viewport, the disabled tests and the current program as set here, so the next pass
// must set its own. False means that nothing was drawn.
bool Stretcher::Draw(GLuint texture, int x, int y, int width, int height, bool gles) {
    if (!program_ && !failed_) {
        std::string err;
        program_ = BuildProgram("stretch", gles, kStretchVS, kStretchFS, err);
        if (!program_) {
            failed_ = true;
            LogOnce("the picture cannot be stretched over the frame: " + err);
            return false;
        }
        glGenVertexArrays(1, &vao_);
        glUseProgram(program_);
        // The sampler's texture unit is stored in the program, so setting it once is enough, but
        // the program must be current when it is set.
        glUniform1i(glGetUniformLocation(program_, "uPicture"), 0);
    }
    // After a failed build failed_ keeps later calls from compiling again each frame; they end
    // here.
    if (!program_) return false;
    glViewport(x, y, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(program_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // one texel to a pixel: a plain copy, which the software rasteriser does as one
    GLint texW = 0, texH = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &texW);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &texH);
    const GLint filter = (texW == width && texH == height) ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glBindVertexArray(vao_);
    // Vertex numbers 0 to 3 become (0,0), (1,0), (0,1), (1,1), which the shader maps to the
    // corners from -1 to 1. The core profile needs a vertex array bound even though no attribute
    // is read.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0); // the picture is drawn into again next frame
    return true;
}

void Stretcher::Destroy() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
    vao_ = program_ = 0;
}

} // namespace rf::sdl
