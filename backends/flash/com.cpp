/*
 * Implements GUID comparison, length-prefixed strings and a process-wide table of class factories.
 * CoRegisterClassObject adds a factory with a reference and hands out a cookie; CoCreateInstance
 * finds the factory by class and asks it for the object; CoRevokeClassObject removes the entry by
 * cookie and drops the reference. One mutex guards the table, and it is not held while a factory
 * creates an object or is released.
 */
#include "backends/flash/com.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_NULL = {0x00000000, 0x0000, 0x0000, {0, 0, 0, 0, 0, 0, 0, 0}};

bool operator==(const GUID& a, const GUID& b)
{
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::memcmp(a.Data4, b.Data4, sizeof(a.Data4)) == 0;
}

namespace
{
// Layout: u32 length in units, the units, a terminating zero.
const size_t BstrHeader = sizeof(uint32_t);

struct RegisteredClass
{
    DWORD cookie;
    CLSID clsid;
    IUnknown* factory;
};

struct ClassRegistry
{
    std::mutex lock;
    std::vector<RegisteredClass> classes;
    DWORD lastCookie = 0;
};

ClassRegistry& Registry()
{
    static ClassRegistry registry;
    return registry;
}

IUnknown* FindFactory(REFCLSID clsid)
{
    ClassRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.lock);
    for (const RegisteredClass& c : registry.classes)
    {
        if (c.clsid == clsid)
        {
            // The caller's reference is taken under the lock; otherwise a revoke on another thread
            // could release the factory before it is used.
            c.factory->AddRef();
            return c.factory;
        }
    }
    return nullptr;
}
} // namespace

BSTR SysAllocStringLen(const OLECHAR* text, UINT length)
{
    // The length is widened before adding one, so that with a 64-bit size_t the largest UINT does
    // not wrap to zero.
    char* block =
        static_cast<char*>(std::malloc(BstrHeader + (static_cast<size_t>(length) + 1) * sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    uint32_t stored = length;
    std::memcpy(block, &stored, sizeof(stored));
    BSTR result = reinterpret_cast<BSTR>(block + BstrHeader);
    if (text)
        std::memcpy(result, text, length * sizeof(OLECHAR));
    else
        std::memset(result, 0, length * sizeof(OLECHAR));
    result[length] = 0;
    return result;
}

// Copies up to the first zero; text with embedded zeros needs SysAllocStringLen.
BSTR SysAllocString(const OLECHAR* text)
{
    if (!text)
        return nullptr;
    UINT length = 0;
    while (text[length])
        ++length;
    return SysAllocStringLen(text, length);
}

// Steps back over the header to the address malloc returned, so only strings allocated here may be
// passed.
void SysFreeString(BSTR text)
{
    if (text)
        std::free(reinterpret_cast<char*>(text) - BstrHeader);
}

UINT SysStringLen(BSTR text)
{
    if (!text)
        return 0;
    // The prefix counts units, not bytes, so it is returned undivided.
    uint32_t length;
    std::memcpy(&length, reinterpret_cast<char*>(text) - BstrHeader, sizeof(length));
    return length;
}

HRESULT CoInitialize(void*)
{
    // One flag per thread, never reset: later calls on that thread keep returning S_FALSE.
    thread_local bool initialised = false;
    if (initialised)
        return S_FALSE;
    initialised = true;
    return S_OK;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    IUnknown* registered = (context & CLSCTX_INPROC_SERVER) ? FindFactory(clsid) : nullptr;
    if (!registered)
        return REGDB_E_CLASSNOTREG;
    IClassFactory* factory = nullptr;
    HRESULT result = registered->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&factory));
    registered->Release();
    if (FAILED(result) || !factory)
        return FAILED(result) ? result : E_NOINTERFACE;
    result = factory->CreateInstance(outer, iid, object);
    factory->Release();
    return result;
}

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD, DWORD, DWORD* cookie)
{
    if (!factory || !cookie)
        return E_INVALIDARG;
    ClassRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.lock);
    // Runs with the lock held, so a factory's AddRef must not call back into the registry: the
    // mutex is not recursive.
    factory->AddRef();
    *cookie = ++registry.lastCookie;
    registry.classes.push_back({*cookie, clsid, factory});
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie)
{
    IUnknown* factory = nullptr;
    {
        ClassRegistry& registry = Registry();
        std::lock_guard<std::mutex> lock(registry.lock);
        for (size_t i = 0; i < registry.classes.size(); ++i)
        {
            if (registry.classes[i].cookie == cookie)
            {
                factory = registry.classes[i].factory;
                registry.classes.erase(registry.classes.begin() + static_cast<ptrdiff_t>(i));
                break;
            }
        }
    }
    if (!factory)
        return E_INVALIDARG;
    // Released after the lock is gone, because this may destroy the factory and run code that uses
    // the registry again.
    factory->Release();
    return S_OK;
}
