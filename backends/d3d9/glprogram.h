// GL programs of the device: its one vertex stage, which turns pre-transformed
// Direct3D 9 vertices into GL positions, linked with either a fragment stage
// generated for one setting of texture stage 0 (modulate, select, disable) or
// the fragment shader of a pixel shader.
#pragma once

#include "backends/d3d9/glapi.h"

#include <cstdint>
#include <string>

// Vertex attribute slots of the one vertex layout.
enum GLVertexAttribute : GLuint
{
    AttributePosition = 0, // x, y, z, rhw
    AttributeDiffuse = 1,  // 0xAARRGGBB as four normalised bytes
    AttributeTexCoord = 2  // u, v
};

struct GLProgram
{
    GLuint id = 0;
    GLint target = -1;    // vec4: pixels to clip space, xy scale and zw offset
    GLint up = -1;        // float: the move up of a vertex on pixel centres
    GLint texture0 = -1;  // sampler2D bw_tex0
    GLint constants = -1; // vec4 bw_c[32]
    // Version of the constant registers last sent to this program.
    uint64_t constantsSent = 0;
    // The target mapping and move up last sent (target size and orientation).
    float targetSent[5] = {0, 0, 0, 0, 0};
};

// One setting of texture stage 0: the colour and alpha operations with their
// arguments, and whether a texture is bound.
struct StageSetting
{
    uint32_t colorOp, colorArg1, colorArg2;
    uint32_t alphaOp, alphaArg1, alphaArg2;
    bool hasTexture;

    // The setting as a number: settings that draw alike share it.
    uint32_t Key() const;
};

// The fragment stage of that setting, straight-line code.
std::string FixedFunctionSource(const StageSetting& setting);

// Compiles and links; on failure fills `error` with the compiler's text.
bool BuildProgram(const char* fragmentSource, GLProgram* program, std::string* error);
void DestroyProgram(GLProgram* program);
