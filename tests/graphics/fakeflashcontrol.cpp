/*
 * One object implements the COM interfaces that a host of the control asks for, and writes most
 * calls as text lines into a single static state. Tests set the answers in that state and read the
 * lines, the counts and the current site and sink from it. A host gets the object either through
 * the in-process module's DllGetClassObject or through a class registered with COM; both lead to
 * the same static factory. Reset the state only when no control is alive, as a control destroyed
 * later would take the live count to -1.
 */
#include "tests/graphics/fakeflashcontrol.h"

#include "backends/flash/modules.h"

#include <cstring>

namespace bwtest
{
namespace
{
// Keeps the low byte of each character, which is enough for ASCII names in the call lines. Null
// gives an empty string.
std::string Narrow(const wchar_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

// A null BSTR is a valid empty string. The length comes from the BSTR itself, so embedded zeros
// are kept.
std::wstring Text(BSTR text)
{
    return text ? std::wstring(text, SysStringLen(text)) : std::wstring();
}

// The destructor is private, so the object can only end through Release.
class FakeControl : public IOleObject,
                    public IShockwaveFlash,
                    public IOleInPlaceObjectWindowless,
                    public IViewObject,
                    public IConnectionPointContainer,
                    public IConnectionPoint
{
public:
    // Paired with the destructor: a count above 0 after the host has closed means that it still
    // holds a reference.
    FakeControl() { ++FakeFlash().liveControls; }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        *object = nullptr;
        // Several bases derive from IUnknown, so each answer needs a cast to the right base, or
        // the caller would get the wrong method table. IUnknown goes through IOleObject every
        // time, because COM compares objects by that pointer.
        if (iid == IID_IUnknown || iid == IID_IOleObject)
            *object = static_cast<IOleObject*>(this);
        else if ((iid == IID_IShockwaveFlash || iid == IID_IDispatch) && FakeFlash().offerFlash)
            *object = static_cast<IShockwaveFlash*>(this);
        else if (iid == IID_IOleInPlaceObject || iid == IID_IOleInPlaceObjectWindowless ||
                 iid == IID_IOleWindow)
            *object = static_cast<IOleInPlaceObjectWindowless*>(this);
        else if (iid == IID_IViewObject)
            *object = static_cast<IViewObject*>(this);
        else if (iid == IID_IConnectionPointContainer)
            *object = static_cast<IConnectionPointContainer*>(this);
        if (!*object)
            return E_NOINTERFACE;
        // The reference belongs to the caller, who has to release it.
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_References; }
    ULONG Release() override
    {
        // The count is copied first, since m_References is gone after the delete.
        ULONG left = --m_References;
        if (left == 0)
            delete this;
        return left;
    }

    // IOleObject
    HRESULT SetClientSite(IOleClientSite* site) override
    {
        // The new site gets its reference before the old one is released, so setting the same site
        // twice cannot destroy it in between. The shared pointer is set last because ReleaseSite
        // clears it.
        Record(site ? "SetClientSite" : "SetClientSite null");
        if (site)
            site->AddRef();
        ReleaseSite();
        m_Site = FakeFlash().site = site;
        return S_OK;
    }
    HRESULT DoVerb(LONG verb, MSG*, IOleClientSite* site, LONG, HWND, const RECT*) override
    {
        // The line tells whether the host passed the site it had set before: verb -5 with that
        // site reads "DoVerb -5 site".
        Record("DoVerb " + std::to_string(verb) + (site == m_Site ? " site" : " other"));
        return S_OK;
    }
    HRESULT Close(DWORD option) override
    {
        Record("Close " + std::to_string(option));
        return S_OK;
    }

    // IDispatch
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, void**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, OLECHAR**, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, void*, UINT*) override
    {
        return E_NOTIMPL;
    }

    // IShockwaveFlash
    HRESULT put_WMode(BSTR mode) override
    {
        Record("put_WMode " + Narrow(mode));
        return S_OK;
    }
    HRESULT put_ScaleMode(int mode) override
    {
        Record("put_ScaleMode " + std::to_string(mode));
        return S_OK;
    }
    HRESULT put_Movie(BSTR path) override
    {
        Record("put_Movie " + Narrow(path));
        // With the default text, "intro_broken.swf" fails and "intro.swf" opens. The call is
        // recorded in both cases.
        return Text(path).find(FakeFlash().unopenable) == std::wstring::npos ? S_OK : E_FAIL;
    }
    HRESULT Play() override
    {
        Record("Play");
        return S_OK;
    }
    HRESULT StopPlay() override
    {
        Record("StopPlay");
        return S_OK;
    }
    HRESULT GotoFrame(long frame) override
    {
        Record("GotoFrame " + std::to_string(frame));
        return S_OK;
    }
    HRESULT IsPlaying(VARIANT_BOOL* playing) override
    {
        Record("IsPlaying");
        *playing = FakeFlash().playing ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT SetVariable(BSTR name, BSTR value) override
    {
        // Variables leave no line in the calls; tests look into the map instead.
        FakeFlash().variables[Text(name)] = Text(value);
        return S_OK;
    }
    HRESULT GetVariable(BSTR name, BSTR* value) override
    {
        // An unknown name gives a null string and still S_OK. A known one gives a fresh BSTR,
        // which the caller has to free.
        std::map<std::wstring, std::wstring>::const_iterator it = FakeFlash().variables.find(Text(name));
        *value = it == FakeFlash().variables.end()
                     ? nullptr
                     : SysAllocStringLen(it->second.data(), static_cast<UINT>(it->second.size()));
        return S_OK;
    }

    // IOleInPlaceObjectWindowless
    HRESULT GetWindow(HWND*) override { return E_FAIL; }
    HRESULT ContextSensitiveHelp(BOOL) override { return S_OK; }
    HRESULT InPlaceDeactivate() override { return S_OK; }
    HRESULT SetObjectRects(const RECT* position, const RECT* clip) override
    {
        Record("SetObjectRects " + Rect(position) + " " + Rect(clip));
        // Only the size is kept: a position of 10,20,110,70 gives 100 by 50. The clip may be null,
        // the position may not.
        m_Width = position->right - position->left;
        m_Height = position->bottom - position->top;
        return S_OK;
    }
    HRESULT OnWindowMessage(UINT, WPARAM, LPARAM, LRESULT*) override
    {
        // Messages are counted rather than recorded. S_FALSE tells the host that the message was
        // not handled.
        ++FakeFlash().windowMessages;
        return S_FALSE;
    }

    // IViewObject: paints its object rectangle.
    HRESULT Draw(DWORD aspect, LONG index, void*, void*, HDC, HDC dc, const RECTL* bounds, const RECTL*,
                 ContinueCallback, UINT_PTR) override
    {
        Record("Draw " + std::to_string(aspect) + " " + std::to_string(index) + (bounds ? " bounds" : ""));
        // Painting starts at the top left corner whatever the position was, and stops at the
        // smaller of object and context, so it stays inside the bitmap. Before SetObjectRects the
        // size is 0 and nothing is painted.
        for (int y = 0; y < m_Height && y < dc->height; ++y)
        {
            // The pitch counts bytes, so the row is found on a char pointer before it is read as
            // 32-bit pixels.
            uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<char*>(dc->bits) + y * dc->pitch);
            for (int x = 0; x < m_Width && x < dc->width; ++x)
                row[x] = FakeFlash().paintColour;
        }
        return S_OK;
    }

    // IConnectionPointContainer and the one point of the event interface.
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override
    {
        *point = nullptr;
        if (iid != DIID__IShockwaveFlashEvents)
            return E_NOINTERFACE;
        *point = this;
        AddRef();
        return S_OK;
    }
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override
    {
        Record("Advise");
        IDispatch* dispatch = nullptr;
        // The query gives the control its own reference to the sink, which Unadvise releases.
        if (FAILED(sink->QueryInterface(DIID__IShockwaveFlashEvents, reinterpret_cast<void**>(&dispatch))))
            return E_FAIL;
        m_Sink = FakeFlash().sink = dispatch;
        *cookie = Cookie;
        return S_OK;
    }
    HRESULT Unadvise(DWORD cookie) override
    {
        Record("Unadvise " + std::to_string(cookie));
        // After a successful Unadvise m_Sink is null, so a second one with the same cookie is
        // refused.
        if (cookie != Cookie || !m_Sink)
            return CONNECT_E_NOCONNECTION;
        // Another control may have advised since; its sink must stay in the shared state.
        if (FakeFlash().sink == m_Sink)
            FakeFlash().sink = nullptr;
        m_Sink->Release();
        m_Sink = nullptr;
        return S_OK;
    }

private:
    ~FakeControl() override
    {
        ReleaseSite();
        --FakeFlash().liveControls;
    }
    void ReleaseSite()
    {
        if (!m_Site)
            return;
        // Cleared only if it is still this control's site, for the same reason as the sink.
        if (FakeFlash().site == m_Site)
            FakeFlash().site = nullptr;
        m_Site->Release();
        m_Site = nullptr;
    }
    static void Record(const std::string& line) { FakeFlash().calls.push_back(line); }
    static std::string Rect(const RECT* r)
    {
        return r ? std::to_string(r->left) + "," + std::to_string(r->top) + "," + std::to_string(r->right) +
                       "," + std::to_string(r->bottom)
                 : "null";
    }

    static const DWORD Cookie = 41;

    // The first reference belongs to whoever made the object.
    ULONG m_References = 1;
    IOleClientSite* m_Site = nullptr;
    IDispatch* m_Sink = nullptr;
    int m_Width = 0;
    int m_Height = 0;
};

class FakeFactory : public IClassFactory
{
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        *object = nullptr;
        if (iid != IID_IUnknown && iid != IID_IClassFactory)
            return E_NOINTERFACE;
        *object = this;
        AddRef();
        return S_OK;
    }
    // A static object.
    ULONG AddRef() override { return 2; }
    // The counts are fixed and nothing is deleted, so unbalanced calls do no harm.
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        FakeControl* control = new FakeControl;
        // On success the query raises the count to 2 and the Release leaves the caller's 1. On
        // failure the Release takes it from 1 to 0 and the control is deleted.
        HRESULT result = control->QueryInterface(iid, object);
        control->Release();
        return result;
    }
};

FakeFactory s_Factory;

HRESULT FakeGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    *object = nullptr;
    // Any other class is refused, as a real module would do.
    if (clsid != CLSID_ShockwaveFlash)
        return CLASS_E_CLASSNOTAVAILABLE;
    return s_Factory.QueryInterface(iid, object);
}
} // namespace

FakeFlashState& FakeFlash()
{
    // Made at the first call, so it does not depend on the order in which static objects are
    // built.
    static FakeFlashState state;
    return state;
}

void ResetFakeFlash()
{
    UnregisterFakeFlashModule();
    FakeFlash() = FakeFlashState();
}

void RegisterFakeFlashModule()
{
    // The host calls through this address, so FakeGetClassObject must keep the signature of
    // DllGetClassObject.
    const ModuleExport exports[] = {{"DllGetClassObject", reinterpret_cast<FARPROC>(&FakeGetClassObject)}};
    RegisterInProcessModule(FLASH_MODULE_NAME, exports, 1);
}

void UnregisterFakeFlashModule()
{
    UnregisterInProcessModule(FLASH_MODULE_NAME);
}

// The returned cookie is what CoRevokeClassObject needs to end the registration.
DWORD RegisterFakeFlashClass()
{
    DWORD cookie = 0;
    CoRegisterClassObject(CLSID_ShockwaveFlash, &s_Factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                          &cookie);
    return cookie;
}

std::vector<std::string> TakeFakeFlashCalls()
{
    std::vector<std::string> calls;
    // The swap leaves the shared list empty, so the next take starts with the calls made after
    // this one.
    calls.swap(FakeFlash().calls);
    return calls;
}
} // namespace bwtest
