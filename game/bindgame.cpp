// The script table game: profiles and saves, options, high scores, music,
// ambient sounds, the level catalogue, the application's replay state, the
// quest window and the game's free functions. The main state has one part,
// a level's state another; both share the rest.
#include "game/bindgame.h"
#include "game/lifetimes.h"

#include "anim/clip.h"
#include "bindings/holders.h"
#include "core/settings.h"
#include "game/ambient.h"
#include "game/app.h"
#include "game/gamefunctions.h"
#include "game/highscores.h"
#include "game/levelloader.h"
#include "game/music.h"
#include "game/options.h"
#include "game/profiles.h"
#include "game/questwindow.h"
#include "game/sceneeffects.h"
#include "graphics/font.h"
#include "graphics/renderer.h"
#include "quest/quest.h"
#include "script/lua.h"
#include "script/raderero.h"

#include <stdexcept>

// As a specialization of a template, this has to stand before the first code that makes the
// compiler use EnumValues for the save type, so it comes ahead of the bindings of GetSaveGameType
// and SetSaveGameType. The range runs from SaveGameTypeBase to SaveGameTypeBonus: a type added
// beyond Bonus lies outside it until the upper bound here is moved.
template <>
struct raderero::EnumValues<game::CProfile::SaveGameType>
    : EnumRange<game::CProfile::SaveGameTypeBase, game::CProfile::SaveGameTypeBonus>
{
};

namespace game
{
namespace
{
using namespace raderero;
using bw::bindings::Singleton;
typedef bw::misc::CGenericIterator<CRecordTable::Records> RecordsIterator;

// Bound under the script name GetStateLevel in place of the member. The pointer leads into the
// application's own m_StateLevel, not to a copy, so it is good only while the application lives
// and that string is unchanged.
const char* StateLevel(const CApp& app)
{
    return app.GetStateLevel();
}

// Profiles belong to their manager: a script that keeps one after the
// manager let it go finds out at its next use.
bool ManagerHolds(const void* manager, const void* profile)
{
    // The owner arrives as an untyped pointer because ListHolds has to fit the same signature. The
    // cast back is valid because InManager stores the address of a CProfileManager and nothing
    // else. The const is dropped so that the manager's GetProfile can be called on it.
    CProfileManager& profiles = *const_cast<CProfileManager*>(static_cast<const CProfileManager*>(manager));
    // Only addresses are compared and the profile itself is not read, so the question may be asked
    // about a profile that has been destroyed. Keep it so: looking at its name or GUID here would
    // touch freed memory in just the case this check exists for.
    for (unsigned i = 0; i < profiles.EnumProfiles(); ++i)
        if (profiles.GetProfile(i) == profile)
            return true;
    return false;
}
// Ties a profile to the check and the manager that answer for it. P decides what the script may do
// with the result: callers that name const CProfile hand out a read-only profile, while those that
// let P be deduced from a plain CProfile pointer hand out one that can be changed.
template <class P> Anchored<P> InManager(const CProfileManager& manager, P* profile)
{
    return {profile, &ManagerHolds, &manager};
}
// Gives the script a read-only profile. The const_cast serves only to reach the manager's
// GetProfile, and the constness returns through the explicit template argument. The index goes to
// the manager as it came.
Anchored<const CProfile> ProfileAt(const CProfileManager& manager, unsigned index)
{
    return InManager<const CProfile>(manager, const_cast<CProfileManager&>(manager).GetProfile(index));
}
// Differs from ProfileAt in name as well as in parameters, so ProfileManagerClass can take its
// address without saying which overload is meant; both still become GetProfile for the script.
Anchored<const CProfile> ProfileNamed(const CProfileManager& manager, const std::wstring& name)
{
    return InManager<const CProfile>(manager, const_cast<CProfileManager&>(manager).GetProfile(name));
}
// Unlike a profile fetched by index or by name, the current one is handed out as changeable, which
// is what the setters bound in ProfileClass need. A script that wants to alter another profile
// makes it current first.
Anchored<CProfile> CurrentProfile(CProfileManager& manager)
{
    return InManager(manager, manager.GetCurrentProfile());
}
// Anchored like the profiles that were looked up: once DeleteProfile or Clear takes the new
// profile out of the manager's list, ManagerHolds no longer finds it.
Anchored<CProfile> CreateProfile(CProfileManager& manager, const std::wstring& name, bool makeCurrent)
{
    return InManager(manager, manager.CreateProfile(name, makeCurrent));
}

// A profile of no list: its save files lie in the process's saves folder.
CProfile* NewProfile()
{
    // Returned as a plain pointer and not through InManager, because ManagerHolds would search the
    // list, not find this profile and report it as gone. The manager's instance is dereferenced
    // here, so it must exist before a script creates a profile.
    return new CProfile(*CProfileManager::Instance(), std::wstring());
}
// The parameter has the very enum type that EnumValues is specialized for above, whatever the
// member function itself is declared to take.
void SetSaveGameType(CProfile& profile, CProfile::SaveGameType type)
{
    profile.SetSaveGameType(type);
}
// Returns the name by value, so the result does not depend on the profile staying alive or keeping
// the same name.
std::wstring SaveFileName(const CProfile& profile)
{
    return profile.GetSaveFileName();
}

// Records belong to the table's list in the same way.
bool ListHolds(const void* list, const void* record)
{
    // The loop variable must remain a reference: with a copy, the address compared would be that
    // of the local variable and no record would ever match. As in ManagerHolds, the record asked
    // about is not read.
    for (const RecordInfo& entry : *static_cast<const CRecordTable::Records*>(list))
        if (&entry == record)
            return true;
    return false;
}
RecordsIterator Records(CRecordTable& table)
{
    // The table gives out its list as const, but RecordsIterator is built over a changeable one,
    // so that RecordOf can offer records whose Name and Score a script may set. The iterator walks
    // the table's own list and not a copy, hence KeepsOwnerAlive where its class is bound.
    return RecordsIterator(const_cast<CRecordTable::Records&>(table.GetRecords()));
}
// The record is anchored to the list and not to the iterator. It therefore stays usable after the
// walk has moved on with Next, for as long as the list still holds an element at that address.
Anchored<const RecordInfo> ConstRecordOf(const RecordsIterator& walk)
{
    return {&walk.Get(), &ListHolds, walk.GetContainer()};
}
// The changeable twin of ConstRecordOf. Both are bound as Get, and the constness of the iterator
// tells them apart.
Anchored<RecordInfo> RecordOf(RecordsIterator& walk)
{
    return {&walk.Get(), &ListHolds, walk.GetContainer()};
}
CQuestWindow* NewQuestWindow()
{
    return new CQuestWindow();
}

// The script's screen mode: a value with the five fields of the options'.
ClassDecl<ScreenModeInfo> ScreenModeClass()
{
    // Only BindGame adds this class, beside the GetScreenMode and SetScreenMode of the options,
    // which a level's state does not have.
    return Class<ScreenModeInfo>("ScreenModeInfo")
        .Constructor<>()
        .Member("width", &ScreenModeInfo::width)
        .Member("height", &ScreenModeInfo::height)
        .Member("bpp32", &ScreenModeInfo::bpp32)
        .Member("fullScreen", &ScreenModeInfo::fullScreen)
        .Member("saveProportions", &ScreenModeInfo::saveProportions);
}

// Kept apart from the methods so that a level's state can have the constants alone. Scripts look
// the names up exactly as spelled here, so correcting the spelling would break them.
ClassDecl<CGameOptions> GameOptionsConstants()
{
    return Class<CGameOptions>("CGameOptions")
        .Constant("DificultyLevelNoirmal", 0)
        .Constant("DificultyLevelHard", 1);
}

// Extends the declaration with the constants instead of repeating them, so the two kinds of state
// cannot drift apart in their difficulty values.
ClassDecl<CGameOptions> GameOptionsClass()
{
    typedef CGameOptions O;
    return GameOptionsConstants()
        .Method("GetDificultyLevel", &O::GetDificultyLevel)
        .Method("SetDificultyLevel", &O::SetDificultyLevel)
        .Method("GetSoundVolume", &O::GetSoundVolume)
        .Method("GetMusicVolume", &O::GetMusicVolume)
        .Method("GetVoiceVolume", &O::GetVoiceVolume)
        .Method("SetSoundVolume", &O::SetSoundVolume)
        .Method("SetMusicVolume", &O::SetMusicVolume)
        .Method("SetVoiceVolume", &O::SetVoiceVolume)
        .Method("GetBrightness", &O::GetBrightness)
        .Method("SetBrightness", &O::SetBrightness)
        .Method("IsCustomCursors", &O::IsCustomCursors)
        .Method("SetCustomCursors", &O::SetCustomCursors)
        .Method("GetFullScreenMode", &O::GetFullScreenMode)
        .Method("SetFullScreenMode", &O::SetFullScreenMode)
        .Method("GetProportionsMode", &O::GetProportionsMode)
        .Method("SetProportionsMode", &O::SetProportionsMode)
        .Method("GetScreenMode", &O::GetScreenMode)
        .Method("SetScreenMode", &O::SetScreenMode)
        .Method("ApplyOptionsChanges", &O::ApplyOptionsChanges)
        .Method("ApplyMusicChanges", &O::ApplyMusicChanges)
        .Method("RestoreOptions", &O::RestoreOptions)
        .Method("RestoreResolution", &O::RestoreResolution)
        .Method("UpdateLocalSettings", &O::UpdateLocalSettings)
        .Method("Save", &O::Save)
        .Method("IsFileRefused", &O::IsFileRefused)
        .Method("GetRefusedFileName", &O::GetRefusedFileName);
}

ClassDecl<CProfileManager> ProfileManagerClass()
{
    typedef CProfileManager M;
    // SetCurrentProfile has two C++ overloads, so its plain address would be ambiguous and
    // Overload picks each by signature. What returns a profile goes through the free functions
    // above, because binding the members directly would lose the anchor to the manager.
    return Class<M>("CProfileManager")
        .Method("Save", &M::Save)
        .Method("SetCurrentProfile", Overload<void(const std::wstring&)>(&M::SetCurrentProfile))
        .Method("SetCurrentProfile", Overload<void(unsigned)>(&M::SetCurrentProfile))
        .Method("EnumProfiles", &M::EnumProfiles)
        .Method("GetProfile", &ProfileAt)
        .Method("GetProfile", &ProfileNamed)
        .Method("GetCurrentProfile", &CurrentProfile)
        .Method("CreateProfile", &CreateProfile)
        .Method("DeleteProfile", &M::DeleteProfile)
        .Method("Rename", &M::Rename)
        .Method("Clear", &M::Clear)
        .Method("GetSavesFolder", &M::GetSavesFolder)
        .Method("GetCorruptFlag", &M::GetCorruptFlag)
        .Method("GetRefusedFileName", &M::GetRefusedFileName)
        .Method("SetCorruptFlag", &M::SetCorruptFlag);
}

ClassDecl<CProfile> ProfileClass()
{
    typedef CProfile P;
    // The constants of three separate enums (save type, step type and level state) end up side by
    // side in one script class, so their names must stay distinct. SetSaveGameType and
    // GetSaveFileName are bound to the wrappers above, the other methods straight to CProfile.
    return Class<P>("CProfile")
        .Creator<&NewProfile>()
        .Constant("SaveGameTypeBase", P::SaveGameTypeBase)
        .Constant("SaveGameTypeBonus", P::SaveGameTypeBonus)
        .Constant("GameStepTypeLevel", P::GameStepTypeLevel)
        .Constant("GameStepTypeComics", P::GameStepTypeComics)
        .Constant("LevelStateTypeNew", P::LevelStateTypeNew)
        .Constant("LevelStateTypeInGame", P::LevelStateTypeInGame)
        .Constant("LevelStateTypeFinished", P::LevelStateTypeFinished)
        .Method("GetName", &P::GetName)
        .Method("SetName", &P::SetName)
        .Method("GetGUID", &P::GetGUID)
        .Method("GetGameGUID", &P::GetGameGUID)
        .Method("SetGameGUID", &P::SetGameGUID)
        .Method("GetSaveGameType", &P::GetSaveGameType)
        .Method("SetSaveGameType", &SetSaveGameType)
        .Method("GetStep", &P::GetStep)
        .Method("SetStep", &P::SetStep)
        .Method("GetStepType", &P::GetStepType)
        .Method("SetStepType", &P::SetStepType)
        .Method("GetLevelState", &P::GetLevelState)
        .Method("SetLevelState", &P::SetLevelState)
        .Method("GetPointsCount", &P::GetPointsCount)
        .Method("SetPointsCount", &P::SetPointsCount)
        .Method("GetHintsCount", &P::GetHintsCount)
        .Method("SetHintsCount", &P::SetHintsCount)
        .Method("GetThermometerPoints", &P::GetThermometerPoints)
        .Method("SetThermometerPoints", &P::SetThermometerPoints)
        .Method("GetAlphaThermometerPoints", &P::GetAlphaThermometerPoints)
        .Method("SetAlphaThermometerPoints", &P::SetAlphaThermometerPoints)
        .Method("GetHintsUseCount", &P::GetHintsUseCount)
        .Method("SetHintsUseCount", &P::SetHintsUseCount)
        .Method("GetHintsUseFlag", &P::GetHintsUseFlag)
        .Method("SetHintsUseFlag", &P::SetHintsUseFlag)
        .Method("GetSaveFileName", &SaveFileName)
        .Method("CheckSaveFileCRC", &P::CheckSaveFileCRC)
        .Method("UpdateSaveFileCRC", &P::UpdateSaveFileCRC)
        .Method("GetVariableValue", &P::GetVariableValue)
        .Method("SetVariableValue", &P::SetVariableValue)
        .Method("IsComicsStepAvailable", &P::IsComicsStepAvailable)
        .Method("IsLevelStepAvailable", &P::IsLevelStepAvailable)
        .Method("SetComicsStepAvailable", &P::SetComicsStepAvailable)
        .Method("SetLevelStepAvailable", &P::SetLevelStepAvailable)
        .Method("GetAchievementsStats", &P::GetAchievementsStats);
}

ClassDecl<CProfileAchievementsStats> AchievementsStatsClass()
{
    typedef CProfileAchievementsStats S;
    // The totals are bound as plain fields, while the level lists can be reached only through the
    // Add and Enum methods.
    return Class<S>("CProfileAchievementsStats")
        .Member("RightClicksInSuccess", &S::RightClicksInSuccess)
        .Member("HogObjectsFoundInSuccess", &S::HogObjectsFoundInSuccess)
        .Member("GameTime", &S::GameTime)
        .Member("HogTime", &S::HogTime)
        .Method("AddEasyLevel", &S::AddEasyLevel)
        .Method("AddHardLevel", &S::AddHardLevel)
        .Method("EnumEasyLevels", &S::EnumEasyLevels)
        .Method("EnumHardLevels", &S::EnumHardLevels);
}

// Has neither a constructor nor a creator: scripts use the one object that QEBindGame publishes as
// g_BackgroundSounds.
ClassDecl<CBackgroundSounds> BackgroundSoundsClass()
{
    typedef CBackgroundSounds B;
    return Class<B>("CBackgroundSounds")
        .Method("Init", &B::Init)
        .Method("InsertSound", &B::InsertSound)
        .Method("AddSceneInfoToSound", &B::AddSceneInfoToSound)
        .Method("UpdateSoundsVolume", &B::UpdateSoundsVolume)
        .Method("Update", &B::Update)
        .Method("ReplaySound", &B::ReplaySound)
        .Method("Stop", &B::Stop);
}

ClassDecl<CQuestWindow> QuestWindowClass()
{
    // Lists only what the quest window adds; Base links it to CWindow for the rest.
    return Class<CQuestWindow>("CQuestWindow")
        .Base<bw::gui::CWindow>()
        .Creator<&NewQuestWindow>()
        .Method("ToggleBroadcast", &CQuestWindow::ToggleBroadcast)
        .Method("Load", &CQuestWindow::Load);
}

// The main state keeps its own part: the level's would take the options' methods away.
void RefuseMainState(bw::lua::CLua& lua)
{
    // The main state is known by the global __QEBindGame, which BindGame declares and QEBindGame
    // does not. A level's state therefore passes this test even when it is bound a second time.
    // The name here and the one in BindGame must change together.
    if (lua.IsLuaNameDefined("__QEBindGame"))
        throw std::invalid_argument("__QEBindGame: the state \"" + lua.GetId() + "\" has the main game API");
}
} // namespace

void BindGameCommon(raderero::CHost& host)
{
    // Opens no Registration of its own and relies on the caller's. Both callers go on to declare a
    // second "game" namespace, so a name added here must not clash with one from either of them.
    NamespaceDeclaration& ns = NamespaceDeclaration::Create("game");
    // CTrackManager and CProfileManager have no constructor here and are reached through the
    // singletons at the end of the chain. CGameQuest has one, so scripts can build their own.
    ns.AddFunction(Function("GetNextClipPhraseTime", &GetNextClipPhraseTime))
        .AddFunction(Function("IsValidProfileName", &IsValidProfileName))
        .AddNamespace(NamespaceDeclaration::Create("misc").AddFunction(
            Function("ReplaceTextInClipW", &ReplaceTextInClipW, Borrows())))
        .AddClass(Class<CTrackManager>("CTrackManager")
                      .Method("InitTracks", &CTrackManager::InitTracks)
                      .Method("SetActiveGroup", &CTrackManager::SetActiveGroup)
                      .Method("ReplayGroup", &CTrackManager::ReplayGroup))
        .AddClass(Class<CApp>("CApp")
                      .Constant("StateNormal", CApp::StateNormal)
                      .Constant("StateRecord", CApp::StateRecord)
                      .Constant("StatePlayback", CApp::StatePlayback)
                      .Method("GetState", &CApp::GetState)
                      .Method("GetStateLevel", &StateLevel))
        .AddClass(Class<CGameQuest>("CGameQuest")
                      .Constructor<>()
                      .Method("Load", &CGameQuest::Load)
                      .Method("GetLevelById", &CGameQuest::GetLevelById))
        .AddClass(AchievementsStatsClass())
        .AddClass(ProfileClass())
        .AddClass(ProfileManagerClass())
        .AddNamespace(Singleton<CTrackManager>("g_TrackManager"))
        .AddNamespace(Singleton<CProfileManager>("g_ProfileManager"));
    // Up to this point only the declaration has been filled in; this call hands it to the state.
    host.Declare(ns);
}

void BindGame(bw::lua::CLua& lua)
{
    // Has to be a named local: an unnamed temporary would end with its own statement, while the
    // scope must last through BindGameCommon and the final Declare.
    Registration scope(lua);
    // Declared as a global outside the table game. Besides letting scripts prepare a level's
    // state, its presence is the mark by which RefuseMainState recognizes the main one.
    lua.DeclareFunction(Function("__QEBindGame", &QEBindGame, Borrows()));
    BindGameCommon(lua);
    NamespaceDeclaration& ns = NamespaceDeclaration::Create("game");
    // CRecordTable appears both as a class and as a namespace, which lets scripts find the
    // iterator's class under the table's name. Of the two Get entries one takes a const iterator
    // and the other a changeable one.
    ns.AddFunction(Function("CharToInt", &CharToInt))
        .AddNamespace(NamespaceDeclaration::Create("misc")
                          .AddFunction(Function("CalcTextDrawRect", &CalcTextDrawRect))
                          .AddFunction(Function("CreateGUIDString", &CreateGUIDString)))
        .AddClass(ScreenModeClass())
        .AddClass(GameOptionsClass())
        .AddClass(Class<RecordInfo>("RecordInfo")
                      .Member("Name", &RecordInfo::Name)
                      .Member("Score", &RecordInfo::Score))
        .AddClass(Class<CRecordTable>("CRecordTable")
                      .Method("AddRecord", &CRecordTable::AddRecord)
                      .Method("GetLastRecordPos", &CRecordTable::GetLastRecordPos)
                      .Method("GetRecords", &Records)
                      .Method("Clear", &CRecordTable::Clear)
                      .Method("Save", &CRecordTable::Save))
        .AddNamespace(NamespaceDeclaration::Create("CRecordTable")
                          .AddClass(Class<RecordsIterator>("RecordsIteratorT")
                                        .KeepsOwnerAlive()
                                        .Method("Get", &ConstRecordOf)
                                        .Method("Get", &RecordOf)
                                        .Method("Next", &RecordsIterator::Next)
                                        .Method("IsEnd", &RecordsIterator::IsEnd)))
        .AddNamespace(Singleton<CGameOptions>("g_GameOptions"))
        .AddNamespace(Singleton<CRecordTable>("g_RecordTable"));
    lua.Declare(ns);
}

void QEBindGame(bw::lua::CLua& lua)
{
    // Comes before the Registration and any declaration, so a refused main state is left exactly
    // as it was when the exception leaves this function.
    RefuseMainState(lua);
    Registration scope(lua);
    BindGameCommon(lua);
    NamespaceDeclaration& ns = NamespaceDeclaration::Create("game");
    // A level gets no g_GameOptions; these free functions stand in for it. It can read and set the
    // difficulty, but for the sound and music volumes it has only the getters.
    // GameOptionsConstants supplies the values to use with the difficulty functions.
    ns.AddFunction(Function("MyStringFormatW", &MyStringFormatW))
        .AddFunction(Function("GetDificultyLevel", &GetDificultyLevel))
        .AddFunction(Function("SetDificultyLevel", &SetDificultyLevel))
        .AddFunction(Function("GetSoundVolume", &GetSoundVolume))
        .AddFunction(Function("GetMusicVolume", &GetMusicVolume))
        .AddFunction(Function("AddEffectToWidget", &AddEffectToWidget))
        .AddFunction(Function("AddRemoveEffectToWidget", &AddRemoveEffectToWidget))
        .AddNamespace(NamespaceDeclaration::Create("misc").AddFunction(
            Function("RenderBorderedClip", &RenderBorderedClip, Borrows())))
        .AddClass(GameOptionsConstants())
        .AddClass(BackgroundSoundsClass())
        .AddClass(QuestWindowClass())
        .AddNamespace(Singleton<CBackgroundSounds>("g_BackgroundSounds"));
    lua.Declare(ns);
}
} // namespace game
