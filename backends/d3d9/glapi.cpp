/*
 * Defines the one GL function table and fills it by name through SDL, going on past a missing
 * entry and reporting it at the end.
 */
#include "backends/d3d9/glapi.h"

#include <SDL2/SDL.h>

GLApi gl;

bool LoadGLApi()
{
    bool complete = true;
#define BW_GL_LOAD(type, name)                                                                               \
    gl.name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));                                     \
    complete = complete && gl.name != nullptr;
    BW_GL_FUNCTIONS(BW_GL_LOAD)
#undef BW_GL_LOAD
    return complete;
}
