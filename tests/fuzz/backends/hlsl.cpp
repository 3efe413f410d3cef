// Fuzzes the shader compiler: any text must compile or fail with an error
// text, and compiled code must carry NUL-terminated GLSL.
#include "backends/hlsl/d3dx9shader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    ID3DXConstantTable* constants = nullptr;
    // The input has no terminating NUL, so the compiler must keep to the size it is given.
    HRESULT result = D3DXCompileShader(reinterpret_cast<const char*>(data), static_cast<UINT>(size), nullptr,
                                       nullptr, "ps_main", "ps_2_0", 0, &code, &errors, &constants);
    if (SUCCEEDED(result))
    {
        const char* bytes = static_cast<const char*>(code->GetBufferPointer());
        // The text starts at byte 8, after the tag and four more bytes. Its length plus 8 plus the
        // NUL must equal the buffer size, so a NUL inside the text or bytes after it abort.
        if (!constants || errors || std::memcmp(bytes, "BWPS", 4) != 0 ||
            std::strlen(bytes + 8) + 9 != code->GetBufferSize())
            std::abort();
        constants->GetConstantByName(nullptr, "t");
        code->Release();
        constants->Release();
    }
    else
    {
        // Failure must hand out the error text alone; a code buffer or constant table here would
        // never be released.
        if (!errors || code || constants)
            std::abort();
        const char* text = static_cast<const char*>(errors->GetBufferPointer());
        if (std::strlen(text) + 1 != errors->GetBufferSize())
            std::abort();
        errors->Release();
    }
    return 0;
}
