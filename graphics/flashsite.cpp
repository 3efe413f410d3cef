/*
 * Supplies the answers the Flash control asks of its host, and a sink for its events. The site
 * agrees to windowless activation but offers no window, device context, container or mouse
 * capture, so painting stays under the host's control. The sink connects through the control's
 * connection point and only checks and acknowledges what arrives. Both objects live by reference
 * count and may outlast the movie, so each keeps a plain pointer to it that Detach clears.
 */
#include "graphics/flashsite.h"

#include "graphics/flash.h"

namespace bw
{
namespace graphics
{
namespace
{
// Clears an optional out parameter, so a caller that ignores the result code finds null rather
// than a leftover value.
template <typename T> void SetNull(T** out)
{
    if (out)
        *out = nullptr;
}
} // namespace

CControlSite::CControlSite(CFlash* owner) : m_References(1), m_Owner(owner)
{
    m_Owner->AddUse();
}

CControlSite::~CControlSite()
{
    Detach();
}

// Clearing the owner makes this repeatable: the destructor calls it again after CFlash has done
// so, and the use is still dropped only once.
void CControlSite::Detach()
{
    if (m_Owner)
        m_Owner->DropUse();
    m_Owner = nullptr;
}

// IUnknown is always answered through the same base, because COM compares those pointers to tell
// whether two interfaces belong to one object. The in-place interfaces derive from one another and
// share a pointer; IOleClientSite is a separate base at another address and needs its own cast.
HRESULT CControlSite::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    const IID* siteInterfaces[] = {&IID_IUnknown,
                                   &IID_IOleWindow,
                                   &IID_IOleInPlaceSite,
                                   &IID_IOleInPlaceSiteEx,
                                   &IID_IOleInPlaceSiteWindowless,
                                   &DIID__IShockwaveFlashEvents};
    *object = nullptr;
    for (const IID* candidate : siteInterfaces)
        if (iid == *candidate)
            *object = static_cast<IOleInPlaceSiteWindowless*>(this);
    if (iid == IID_IOleClientSite)
        *object = static_cast<IOleClientSite*>(this);
    if (!*object)
        return E_NOINTERFACE;
    // The pointer handed out carries a reference that the caller must release.
    AddRef();
    return S_OK;
}

ULONG CControlSite::AddRef()
{
    return ++m_References;
}

ULONG CControlSite::Release()
{
    // Kept in a local because the member is gone after the delete.
    ULONG left = --m_References;
    if (left == 0)
        delete this;
    return left;
}

// A windowless host has no handle to give, so the control must not expect a parent window.
HRESULT CControlSite::GetWindow(HWND* window)
{
    SetNull(window);
    return E_FAIL;
}

HRESULT CControlSite::ContextSensitiveHelp(BOOL)
{
    return S_OK;
}

// Agreeing here is what lets the activation verb in CFlash::ActivateControl go ahead.
HRESULT CControlSite::CanInPlaceActivate()
{
    return S_OK;
}

HRESULT CControlSite::OnInPlaceActivate()
{
    return S_OK;
}

HRESULT CControlSite::OnUIActivate()
{
    return S_OK;
}

HRESULT CControlSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECT*, RECT*,
                                       OLEINPLACEFRAMEINFO*)
{
    // No frame and no document window.
    SetNull(frame);
    SetNull(document);
    return S_OK;
}

HRESULT CControlSite::Scroll(SIZE)
{
    return S_OK;
}

HRESULT CControlSite::OnUIDeactivate(BOOL)
{
    return S_OK;
}

HRESULT CControlSite::OnInPlaceDeactivate()
{
    return S_OK;
}

HRESULT CControlSite::DiscardUndoState()
{
    return S_OK;
}

HRESULT CControlSite::DeactivateAndUndo()
{
    return S_OK;
}

HRESULT CControlSite::OnPosRectChange(const RECT*)
{
    return S_OK;
}

HRESULT CControlSite::OnInPlaceActivateEx(BOOL*, DWORD)
{
    return S_OK;
}

HRESULT CControlSite::OnInPlaceDeactivateEx(BOOL)
{
    return S_OK;
}

// S_FALSE declines: the control runs in place but does not become the active user interface.
HRESULT CControlSite::RequestUIActivate()
{
    return S_FALSE;
}

// S_OK lets the control run without a window of its own. A refusal would make it ask for a parent
// window, which GetWindow cannot supply.
HRESULT CControlSite::CanWindowlessActivate()
{
    return S_OK;
}

// S_FALSE says that the control does not hold the mouse capture, in line with SetCapture refusing
// it.
HRESULT CControlSite::GetCapture()
{
    return S_FALSE;
}

HRESULT CControlSite::SetCapture(BOOL)
{
    return S_FALSE;
}

// S_OK tells the control that it has the keyboard focus.
HRESULT CControlSite::GetFocus()
{
    return S_OK;
}

HRESULT CControlSite::SetFocus(BOOL)
{
    return S_OK;
}

// The control paints only when the host asks it to, into the host's context.
HRESULT CControlSite::GetDC(const RECT*, DWORD, HDC* dc)
{
    SetNull(dc);
    return E_INVALIDARG;
}

// GetDC hands out no context, so there is none to give back.
HRESULT CControlSite::ReleaseDC(HDC)
{
    return E_INVALIDARG;
}

// Accepted without effect: a repaint happens only when CFlash::GetTexture is called with redraw.
HRESULT CControlSite::InvalidateRect(const RECT*, BOOL)
{
    return S_OK;
}

HRESULT CControlSite::InvalidateRgn(HRGN, BOOL)
{
    return S_OK;
}

HRESULT CControlSite::ScrollRect(int, int, const RECT*, const RECT*)
{
    return S_OK;
}

// The rectangle is left as it is, which tells the control that nothing of it is clipped.
HRESULT CControlSite::AdjustRect(RECT* rect)
{
    return rect ? S_OK : E_INVALIDARG;
}

// S_FALSE reports that the host did no default processing of the message.
HRESULT CControlSite::OnDefWindowMessage(UINT, WPARAM, LPARAM, LRESULT*)
{
    return S_FALSE;
}

HRESULT CControlSite::SaveObject()
{
    return S_OK;
}

// The control gets no base location from its host; LoadMovie passes it absolute paths.
HRESULT CControlSite::GetMoniker(DWORD, DWORD, IMoniker** moniker)
{
    SetNull(moniker);
    return E_NOTIMPL;
}

HRESULT CControlSite::GetContainer(IOleContainer** container)
{
    SetNull(container);
    return E_NOINTERFACE;
}

HRESULT CControlSite::ShowObject()
{
    return E_NOTIMPL;
}

HRESULT CControlSite::OnShowWindow(BOOL)
{
    return E_NOTIMPL;
}

HRESULT CControlSite::RequestNewObjectLayout()
{
    return E_NOTIMPL;
}

// A cookie of 0 means not connected; Detach tests it before disconnecting.
CFlashSink::CFlashSink(CFlash* owner) : m_Point(nullptr), m_Cookie(0), m_Owner(owner)
{
    m_Owner->AddUse();
}

CFlashSink::~CFlashSink()
{
    Detach();
}

// While connected, the control holds a reference to this sink and the sink holds one to the
// connection point. Detach has to break that circle, or neither would be freed.
bool CFlashSink::Advise(IUnknown* control)
{
    IConnectionPointContainer* container = nullptr;
    if (FAILED(
            control->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container))) ||
        !container)
        return false;
    HRESULT found = container->FindConnectionPoint(DIID__IShockwaveFlashEvents, &m_Point);
    // The connection point has its own reference, so the container is no longer needed.
    container->Release();
    if (FAILED(found) || !m_Point)
    {
        m_Point = nullptr;
        return false;
    }
    // On failure the point stays in m_Point and Detach releases it; only the cookie tells that no
    // connection exists.
    if (FAILED(m_Point->Advise(static_cast<IDispatch*>(this), &m_Cookie)))
        m_Cookie = 0;
    return m_Cookie != 0;
}

// Safe to repeat, since each part is cleared once handled. The caller must hold its own reference,
// because Unadvise lets the control drop the one it had.
void CFlashSink::Detach()
{
    if (m_Point)
    {
        if (m_Cookie)
            m_Point->Unadvise(m_Cookie);
        m_Point->Release();
    }
    m_Point = nullptr;
    m_Cookie = 0;
    if (m_Owner)
        m_Owner->DropUse();
    m_Owner = nullptr;
}

HRESULT CFlashSink::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // The event interface is a dispatch interface whose events arrive through Invoke, so one
    // IDispatch pointer serves all three ids.
    if (iid != IID_IUnknown && iid != IID_IDispatch && iid != DIID__IShockwaveFlashEvents)
        return E_NOINTERFACE;
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
}

HRESULT CFlashSink::GetTypeInfoCount(UINT*)
{
    return E_NOTIMPL;
}

HRESULT CFlashSink::GetTypeInfo(UINT, LCID, void**)
{
    return E_NOTIMPL;
}

HRESULT CFlashSink::GetIDsOfNames(REFIID, OLECHAR**, UINT, LCID, DISPID*)
{
    return E_NOTIMPL;
}

// Events are accepted and not acted on.
HRESULT CFlashSink::Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT*, void*, UINT*)
{
    switch (member)
    {
    case DISPID_FLASH_FSCOMMAND:
        // The command event must carry exactly two strings, a command and its argument. One
        // argument, or a number in place of a string, is answered with a parameter error.
        if (parameters && parameters->cArgs == 2 && parameters->rgvarg &&
            parameters->rgvarg[0].vt == VT_BSTR && parameters->rgvarg[1].vt == VT_BSTR)
            return S_OK;
        return DISP_E_BADPARAMCOUNT;
    case DISPID_READYSTATECHANGE:
    case DISPID_FLASH_PROGRESS:
        return S_OK;
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}
} // namespace graphics
} // namespace bw
