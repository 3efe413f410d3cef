/*
 * Compiles a shader by translating its HLSL source to GLSL. D3DXCompileShader clears its outputs,
 * rejects input it does not take, runs the translator, then wraps the packed code in a buffer and
 * the uniforms in a constant table. Errors come back as text in a buffer of the same class. The
 * table later turns a constant's name or handle into a register and writes the value straight to
 * the device.
 */
#include "backends/hlsl/d3dx9shader.h"

#include "backends/hlsl/hlsltranslator.h"
#include "platform/win32/comrefcount.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
using bw::platform::hlsl::Translation;
using bw::platform::hlsl::Uniform;

class CD3DXBuffer : public CComRefCounted<ID3DXBuffer>
{
public:
    explicit CD3DXBuffer(std::vector<unsigned char> bytes) : m_Bytes(std::move(bytes)) {}

    void* GetBufferPointer() override { return m_Bytes.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(m_Bytes.size()); }

private:
    std::vector<unsigned char> m_Bytes;
};

class CD3DXConstantTable : public CComRefCounted<ID3DXConstantTable>
{
public:
    explicit CD3DXConstantTable(std::vector<Uniform> uniforms) : m_Uniforms(std::move(uniforms)) {}

    D3DXHANDLE GetConstantByName(D3DXHANDLE parent, const char* name) override
    {
        // Only top-level constants are known, so any non-null parent gives null. The handle
        // returned is the address of the stored name and lives as long as the table.
        const Uniform* uniform = parent || !name ? nullptr : FindByName(name);
        return uniform ? uniform->name.c_str() : nullptr;
    }

    HRESULT SetFloat(IDirect3DDevice9* device, D3DXHANDLE constant, float value) override
    {
        const Uniform* uniform = Resolve(constant);
        if (!device || !uniform)
            return D3DERR_INVALIDCALL;
        // A register holds four floats, so a scalar fills the first and zeroes the rest: 0.5 is
        // sent as (0.5, 0, 0, 0).
        const float vector[4] = {value, 0.0f, 0.0f, 0.0f};
        return device->SetPixelShaderConstantF(static_cast<UINT>(uniform->registerIndex), vector, 1);
    }

private:
    const Uniform* FindByName(const char* name) const
    {
        for (const Uniform& uniform : m_Uniforms)
            if (uniform.name == name)
                return &uniform;
        return nullptr;
    }

    // A handle from GetConstantByName, else a name.
    const Uniform* Resolve(D3DXHANDLE handle) const
    {
        if (!handle)
            return nullptr;
        // Compares addresses, not text. If none matches, the handle is read as a name, so it must
        // point to a live zero-terminated string.
        for (const Uniform& uniform : m_Uniforms)
            if (uniform.name.c_str() == handle)
                return &uniform;
        return FindByName(handle);
    }

    // Never resized after construction, so that the handles stay valid.
    const std::vector<Uniform> m_Uniforms;
};

ID3DXBuffer* TextBuffer(const std::string& text)
{
    std::vector<unsigned char> bytes(text.begin(), text.end());
    // Lets the buffer be read as a C string; the zero counts in its size, so "abc" gives 4.
    bytes.push_back(0);
    return new CD3DXBuffer(std::move(bytes));
}

HRESULT Failure(HRESULT result, const std::string& message, ID3DXBuffer** errors)
{
    if (errors)
        *errors = TextBuffer(message);
    return result;
}
} // namespace

HRESULT D3DXCompileShader(const char* source, UINT length, const D3DXMACRO* defines,
                          ID3DXInclude* /*include*/, const char* functionName, const char* profile,
                          DWORD /*flags*/, ID3DXBuffer** shader, ID3DXBuffer** errors,
                          ID3DXConstantTable** constants)
{
    // Cleared before the first check, so that a failed call leaves no stale pointers in the
    // caller's variables.
    if (shader)
        *shader = nullptr;
    if (errors)
        *errors = nullptr;
    if (constants)
        *constants = nullptr;
    if (!source)
        return Failure(E_INVALIDARG, "no source given", errors);
    // The list ends at an entry with a null Name, so an empty list is accepted like a null one.
    if (defines && defines->Name)
        return Failure(E_FAIL, "macro definitions are not supported", errors);

    Translation translation = bw::platform::hlsl::TranslateHlsl(source, length, functionName, profile);
    if (!translation.ok)
        return Failure(E_FAIL, translation.error, errors);
    // Each output is optional, and one the caller did not ask for is not created.
    if (shader)
        *shader = new CD3DXBuffer(bw::platform::hlsl::PackCode(translation.glsl));
    if (constants)
        *constants = new CD3DXConstantTable(std::move(translation.uniforms));
    return S_OK;
}
