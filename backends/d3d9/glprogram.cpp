#include "backends/d3d9/glprogram.h"

#include "backends/d3d9/d3d9.h"

#include <vector>

namespace
{
// Direct3D 9 puts pixel centres at whole coordinates, GL at halves: a vertex
// at x lands at GL window x + 0.5. bw_target maps that onto the render target:
// xy scale, zw offset (a framebuffer of the device stores rows from the top,
// the window from the bottom, its y scale negative).
// The window flipped, a horizontal edge on pixel centres (a whole y, within
// the rasteriser's snap) would have its row left out where Direct3D's
// top-left rule takes it in: such a vertex goes a sixty-fourth of a pixel up
// (bw_up, 0 on a target that is not flipped), which puts those centres
// inside. Only those: an edge between rows stays on the boundary, where the
// rasteriser covers no extra row for it.
const char* const g_VertexSource = R"(#version 330 core
in vec4 bw_position;
in vec4 bw_diffuse;
in vec2 bw_texcoord;
uniform vec4 bw_target;
uniform float bw_up;
out vec2 bw_uv;
out vec4 bw_color;
void main()
{
    bool onCentres = abs(bw_position.y - round(bw_position.y)) < 1.0 / 512.0;
    vec2 p = (bw_position.xy + 0.5) * bw_target.xy + bw_target.zw;
    gl_Position = vec4(p.x, onCentres ? p.y + bw_up : p.y, 0.0, 1.0);
    bw_uv = bw_texcoord;
    bw_color = bw_diffuse;
}
)";

// The value of a stage argument: the texel, or the diffuse colour for anything
// else (at stage 0 the current colour is the diffuse one). A stage without a
// texture samples opaque white.
const char* Argument(uint32_t argument, bool hasTexture)
{
    if (argument != 2)
        return "bw_color";
    return hasTexture ? "texel" : "vec4(1.0)";
}

// Operations: 1 disable, 2 select argument 1, 3 select argument 2, 4 modulate.
std::string Operation(uint32_t op, uint32_t arg1, uint32_t arg2, bool hasTexture)
{
    switch (op)
    {
    case 2:
        return Argument(arg1, hasTexture);
    case 3:
        return Argument(arg2, hasTexture);
    case 4:
        return std::string(Argument(arg1, hasTexture)) + " * " + Argument(arg2, hasTexture);
    default:
        return "bw_color";
    }
}

bool UsesTexture(uint32_t op, uint32_t arg1, uint32_t arg2)
{
    return (op == 2 && arg1 == 2) || (op == 3 && arg2 == 2) || (op == 4 && (arg1 == 2 || arg2 == 2));
}

// The info log of a shader or program, through the pair of getters for its kind.
template <typename GetParameter, typename GetLog>
std::string InfoLog(GLuint object, GetParameter getParameter, GetLog getLog)
{
    GLint length = 0;
    getParameter(object, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(static_cast<size_t>(length > 0 ? length : 1), '\0');
    getLog(object, static_cast<GLsizei>(text.size()), nullptr, text.data());
    return text.data();
}

std::string ShaderLog(GLuint shader)
{
    return InfoLog(shader, gl.GetShaderiv, gl.GetShaderInfoLog);
}

std::string ProgramLog(GLuint program)
{
    return InfoLog(program, gl.GetProgramiv, gl.GetProgramInfoLog);
}

GLuint CompileStage(GLenum kind, const char* source, std::string* error)
{
    GLuint shader = gl.CreateShader(kind);
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    GLint ok = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
        return shader;
    *error = ShaderLog(shader);
    gl.DeleteShader(shader);
    return 0;
}

void FindUniforms(GLProgram* program)
{
    program->target = gl.GetUniformLocation(program->id, "bw_target");
    program->up = gl.GetUniformLocation(program->id, "bw_up");
    program->texture0 = gl.GetUniformLocation(program->id, "bw_tex0");
    program->constants = gl.GetUniformLocation(program->id, "bw_c");
    gl.UseProgram(program->id);
    if (program->texture0 >= 0)
        gl.Uniform1i(program->texture0, 0);
}
} // namespace

uint32_t StageSetting::Key() const
{
    auto part = [](uint32_t value) { return value & 0xF; };
    return part(colorOp) | part(colorArg1) << 4 | part(colorArg2) << 8 | part(alphaOp) << 12 |
           part(alphaArg1) << 16 | part(alphaArg2) << 20 | (hasTexture ? 1u << 24 : 0u);
}

std::string FixedFunctionSource(const StageSetting& s)
{
    std::string source = std::string(BWPS_GLSL_INTERFACE) + "void main()\n{\n";
    // A disabled colour operation ends the pipeline at the diffuse colour.
    if (s.colorOp == 1)
        return source + "    bw_out = bw_color;\n}\n";
    const bool texture = s.hasTexture && (UsesTexture(s.colorOp, s.colorArg1, s.colorArg2) ||
                                          UsesTexture(s.alphaOp, s.alphaArg1, s.alphaArg2));
    if (texture)
        source += "    vec4 texel = texture(bw_tex0, bw_uv);\n";
    source += "    bw_out = vec4((" + Operation(s.colorOp, s.colorArg1, s.colorArg2, s.hasTexture) +
              ").rgb, (" + Operation(s.alphaOp, s.alphaArg1, s.alphaArg2, s.hasTexture) + ").a);\n}\n";
    return source;
}

bool BuildProgram(const char* fragmentSource, GLProgram* program, std::string* error)
{
    GLuint vertex = CompileStage(GL_VERTEX_SHADER, g_VertexSource, error);
    if (!vertex)
        return false;
    GLuint fragment = CompileStage(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fragment)
    {
        gl.DeleteShader(vertex);
        return false;
    }
    GLuint id = gl.CreateProgram();
    gl.AttachShader(id, vertex);
    gl.AttachShader(id, fragment);
    gl.BindAttribLocation(id, AttributePosition, "bw_position");
    gl.BindAttribLocation(id, AttributeDiffuse, "bw_diffuse");
    gl.BindAttribLocation(id, AttributeTexCoord, "bw_texcoord");
    gl.BindFragDataLocation(id, 0, "bw_out");
    gl.LinkProgram(id);
    gl.DeleteShader(vertex);
    gl.DeleteShader(fragment);
    GLint ok = GL_FALSE;
    gl.GetProgramiv(id, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE)
    {
        *error = ProgramLog(id);
        gl.DeleteProgram(id);
        return false;
    }
    *program = GLProgram();
    program->id = id;
    FindUniforms(program);
    return true;
}

void DestroyProgram(GLProgram* program)
{
    if (program->id)
        gl.DeleteProgram(program->id);
    *program = GLProgram();
}
