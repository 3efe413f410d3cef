// The Shockwave Flash control as a host sees it: its class, its automation
// interface (the members a host calls) and its event interface. No such
// control exists for this platform; a host that cannot create one stays
// inert.
#pragma once

#include "backends/flash/olecontrol.h"

// {D27CDB6E-AE6D-11CF-96B8-444553540000}
extern const CLSID CLSID_ShockwaveFlash;
// {D27CDB6C-AE6D-11CF-96B8-444553540000}
extern const IID IID_IShockwaveFlash;
// {D27CDB6D-AE6D-11CF-96B8-444553540000}
extern const IID DIID__IShockwaveFlashEvents;

// The control's module, looked up beside the program.
#define FLASH_MODULE_NAME L"flash.ocx"

// Dispatch ids of the events.
enum : DISPID
{
    DISPID_FLASH_FSCOMMAND = 150,
    DISPID_FLASH_PROGRESS = 1958,
    DISPID_READYSTATECHANGE = -609
};

// The module's class-object entry, exported as "DllGetClassObject".
typedef HRESULT (*DllGetClassObjectFunction)(REFCLSID clsid, REFIID iid, void** object);

class IShockwaveFlash : public IDispatch
{
public:
    virtual HRESULT put_WMode(BSTR mode) = 0;
    virtual HRESULT put_ScaleMode(int mode) = 0;
    virtual HRESULT put_Movie(BSTR path) = 0;
    virtual HRESULT Play() = 0;
    virtual HRESULT StopPlay() = 0;
    virtual HRESULT GotoFrame(long frame) = 0;
    virtual HRESULT IsPlaying(VARIANT_BOOL* playing) = 0;
    virtual HRESULT SetVariable(BSTR name, BSTR value) = 0;
    // The caller frees *value with SysFreeString.
    virtual HRESULT GetVariable(BSTR name, BSTR* value) = 0;
};
