// The Flash host's two COM objects: the control's client and windowless
// in-place site, and the receiver of the control's events. Both count as uses
// of their CFlash while they point at it; CFlash detaches them before it goes,
// so a control that lets go of them later touches no freed host.
#pragma once

#include "backends/flash/shockwaveflash.h"
#include "platform/win32/comrefcount.h"

namespace bw
{
namespace graphics
{
class CFlash;

class CControlSite : public IOleInPlaceSiteWindowless, public IOleClientSite
{
public:
    // Starts with one reference, held by the caller.
    explicit CControlSite(CFlash* owner);
    void Detach();

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetWindow(HWND* window) override;
    HRESULT ContextSensitiveHelp(BOOL enterMode) override;
    HRESULT CanInPlaceActivate() override;
    HRESULT OnInPlaceActivate() override;
    HRESULT OnUIActivate() override;
    HRESULT GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECT* position,
                             RECT* clip, OLEINPLACEFRAMEINFO* frameInfo) override;
    HRESULT Scroll(SIZE extent) override;
    HRESULT OnUIDeactivate(BOOL undoable) override;
    HRESULT OnInPlaceDeactivate() override;
    HRESULT DiscardUndoState() override;
    HRESULT DeactivateAndUndo() override;
    HRESULT OnPosRectChange(const RECT* position) override;
    HRESULT OnInPlaceActivateEx(BOOL* noRedraw, DWORD flags) override;
    HRESULT OnInPlaceDeactivateEx(BOOL noRedraw) override;
    HRESULT RequestUIActivate() override;
    HRESULT CanWindowlessActivate() override;
    HRESULT GetCapture() override;
    HRESULT SetCapture(BOOL capture) override;
    HRESULT GetFocus() override;
    HRESULT SetFocus(BOOL focus) override;
    HRESULT GetDC(const RECT* rect, DWORD flags, HDC* dc) override;
    HRESULT ReleaseDC(HDC dc) override;
    HRESULT InvalidateRect(const RECT* rect, BOOL erase) override;
    HRESULT InvalidateRgn(HRGN region, BOOL erase) override;
    HRESULT ScrollRect(int dx, int dy, const RECT* scroll, const RECT* clip) override;
    HRESULT AdjustRect(RECT* rect) override;
    HRESULT OnDefWindowMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;

    HRESULT SaveObject() override;
    HRESULT GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) override;
    HRESULT GetContainer(IOleContainer** container) override;
    HRESULT ShowObject() override;
    HRESULT OnShowWindow(BOOL show) override;
    HRESULT RequestNewObjectLayout() override;

private:
    ~CControlSite() override;

    ULONG m_References;
    CFlash* m_Owner;
};

class CFlashSink : public CComRefCounted<IDispatch>
{
public:
    // Starts with one reference, held by the caller.
    explicit CFlashSink(CFlash* owner);
    // Connects to the control's event interface; false when it has none.
    bool Advise(IUnknown* control);
    // Disconnects and lets go of the owner.
    void Detach();

    HRESULT QueryInterface(REFIID iid, void** object) override;
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT index, LCID locale, void** info) override;
    HRESULT GetIDsOfNames(REFIID iid, OLECHAR** names, UINT count, LCID locale, DISPID* ids) override;
    HRESULT Invoke(DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters,
                   VARIANT* result, void* exception, UINT* argumentError) override;

private:
    ~CFlashSink() override;

    IConnectionPoint* m_Point;
    DWORD m_Cookie;
    CFlash* m_Owner;
};
} // namespace graphics
} // namespace bw
