// The shader compiler in place of D3DX 9: HLSL pixel shaders (entry point
// and profile "ps_2_0" as the caller names them; the subset of 2D full-screen
// effects) compiled to the device's code format, with errors as text and the
// constants found by name.
//
// Compiled code ("BWPS" format, as CreatePixelShader takes it):
//   4 bytes "BWPS", u32 version 1 (little-endian), then a GLSL 3.30 core
//   fragment shader as NUL-terminated UTF-8.
// Errors: "line:column: message" (1-based, columns in bytes), NUL-terminated.
#pragma once

#include "backends/d3d9/d3d9.h"

typedef const char* D3DXHANDLE;

// A block of bytes handed out by the compiler; the last Release frees it.
class ID3DXBuffer
{
public:
    virtual void* GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~ID3DXBuffer() = default;
};

// The uniforms of a compiled shader, each in one constant register.
class ID3DXConstantTable
{
public:
    // The handle of a top-level constant (parent null), or null when the
    // shader declares none of that name.
    virtual D3DXHANDLE GetConstantByName(D3DXHANDLE parent, const char* name) = 0;
    // Writes (value, 0, 0, 0) into the constant's register. A handle may also
    // be the constant's name. D3DERR_INVALIDCALL for an unknown constant or a
    // null device.
    virtual HRESULT SetFloat(IDirect3DDevice9* device, D3DXHANDLE constant, float value) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~ID3DXConstantTable() = default;
};

struct D3DXMACRO
{
    const char* Name;
    const char* Definition;
};

// #include is not supported, so the handler is never called.
class ID3DXInclude;

// Compiles length bytes of source (a NUL byte ends it earlier). On success
// S_OK, the code and the constant table; on failure E_FAIL (E_INVALIDARG for
// missing source), the error text, and null code and table. Macro definitions
// are refused (there is no preprocessor); flags are ignored. Every out
// pointer may be null.
HRESULT D3DXCompileShader(const char* source, UINT length, const D3DXMACRO* defines, ID3DXInclude* include,
                          const char* functionName, const char* profile, DWORD flags, ID3DXBuffer** shader,
                          ID3DXBuffer** errors, ID3DXConstantTable** constants);
