#include "platform/sdl/gl_util.hpp"

#include <algorithm>
#include <vector>

namespace rf::sdl {

std::string ShaderHeader(bool gles) {
    return gles ? "#version 300 es\nprecision highp float;\nprecision mediump sampler2D;\n" : "#version 330 core\n";
}

namespace {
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

void StreamBuffer::Upload(const void* data, size_t bytes) {
    glBindBuffer(target, id);
    if (bytes > capacity) {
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

} // namespace rf::sdl
