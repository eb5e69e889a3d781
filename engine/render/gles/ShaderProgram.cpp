#include "engine/render/gles/ShaderProgram.h"

#include <GLES3/gl3.h>

#include <sstream>
#include <vector>

namespace bv {

namespace {

unsigned CompileStage(GLenum stage, const std::string& body, std::string* error) {
    const char* define = stage == GL_VERTEX_SHADER ? "#define VERTEX 1\n" : "#define FRAGMENT 1\n";
    std::string text = std::string("#version 300 es\n") + define +
                       "precision highp float;\nprecision mediump int;\n#line 1\n" + body;
    GLuint shader = glCreateShader(stage);
    const char* src = text.c_str();
    glShaderSource(shader, 1, &src, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The reported length includes the terminating zero; with no log the single zero byte
        // still gives an empty string.
        std::string log(size_t(length > 0 ? length : 1), '\0');
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        *error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " stage: " + log.c_str();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Reads the pragmas out and drops #version lines, which the compiler adds itself.
std::string Preprocess(const std::string& source, BlendMode& blend, bool& ztest, bool& zwrite) {
    std::istringstream in(source);
    std::string line, out;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string a, b, c;
        words >> a >> b >> c;
        if (a == "#version") {
            out += "\n";
            continue;
        }
        if (a == "#pragma") {
            if (b == "blend") blend = c == "additive" ? BlendMode::Additive : c == "opaque" ? BlendMode::Opaque : BlendMode::Alpha;
            if (b == "ztest") ztest = c == "on";
            if (b == "zwrite") zwrite = c == "on";
            // An empty line stands in for the removed one, which keeps the line numbers in compile
            // errors right.
            out += "\n";
            continue;
        }
        out += line + "\n";
    }
    return out;
}

}  // namespace

std::unique_ptr<ShaderProgram> ShaderProgram::Compile(const std::string& name, const std::string& source,
                                                      std::string* error) {
    std::unique_ptr<ShaderProgram> p(new ShaderProgram());
    p->m_Name = name;
    std::string body = Preprocess(source, p->m_Blend, p->m_ZTest, p->m_ZWrite);
    GLuint vs = CompileStage(GL_VERTEX_SHADER, body, error);
    if (!vs) return nullptr;
    GLuint fs = CompileStage(GL_FRAGMENT_SHADER, body, error);
    if (!fs) {
        glDeleteShader(vs);
        return nullptr;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Attribute slots take effect at link time, so they must be bound before glLinkProgram.
    glBindAttribLocation(program, kPosition, "a_position");
    glBindAttribLocation(program, kColor, "a_color");
    glBindAttribLocation(program, kUv0, "a_uv0");
    glBindAttribLocation(program, kUv1, "a_uv1");
    glLinkProgram(program);
    // Attached shaders are just marked here; GL frees them together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string log(size_t(length > 0 ? length : 1), '\0');
        glGetProgramInfoLog(program, length, nullptr, log.data());
        *error = std::string("link: ") + log.c_str();
        glDeleteProgram(program);
        return nullptr;
    }
    // Stored after a successful link, so the destructor does not delete a program that the failure
    // path already deleted.
    p->m_Program = program;
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char buffer[256];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, GLuint(i), sizeof buffer, &length, &size, &type, buffer);
        std::string uniform(buffer, size_t(length));
        // GL reports an array as "name[0]"; cutting at the bracket lets callers look it up as
        // "name", with size holding its element count.
        if (auto bracket = uniform.find('['); bracket != std::string::npos) uniform.resize(bracket);
        p->m_Uniforms[uniform] = {glGetUniformLocation(program, uniform.c_str()), type, size};
    }
    return p;
}

ShaderProgram::~ShaderProgram() {
    if (m_Program) glDeleteProgram(m_Program);
}

int ShaderProgram::location(const std::string& uniform) const {
    auto it = m_Uniforms.find(uniform);
    // GL ignores uniform writes to location -1, so a uniform the shader lacks does no harm.
    return it == m_Uniforms.end() ? -1 : it->second.location;
}

}  // namespace bv
