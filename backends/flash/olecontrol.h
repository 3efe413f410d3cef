// The OLE interfaces between a windowless, in-place active control and its
// site, with the methods a host calls or answers. Painting goes to a device
// context standing for a locked 32-bit surface.
#pragma once

#include "backends/flash/com.h"

// Declared only so that pointers to them can appear in signatures; code that sees just this header
// can pass such pointers on but not look inside.
struct MSG;
struct IMoniker;
struct IOleContainer;
struct IOleInPlaceFrame;
struct IOleInPlaceUIWindow;
struct OLEINPLACEFRAMEINFO;
typedef struct HRGN__* HRGN;

// A paint target: pixels 0xAARRGGBB, pitch bytes per row.
struct DeviceContext
{
    void* bits;
    int width;
    int height;
    // Step between rows by this, not by width * 4: with a pitch of 512, pixel (10, 2) starts at
    // byte 2 * 512 + 10 * 4 = 1064.
    int pitch;
};
typedef DeviceContext* HDC;

struct SIZE
{
    LONG cx;
    LONG cy;
};

// The same type as RECT, so rectangles pass to Draw without conversion.
typedef RECT RECTL;

// The first value is a verb for IOleObject::DoVerb, the second a save option for Close, the third
// an aspect for IViewObject::Draw.
#define OLEIVERB_INPLACEACTIVATE (-5)
#define OLECLOSE_NOSAVE 1
#define DVASPECT_CONTENT 1

class IOleWindow : public IUnknown
{
public:
    virtual HRESULT GetWindow(HWND* window) = 0;
    virtual HRESULT ContextSensitiveHelp(BOOL enterMode) = 0;
};

// Implemented by the host and called by the control. The interfaces below extend it step by step,
// so one windowless site object can serve all three levels, but its QueryInterface must answer
// each identifier itself: matching goes by IID, not by C++ inheritance.
class IOleInPlaceSite : public IOleWindow
{
public:
    virtual HRESULT CanInPlaceActivate() = 0;
    virtual HRESULT OnInPlaceActivate() = 0;
    virtual HRESULT OnUIActivate() = 0;
    // The frame and document pointers are returned with references that the control releases.
    virtual HRESULT GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECT* position,
                                     RECT* clip, OLEINPLACEFRAMEINFO* frameInfo) = 0;
    virtual HRESULT Scroll(SIZE extent) = 0;
    virtual HRESULT OnUIDeactivate(BOOL undoable) = 0;
    virtual HRESULT OnInPlaceDeactivate() = 0;
    virtual HRESULT DiscardUndoState() = 0;
    virtual HRESULT DeactivateAndUndo() = 0;
    virtual HRESULT OnPosRectChange(const RECT* position) = 0;
};

class IOleInPlaceSiteEx : public IOleInPlaceSite
{
public:
    virtual HRESULT OnInPlaceActivateEx(BOOL* noRedraw, DWORD flags) = 0;
    virtual HRESULT OnInPlaceDeactivateEx(BOOL noRedraw) = 0;
    virtual HRESULT RequestUIActivate() = 0;
};

class IOleInPlaceSiteWindowless : public IOleInPlaceSiteEx
{
public:
    // S_OK lets the control run without a window of its own; it then depends on the site for
    // capture, focus, drawing and repaint requests.
    virtual HRESULT CanWindowlessActivate() = 0;
    virtual HRESULT GetCapture() = 0;
    virtual HRESULT SetCapture(BOOL capture) = 0;
    virtual HRESULT GetFocus() = 0;
    virtual HRESULT SetFocus(BOOL focus) = 0;
    // Each context obtained here is to be given back through ReleaseDC.
    virtual HRESULT GetDC(const RECT* rect, DWORD flags, HDC* dc) = 0;
    virtual HRESULT ReleaseDC(HDC dc) = 0;
    // A null rectangle means the whole object. This asks for a later repaint and does not paint by
    // itself.
    virtual HRESULT InvalidateRect(const RECT* rect, BOOL erase) = 0;
    virtual HRESULT InvalidateRgn(HRGN region, BOOL erase) = 0;
    virtual HRESULT ScrollRect(int dx, int dy, const RECT* scroll, const RECT* clip) = 0;
    virtual HRESULT AdjustRect(RECT* rect) = 0;
    virtual HRESULT OnDefWindowMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) = 0;
};

class IOleClientSite : public IUnknown
{
public:
    virtual HRESULT SaveObject() = 0;
    virtual HRESULT GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) = 0;
    virtual HRESULT GetContainer(IOleContainer** container) = 0;
    virtual HRESULT ShowObject() = 0;
    virtual HRESULT OnShowWindow(BOOL show) = 0;
    virtual HRESULT RequestNewObjectLayout() = 0;
};

class IOleObject : public IUnknown
{
public:
    // Given before activation, so that the control can reach its host; passing null detaches it,
    // which lets a reference cycle between the two be broken.
    virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
    virtual HRESULT DoVerb(LONG verb, MSG* message, IOleClientSite* site, LONG index, HWND parent,
                           const RECT* position) = 0;
    virtual HRESULT Close(DWORD saveOption) = 0;
};

class IOleInPlaceObject : public IOleWindow
{
public:
    virtual HRESULT InPlaceDeactivate() = 0;
    // Position is where the object lies and clip the part that may be shown, both in the
    // coordinates of the containing window.
    virtual HRESULT SetObjectRects(const RECT* position, const RECT* clip) = 0;
};

class IOleInPlaceObjectWindowless : public IOleInPlaceObject
{
public:
    // A windowless control receives no messages from the system, so the host forwards them here.
    // S_FALSE reports a message the control did not handle, and the host then applies its own
    // default.
    virtual HRESULT OnWindowMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) = 0;
};

// Called during a long Draw with the argument given there; returning FALSE asks for the drawing to
// stop.
typedef BOOL (*ContinueCallback)(UINT_PTR argument);

class IViewObject : public IUnknown
{
public:
    // Paints the object at its object rectangle into draw (bounds null).
    virtual HRESULT Draw(DWORD aspect, LONG index, void* aspectInfo, void* targetDevice, HDC targetDc,
                         HDC draw, const RECTL* bounds, const RECTL* windowBounds, ContinueCallback callback,
                         UINT_PTR argument) = 0;
};

class IDispatch : public IUnknown
{
public:
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID locale, void** info) = 0;
    // Turns names into the ids that Invoke takes, so a caller that already knows an id can skip
    // this step.
    virtual HRESULT GetIDsOfNames(REFIID iid, OLECHAR** names, UINT count, LCID locale, DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters,
                           VARIANT* result, void* exception, UINT* argumentError) = 0;
};

class IConnectionPoint : public IUnknown
{
public:
    // Starts event delivery to sink. The cookie identifies this connection and must be kept, since
    // Unadvise needs it to end the delivery.
    virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;
};

class IConnectionPointContainer : public IUnknown
{
public:
    // The identifier names the event interface wanted, and the returned point is where the host's
    // sink is then advised.
    virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) = 0;
};

extern const IID IID_IOleWindow;
extern const IID IID_IOleInPlaceSite;
extern const IID IID_IOleInPlaceSiteEx;
extern const IID IID_IOleInPlaceSiteWindowless;
extern const IID IID_IOleClientSite;
extern const IID IID_IOleObject;
extern const IID IID_IOleInPlaceObject;
extern const IID IID_IOleInPlaceObjectWindowless;
extern const IID IID_IViewObject;
extern const IID IID_IDispatch;
extern const IID IID_IConnectionPoint;
extern const IID IID_IConnectionPointContainer;
