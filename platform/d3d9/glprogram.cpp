#include "platform/d3d9/glprogram.h"

#include <vector>

namespace
{
// Direct3D 9 puts pixel centres at whole coordinates, GL at halves: a vertex
// at x lands at GL window x + 0.5. Rows are stored from the top (render target
// row 0 is GL row 0), so y needs no flip; Present flips once for the window.
const char* const g_VertexSource = R"(#version 330 core
in vec4 bw_position;
in vec4 bw_diffuse;
in vec2 bw_texcoord;
uniform vec2 bw_target;
out vec2 bw_uv;
out vec4 bw_color;
void main()
{
    vec2 p = (bw_position.xy + 0.5) / bw_target * 2.0 - 1.0;
    gl_Position = vec4(p, 0.0, 1.0);
    bw_uv = bw_texcoord;
    bw_color = bw_diffuse;
}
)";

// Stage 0 of the fixed-function pipeline. Operations: 1 disable, 2 select
// argument 1, 3 select argument 2, 4 modulate. Argument 2 is the texture;
// anything else is the diffuse colour (at stage 0 the current colour is the
// diffuse one). A stage without a texture samples opaque white.
const char* const g_FixedFunctionSource = R"(#version 330 core
in vec2 bw_uv;
in vec4 bw_color;
uniform sampler2D bw_tex0;
uniform int bw_hasTexture;
uniform ivec3 bw_colorStage;
uniform ivec3 bw_alphaStage;
out vec4 bw_out;
vec4 Argument(int argument, vec4 texel)
{
    return argument == 2 ? texel : bw_color;
}
vec4 Stage(ivec3 stage, vec4 texel)
{
    if (stage.x == 2)
        return Argument(stage.y, texel);
    if (stage.x == 3)
        return Argument(stage.z, texel);
    if (stage.x == 4)
        return Argument(stage.y, texel) * Argument(stage.z, texel);
    return bw_color;
}
void main()
{
    vec4 texel = bw_hasTexture != 0 ? texture(bw_tex0, bw_uv) : vec4(1.0);
    if (bw_colorStage.x == 1)
    {
        bw_out = bw_color;
        return;
    }
    bw_out = vec4(Stage(bw_colorStage, texel).rgb, Stage(bw_alphaStage, texel).a);
}
)";

std::string ShaderLog(GLuint shader)
{
    GLint length = 0;
    gl.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(static_cast<size_t>(length > 0 ? length : 1), '\0');
    gl.GetShaderInfoLog(shader, static_cast<GLsizei>(text.size()), nullptr, text.data());
    return text.data();
}

std::string ProgramLog(GLuint program)
{
    GLint length = 0;
    gl.GetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(static_cast<size_t>(length > 0 ? length : 1), '\0');
    gl.GetProgramInfoLog(program, static_cast<GLsizei>(text.size()), nullptr, text.data());
    return text.data();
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
    program->targetSize = gl.GetUniformLocation(program->id, "bw_target");
    program->texture0 = gl.GetUniformLocation(program->id, "bw_tex0");
    program->constants = gl.GetUniformLocation(program->id, "bw_c");
    program->colorStage = gl.GetUniformLocation(program->id, "bw_colorStage");
    program->alphaStage = gl.GetUniformLocation(program->id, "bw_alphaStage");
    program->hasTexture = gl.GetUniformLocation(program->id, "bw_hasTexture");
    gl.UseProgram(program->id);
    if (program->texture0 >= 0)
        gl.Uniform1i(program->texture0, 0);
}
} // namespace

const char* FixedFunctionFragmentSource()
{
    return g_FixedFunctionSource;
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
