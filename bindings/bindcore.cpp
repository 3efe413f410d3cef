// The script namespace bw.core: the engine core (application, timers, settings, managers).
#include "bindings/bindings.h"
#include "bindings/holders.h"
#include "bindings/lifetimes.h"

#include "app/application.h"
#include "core/resources.h"
#include "core/settings.h"
#include "core/timemanager.h"
#include "core/timerwrapper.h"
#include "graphics/fontmanager.h"
#include "graphics/renderer.h"
#include "graphics/texturemanager.h"
#include "gui/basewidget.h"
#include "gui/widgetmanager.h"
#include "script/lua.h"
#include "script/raderero.h"
#include "sound/audiomanager.h"

#include <algorithm>
#include <limits>

namespace bw
{
namespace bindings
{
namespace
{
using core::CApplication;
using core::CAudioManager;
using core::CFontManager;
using core::CGroupTimer;
using core::CGroupTimerWrapper;
using core::CResourceDeclarations;
using core::CSettings;
using core::CSettingsGroup;
using core::CTextureManager;
using core::CTimeManager;
using core::CTimer;
using core::CTimerWrapper;
using core::SettingsGroupPtrT;
using core::TimerGroupId;
// Shortens the Overload signatures in BindCore. A using-declaration like those above cannot name a
// member of a class at namespace scope, hence the typedef.
typedef CAudioManager::SoundId SoundId;

// The platform numbers that scripts see as constants of bw.core. The values are written out, so
// reordering the enumerators does not change what scripts receive.
enum BW_Platform
{
    BW_Unknown = 0,
    BW_Windows = 1,
    BW_MacOSX = 2,
    BW_iPhone = 3
};

// The application hands out its parts by pointer; scripts see them in a
// const and a non-const form.
CSettings* Settings(CApplication& app)
{
    return app.GetSettings();
}
// The form that also accepts a const application. The result is converted to a pointer to const,
// so the settings cannot be changed through it. The pairs for declarations, renderer and widget
// manager below follow the same pattern.
const CSettings* ConstSettings(const CApplication& app)
{
    return app.GetSettings();
}
// Like Settings, this keeps access to the declarations writable, and so takes the application as
// non-const.
CResourceDeclarations* Declarations(CApplication& app)
{
    return app.GetResourceDeclarations();
}
const CResourceDeclarations* ConstDeclarations(const CApplication& app)
{
    return app.GetResourceDeclarations();
}
// The drawing functions of bindanim.cpp take a CRenderer pointer without const, so this is the
// form whose result fits them.
graphics::CRenderer* Renderer(CApplication& app)
{
    return app.GetRenderer();
}
// A renderer obtained here is const and does not convert to the non-const pointer that Draw
// expects.
const graphics::CRenderer* ConstRenderer(const CApplication& app)
{
    return app.GetRenderer();
}
gui::CWidgetManager* WidgetManager(CApplication& app)
{
    return app.GetWidgetManager();
}
const gui::CWidgetManager* ConstWidgetManager(const CApplication& app)
{
    return app.GetWidgetManager();
}
// Sizes as scripts give them; one beyond an int is the largest int.
bool ChangeScreenMode(CApplication& app, bool fullScreen, bool bpp32, unsigned width, unsigned height)
{
    // The largest int, held as unsigned so that std::min compares two values of the same type and
    // no sign conversion gets in the way.
    const unsigned most = static_cast<unsigned>(std::numeric_limits<int>::max());
    // Each size is cut separately. A width of 3000000000 becomes 2147483647, while a height of 768
    // passes unchanged. Without the cut, the cast of the width would typically give -1294967296,
    // and the application would be asked for a negative size.
    return app.ChangeScreenMode(fullScreen, bpp32, static_cast<int>(std::min(width, most)),
                                static_cast<int>(std::min(height, most)));
}
// The window holder is taken by value, so the call has its own copy of it for as long as it runs.
void SetMainWindow(CApplication& app, gui::BaseWindowPtr window)
{
    app.SetMainWindow(window);
}

// Removal by the script: only what the manager still holds is removed.
void RemoveTimer(CTimeManager& manager, const CTimer* timer)
{
    // The const is cast away because the manager's function takes a plain pointer. The timer is
    // not dereferenced here; the pointer is merely passed on.
    manager.RemoveTimer(const_cast<CTimer*>(timer));
}
// The same for groups, which the const Get of CGroupTimerWrapper hands out as pointers to const.
void RemoveGroupTimer(CTimeManager& manager, const CGroupTimer* group)
{
    manager.RemoveGroupTimer(const_cast<CGroupTimer*>(group));
}
// One function serves both CTimer and CGroupTimer, which works only while both convert to a
// CTimerClock reference. It is registered as SetTime in each of the two classes.
void SetTime(core::CTimerClock& clock, int time)
{
    clock.SetTime(time);
}

// Forwards to the member that is registered under the same script name right after it, so
// whichever of the two a call picks, the font gets the same id.
const char* FontId(CFontManager& fonts, const graphics::CFont& font)
{
    return fonts.GetItemId(font);
}

// Makes the holder for a group that a script created. It is registered as the creator of
// SettingsGroupPtrT, so this is what runs when a script constructs one.
SettingsGroupPtrT* HoldGroup(CSettingsGroup* group)
{
    // The holder is allocated with new and returned as a raw pointer, so whoever receives it has
    // to delete it. The group passes into the holder at this point and must not be deleted by
    // anyone else.
    return new SettingsGroupPtrT(group);
}
// Reads the pointer out of the holder and leaves the holder as it is. The result is a plain
// pointer that does not itself keep the group alive.
CSettingsGroup* HeldGroup(const SettingsGroupPtrT& held)
{
    return held.get();
}
} // namespace

// Collects the whole of bw.core in one declaration, class by class, and gives it to Lua in a
// single step at the end. Within a class, several methods may share one script name and differ in
// their parameters or in const.
void BindCore(lua::CLua& lua)
{
    using namespace raderero;
    // Made before the first declaration and destroyed when the function returns, so it spans both
    // the building of the namespace and the final Declare.
    Registration scope(lua);
    // Held by reference, like the anim namespace: the later statements all add to this same
    // declaration.
    NamespaceDeclaration& ns = NamespaceDeclaration::Create("bw.core");
    ns.AddConstant(Constant("BW_iPhone", BW_iPhone))
        .AddConstant(Constant("BW_MacOSX", BW_MacOSX))
        .AddConstant(Constant("BW_Windows", BW_Windows))
        .AddConstant(Constant("BW_Unknown", BW_Unknown));
    // No constructor is registered, so scripts cannot make an application; they get the existing
    // one through g_Application. The getters for settings, declarations, renderer and widget
    // manager appear twice, once for each const form. ChangeScreenMode and SetMainWindow go
    // through the functions above, the former to cut oversized values. The debug levels are plain
    // numbers from 0 to 3, so a change to the levels used by the engine has to be repeated here by
    // hand.
    ns.AddClass(Class<CApplication>("CApplication")
                    .Method("Load", &CApplication::Load)
                    .Method("SetMainWindow", &SetMainWindow)
                    .Method("GetMainWindow", &CApplication::GetMainWindow)
                    .Method("GetTopWindow", &CApplication::GetTopWindow)
                    .Method("ChangeScreenMode", &ChangeScreenMode)
                    .Method("GetAppDataFolder", &CApplication::GetAppDataFolder)
                    .Method("Shutdown", &CApplication::Shutdown)
                    .Method("Stop", &CApplication::Stop)
                    .Method("GetSettings", &ConstSettings)
                    .Method("GetSettings", &Settings)
                    .Method("GetResourceDeclarations", &ConstDeclarations)
                    .Method("GetResourceDeclarations", &Declarations)
                    .Method("GetTimeManager", &CApplication::GetTimeManager)
                    .Method("GetRenderer", &ConstRenderer)
                    .Method("GetRenderer", &Renderer)
                    .Method("GetTextureManager", &CApplication::GetTextureManager)
                    .Method("GetFontManager", &CApplication::GetFontManager)
                    .Method("GetAudioManager", &CApplication::GetAudioManager)
                    .Method("GetWidgetManager", &ConstWidgetManager)
                    .Method("GetWidgetManager", &WidgetManager)
                    .Method("GetDebugLevel", &CApplication::GetDebugLevel)
                    .Method("SetDebugLevel", &CApplication::SetDebugLevel)
                    .Method("LimitFPS", &CApplication::LimitFPS)
                    .Constant("DebugNone", 0)
                    .Constant("DebugCheats", 1)
                    .Constant("DebugLight", 2)
                    .Constant("DebugHeavy", 3));
    // GetItem is overloaded on const, and its bare address would be ambiguous. Overload names the
    // full signature, including the trailing const, to select each form.
    ns.AddClass(Class<CTextureManager>("CTextureManager")
                    .Method("GetItem",
                            Overload<const graphics::CTexture*(const char*) const>(&CTextureManager::GetItem))
                    .Method("GetItem", Overload<graphics::CTexture*(const char*)>(&CTextureManager::GetItem))
                    .Method("GetItemId", &CTextureManager::GetItemId)
                    .Method("PreloadSurfacesByPrefix", &CTextureManager::PreloadSurfacesByPrefix)
                    .Method("StopSurfacesPreloading", &CTextureManager::StopSurfacesPreloading)
                    .Method("UnloadAllOnDemandSurfaces", &CTextureManager::UnloadAllOnDemandSurfaces));
    // Font lookup has the same const pair as textures. GetItemId is registered twice, first
    // through FontId and then as the member itself.
    ns.AddClass(
        Class<CFontManager>("CFontManager")
            .Method("GetItem", Overload<const graphics::CFont*(const char*) const>(&CFontManager::GetItem))
            .Method("GetItem", Overload<graphics::CFont*(const char*)>(&CFontManager::GetItem))
            .Method("GetItemId", &FontId)
            .Method("GetItemId", &CFontManager::GetItemId));
    // Many calls come in two forms, one taking an unsigned number and one taking a SoundId, and
    // both are registered under one name. For Stop(7, 0.5) the unsigned form fits, while a SoundId
    // as first argument selects the other. GetRepeatCount is offered only for the number, and
    // Pause and GetLength only for the SoundId. A signature has to match the member exactly:
    // GetVolume is const and SetVolume is not.
    ns.AddClass(
        Class<CAudioManager>("CAudioManager")
            .Method("IsAudioAvailable", &CAudioManager::IsAudioAvailable)
            .Method("PauseAll", &CAudioManager::PauseAll)
            .Method("Pause", Overload<void(const SoundId&, bool)>(&CAudioManager::Pause))
            .Method("GetGlobalVolume", &CAudioManager::GetGlobalVolume)
            .Method("SetGlobalVolume", &CAudioManager::SetGlobalVolume)
            .Method("SetVolume", Overload<bool(unsigned, float, float, float)>(&CAudioManager::SetVolume))
            .Method("SetVolume",
                    Overload<bool(const SoundId&, float, float, float)>(&CAudioManager::SetVolume))
            .Method("GetVolume", Overload<float(unsigned) const>(&CAudioManager::GetVolume))
            .Method("GetVolume", Overload<float(const SoundId&) const>(&CAudioManager::GetVolume))
            .Method("GetMaxVolume", &CAudioManager::GetMaxVolume)
            .Method("GetPosition", &CAudioManager::GetPosition)
            .Method("SetPosition", &CAudioManager::SetPosition)
            .Method("GetPriority", &CAudioManager::GetPriority)
            .Method("GetRepeatCount", Overload<int(unsigned) const>(&CAudioManager::GetRepeatCount))
            .Method("GetBalance", &CAudioManager::GetBalance)
            .Method("GetSpeed", &CAudioManager::GetSpeed)
            .Method("GetLength", Overload<double(const SoundId&) const>(&CAudioManager::GetLength))
            .Method("Play", &CAudioManager::Play)
            .Method("StopAll", &CAudioManager::StopAll)
            .Method("Stop", Overload<bool(unsigned, float)>(&CAudioManager::Stop))
            .Method("Stop", Overload<bool(const SoundId&, float)>(&CAudioManager::Stop))
            .Method("IsSound", Overload<bool(const SoundId&) const>(&CAudioManager::IsSound))
            .Method("IsSound", Overload<bool(unsigned) const>(&CAudioManager::IsSound))
            .Method("SetGroupVolume", &CAudioManager::SetGroupVolume)
            .Method("GetGroupVolume", &CAudioManager::GetGroupVolume)
            .Method("StopGroup", &CAudioManager::StopGroup)
            .Method("UnloadAllOnDemandSounds", &CAudioManager::UnloadAllOnDemandSounds));
    // AddChild is bound through HoldersByValue, not directly like its neighbours, so its holder
    // arguments follow the rules of that adapter. The lookups come in pairs, with and without Ref,
    // and each is registered under its own name, so nothing has to be resolved between them.
    // AddValue shares one name for two forms: an Identifier with a std::string, or two C strings.
    ns.AddClass(Class<CSettingsGroup>("CSettingsGroup")
                    .Constructor<const Identifier&>()
                    .Method("GetId", &CSettingsGroup::GetId)
                    .Method("AddChild", &HoldersByValue<&CSettingsGroup::AddChild>::Call)
                    .Method("RemoveChild", &CSettingsGroup::RemoveChild)
                    .Method("EnumChildren", &CSettingsGroup::EnumChildren)
                    .Method("GetFirstChild", &CSettingsGroup::GetFirstChild)
                    .Method("GetFirstChildRef", &CSettingsGroup::GetFirstChildRef)
                    .Method("GetChild", &CSettingsGroup::GetChild)
                    .Method("GetChildRef", &CSettingsGroup::GetChildRef)
                    .Method("GetChildByAttribute", &CSettingsGroup::GetChildByAttribute)
                    .Method("GetChildByAttributeRef", &CSettingsGroup::GetChildByAttributeRef)
                    .Method("GetNamedChild", &CSettingsGroup::GetNamedChild)
                    .Method("GetNamedChildRef", &CSettingsGroup::GetNamedChildRef)
                    .Method("GetNextSibling", &CSettingsGroup::GetNextSibling)
                    .Method("GetNextSiblingRef", &CSettingsGroup::GetNextSiblingRef)
                    .Method("AddValue",
                            Overload<void(const Identifier&, const std::string&)>(&CSettingsGroup::AddValue))
                    .Method("AddValue", Overload<void(const char*, const char*)>(&CSettingsGroup::AddValue))
                    .Method("IsValue", &CSettingsGroup::IsValue)
                    .Method("GetValue", &CSettingsGroup::GetValue)
                    .Method("EnumAttributes", &CSettingsGroup::EnumAttributes)
                    .Method("GetAttribute", &CSettingsGroup::GetAttribute)
                    .Method("CopyTo", &CSettingsGroup::CopyTo));
    // Adopt(1) refers to the first argument, the group: its ownership moves from the script to the
    // holder. If the script side kept it as well, the group would have two owners and could be
    // deleted twice. Scripts reach the group again through get.
    ns.AddClass(Class<SettingsGroupPtrT>("SettingsGroupPtrT")
                    .Creator<&HoldGroup>(Adopt(1), KeepsSafely())
                    .Method("get", &HeldGroup));
    // Names CSettingsGroup as its base, so the methods registered for groups need no second
    // listing here; only loading is added. The base is declared earlier in this function.
    ns.AddClass(Class<CSettings>("CSettings")
                    .Base<CSettingsGroup>()
                    .Constructor<>()
                    .Method("LoadXml", &CSettings::LoadXml)
                    .Method("LoadXmlDirect", &CSettings::LoadXmlDirect));
    // Scripts cannot construct a timer, as no constructor is listed; they get one from the time
    // manager or a group. SetTime is the free function, which takes the timer as a CTimerClock.
    ns.AddClass(Class<CTimer>("CTimer")
                    .Method("SetK", &CTimer::SetK)
                    .Method("GetK", &CTimer::GetK)
                    .Method("GetTime", &CTimer::GetTime)
                    .Method("SetTime", &SetTime)
                    .Method("GetFrameDelta", &CTimer::GetFrameDelta)
                    .Method("Pause", &CTimer::Pause)
                    .Method("IsPaused", &CTimer::IsPaused)
                    .Method("Destroy", &CTimer::Destroy));
    // Largely the same interface as a timer, plus the calls that attach timers and groups below
    // this one. It is registered without CTimer as a base, so the common methods are listed again.
    ns.AddClass(Class<CGroupTimer>("CGroupTimer")
                    .Method("GetId", &CGroupTimer::GetId)
                    .Method("AttachTimer", &CGroupTimer::AttachTimer)
                    .Method("AttachGroupTimer", &CGroupTimer::AttachGroupTimer)
                    .Method("GetChildGroupTimer", &CGroupTimer::GetChildGroupTimer)
                    .Method("SetK", &CGroupTimer::SetK)
                    .Method("GetK", &CGroupTimer::GetK)
                    .Method("GetTime", &CGroupTimer::GetTime)
                    .Method("SetTime", &SetTime)
                    .Method("GetFrameDelta", &CGroupTimer::GetFrameDelta)
                    .Method("Pause", &CGroupTimer::Pause)
                    .Method("IsPaused", &CGroupTimer::IsPaused)
                    .Method("Destroy", &CGroupTimer::Destroy));
    // A wrapper decides the end of what it holds; it is never made implicitly.
    // What it holds is tied to it, so a timer removed elsewhere empties it.
    ns.AddClass(Class<CTimerWrapper>("CTimerWrapper")
                    .ExplicitConstructor<const CTimerWrapper&>()
                    .ExplicitConstructor<CTimer*>(KeepsSafely())
                    .Method("Get", Overload<const CTimer*() const>(&CTimerWrapper::Get))
                    .Method("Get", Overload<CTimer*()>(&CTimerWrapper::Get)));
    // The group form of the wrapper, with the same two explicit constructors. A const wrapper
    // gives a pointer to const and a non-const one a plain pointer; RemoveGroupTimer accepts
    // either.
    ns.AddClass(Class<CGroupTimerWrapper>("CGroupTimerWrapper")
                    .ExplicitConstructor<const CGroupTimerWrapper&>()
                    .ExplicitConstructor<CGroupTimer*>(KeepsSafely())
                    .Method("Get", Overload<const CGroupTimer*() const>(&CGroupTimerWrapper::Get))
                    .Method("Get", Overload<CGroupTimer*()>(&CGroupTimerWrapper::Get)));
    // The script name GetTime stands for GetCurrentTime, so a search for the script name does not
    // lead to the member. The two removals are marked Borrows, as the manager needs the pointer
    // only to know what to remove and takes nothing over from the script. Attaching is marked
    // KeepsSafely instead, because there the relation outlasts the call.
    ns.AddClass(Class<CTimeManager>("CTimeManager")
                    .Method("GetTime", &CTimeManager::GetCurrentTime)
                    .Method("GetAppTime", &CTimeManager::GetAppTime)
                    .Method("Pause", &CTimeManager::Pause)
                    // A timer or group made in a group belongs to it.
                    .Method("AttachTimer", &CTimeManager::AttachTimer, KeepsSafely())
                    .Method("AttachGroupTimer", &CTimeManager::AttachGroupTimer, KeepsSafely())
                    .Method("GetTimer", &CTimeManager::GetTimer)
                    .Method("RemoveTimer", &RemoveTimer, Borrows())
                    .Method("RemoveGroupTimer", &RemoveGroupTimer, Borrows()));
    // Registered so that GetResourceDeclarations reaches scripts at all.
    ns.AddClass(Class<CResourceDeclarations>("CResourceDeclarations"));
    // Gives scripts their way to the application, from which the managers, settings and renderer
    // are reached. g_BWPlatform is the fixed value BW_Windows, 1, and is not worked out from the
    // system the program runs on.
    ns.AddConstant(Constant("g_Application", core::g_Application))
        .AddConstant(Constant("g_BWPlatform", BW_Windows));
    // Comes last, when the classes and constants above are all in the namespace. The registration
    // scope is still alive here and ends only after this call.
    lua.Declare(ns);
}
} // namespace bindings
} // namespace bw
