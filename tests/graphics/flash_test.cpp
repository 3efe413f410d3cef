// The Flash host: inert without a control (this platform has none), and
// driven through its states by a fake control offered as "flash.ocx" or as
// a registered class.
#include "core/fsutils.h"
#include "graphics/flash.h"
#include "graphics/flashsite.h"
#include "graphics/surface.h"
#include "tests/graphics/fakeflashcontrol.h"
#include "tests/graphics/rendertestsupport.h"
#include "tests/graphics/videotestsupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace bw::graphics;
using bwtest::FakeFlash;
using bwtest::TakeFakeFlashCalls;
typedef std::vector<std::string> Calls;

// The fixture joins a real renderer, a fake control and a sound recorder, so a test can check
// three things separately: what the movie asks of the control, what it asks of the sound system,
// and what ends up in the frame.
class FlashTest : public bwtest::RendererTest
{
protected:
    // The fake's state is reached through a free function and outlives a single test, so it is
    // cleared here and again in TearDown. Otherwise recorded calls, variables or a registration
    // could show up in the next test.
    void SetUp() override
    {
        Open(128, 96, 128, 96);
        bwtest::ResetFakeFlash();
    }
    void TearDown() override
    {
        bwtest::ResetFakeFlash();
        bwtest::RendererTest::TearDown();
    }

    // Builds a 64 by 32 movie and then drops the calls and sounds its construction caused, so a
    // test sees only what it triggers itself. Tests that check construction create a CFlash
    // directly instead.
    std::unique_ptr<CFlash> Movie(const wchar_t* path = L"movies/intro.swf", const char* sound = "music")
    {
        std::unique_ptr<CFlash> movie(new CFlash(path, 64, 32, sound));
        TakeFakeFlashCalls();
        // Only the record is emptied. The sound started by the constructor keeps its handle, 7,
        // which is why later expectations read "Stop 7 0" or "Pause 7 1" although no Play is in
        // the list.
        m_Sounds.calls.clear();
        return movie;
    }
    // Reads the count from the fake's side, without going through GetVariable, and narrows it
    // character by character. That is enough because the value is made of decimal digits.
    std::string PauseCountVariable()
    {
        return std::string(FakeFlash().variables[L"pause_count"].begin(),
                           FakeFlash().variables[L"pause_count"].end());
    }

    bwtest::DataFolder m_Data;
    bwtest::SoundRecorder m_Sounds;
};

TEST_F(FlashTest, WithoutAControlEveryMovieIsInertAndSilent)
{
    // Nothing has been registered in this test, so the constructor finds no control. Each call
    // below must then be harmless and return its empty value.
    CFlash movie(L"movies/intro.swf", 64, 32, "music");
    EXPECT_FALSE(movie.HasControl());
    EXPECT_EQ(movie.GetTexture(true), nullptr);
    EXPECT_FALSE(movie.LoadMovie(L"movies/intro.swf", 64, 32, "music"));
    movie.Play();
    movie.Update();
    // The two calls balance. PauseAll is static and has to cope with a movie that has no control,
    // whose own count stays 0.
    CFlash::PauseAll(true);
    CFlash::PauseAll(false);
    movie.SetVariable(L"name", L"value");
    EXPECT_EQ(movie.GetVariable(L"name"), L"");
    movie.Stop();
    EXPECT_EQ(movie.GetPlayState(), CFlash::StateStopped);
    EXPECT_EQ(movie.GetPauseCount(), 0);
    EXPECT_EQ(movie.GetSize(), bw::misc::Vector<int>(0, 0));
    EXPECT_EQ(movie.GetUseCount(), 0);
    EXPECT_TRUE(m_Sounds.calls.empty());
    EXPECT_EQ(GetModuleLoadCount(FLASH_MODULE_NAME), 0);
    ASSERT_TRUE(m_Renderer->BeginScene());
    // The whole 128 by 96 frame is still opaque black, so the inert movie has drawn nothing.
    EXPECT_EQ(Present().Count(0xFF000000u, 0, 0, 128, 96), 128u * 96u);
}

TEST_F(FlashTest, TheHostSetsUpTheControlAndPlaysTheMovie)
{
    // Registration must come before the movie is made, because the constructor is what looks for
    // the control.
    bwtest::RegisterFakeFlashModule();
    CFlash movie(L"movies/intro.swf", 64, 32, "music");
    ASSERT_TRUE(movie.HasControl());
    std::wstring folder;
    ASSERT_TRUE(bw::core::GetWorkingDirectory(folder));
    // The movie was given a relative path, but the control is expected to receive it joined to the
    // working directory. A path that starts with a slash is passed on unchanged, as the broken.swf
    // case shows.
    folder = bw::core::AppendPath(folder, L"movies/intro.swf");
    ASSERT_FALSE(folder.empty());
    // The comparison covers order as well as content: the site is set before the control is
    // activated, the event sink is connected before the movie is named, and the rectangles come
    // last. Taking the calls also empties the list.
    EXPECT_EQ(TakeFakeFlashCalls(),
              (Calls{"SetClientSite", "put_WMode Transparent", "put_ScaleMode 2", "DoVerb -5 site", "Advise",
                     "put_Movie " + std::string(folder.begin(), folder.end()), "Play",
                     "SetObjectRects 0,0,64,32 0,0,64,32"}));
    // Starting the sound yields handle 7, and the volume is then set on that handle. The pause and
    // stop expectations in the other tests refer to the same number.
    EXPECT_EQ(m_Sounds.calls, (Calls{"Play music -2 -2 -2 -2 -2", "SetVolume 7 80 0 0"}));
    EXPECT_EQ(movie.GetPlayState(), CFlash::StatePlaying);
    EXPECT_EQ(movie.GetSize(), bw::misc::Vector<int>(64, 32));
    // The site and the sink point back at the movie.
    EXPECT_EQ(movie.GetUseCount(), 2);
    ASSERT_NE(movie.GetTexture(false), nullptr);
    EXPECT_EQ(movie.GetTexture(false)->GetWidth(), 64);
    EXPECT_EQ(movie.GetTexture(false)->GetHeight(), 32);
}

TEST_F(FlashTest, TheControlPaintsIntoTheTexture)
{
    bwtest::RegisterFakeFlashModule();
    std::unique_ptr<CFlash> movie = Movie();
    CTexture* texture = movie->GetTexture(false);
    ASSERT_NE(texture, nullptr);
    // GetTexture(false) only hands out the texture. Passing true makes the control draw first, so
    // exactly one Draw appears after the next call, and the pointer stays the same.
    EXPECT_TRUE(TakeFakeFlashCalls().empty());
    EXPECT_EQ(movie->GetTexture(true), texture);
    EXPECT_EQ(TakeFakeFlashCalls(), (Calls{"Draw 1 1"}));
    std::vector<uint32_t> pixels = bwtest::ReadTexture(*texture);
    ASSERT_EQ(pixels.size(), 64u * 32u);
    // Checking each texel, alpha included, shows that the control's painting covers the full 64 by
    // 32 area and arrives opaque.
    for (uint32_t pixel : pixels)
        ASSERT_EQ(pixel, 0xFF336699u);
    ASSERT_TRUE(m_Renderer->BeginScene());
    m_Renderer->RenderTexture(texture, bw::misc::Rect<float>(10, 10, 64, 32), 0u, Color());
    bwtest::Frame frame = Present();
    EXPECT_EQ(frame.Count(0xFF336699u, 10, 10, 64, 32), 64u * 32u);
    // The pixel just left of the quad, which starts at x = 10, must keep the background colour.
    EXPECT_EQ(frame.At(9, 10), 0xFF000000u);
}

TEST_F(FlashTest, PlayStartsOnlyAStoppedMovieAndStopRewinds)
{
    bwtest::RegisterFakeFlashModule();
    std::unique_ptr<CFlash> movie = Movie();
    // The constructor has already started the movie, so this Play finds it playing and must not
    // reach the control.
    movie->Play();
    EXPECT_TRUE(TakeFakeFlashCalls().empty());
    movie->Stop();
    // The rewind comes before the halt, so the next Play starts from frame 0.
    EXPECT_EQ(TakeFakeFlashCalls(), (Calls{"GotoFrame 0", "StopPlay"}));
    EXPECT_EQ(m_Sounds.calls, (Calls{"Stop 7 0"}));
    EXPECT_EQ(movie->GetPlayState(), CFlash::StateStopped);
    // On a stopped movie neither Stop nor Update reaches the control. Update does not even ask
    // IsPlaying.
    movie->Stop();
    movie->Update();
    EXPECT_TRUE(TakeFakeFlashCalls().empty());
    movie->Play();
    EXPECT_EQ(TakeFakeFlashCalls(), (Calls{"Play"}));
    // Playing after a stop starts the sound afresh instead of resuming it, so the handle moves
    // from 7 to 8.
    EXPECT_EQ(m_Sounds.calls.back(), "SetVolume 8 80 0 0");
    EXPECT_EQ(movie->GetPlayState(), CFlash::StatePlaying);
}

TEST_F(FlashTest, AMovieThatReachedItsEndStopsOnTheNextTick)
{
    bwtest::RegisterFakeFlashModule();
    std::unique_ptr<CFlash> movie = Movie();
    // Update polls the control once per tick. While the answer is that it still plays, nothing
    // else happens.
    movie->Update();
    EXPECT_EQ(TakeFakeFlashCalls(), (Calls{"IsPlaying"}));
    EXPECT_EQ(movie->GetPlayState(), CFlash::StatePlaying);
    // From here the fake reports the end of the movie. The next Update must go through the same
    // rewind, halt and sound stop as an explicit Stop.
    FakeFlash().playing = false;
    movie->Update();
    EXPECT_EQ(TakeFakeFlashCalls(), (Calls{"IsPlaying", "GotoFrame 0", "StopPlay"}));
    EXPECT_EQ(m_Sounds.calls, (Calls{"Stop 7 0"}));
    EXPECT_EQ(movie->GetPlayState(), CFlash::StateStopped);
}

TEST_F(FlashTest, PauseAllCountsAndTheMovieSeesTheCount)
{
    bwtest::RegisterFakeFlashModule();
    std::unique_ptr<CFlash> movie = Movie();
    // Pauses nest: the count goes to 2, but only the step from 0 to 1 halts the control and the
    // sound.
    CFlash::PauseAll(true);
    CFlash::PauseAll(true);
    EXPECT_EQ(TakeFakeFlashCalls(), (Calls{"StopPlay"}));
    EXPECT_EQ(m_Sounds.calls, (Calls{"Pause 7 1"}));
    // This takes the count from 2 to 1, so the movie stays paused and the control gets no call.
    // The new count is still written to the movie's pause_count variable, which the fake does not
    // record as a call.
    CFlash::PauseAll(false);
    EXPECT_EQ(movie->GetPlayState(), CFlash::StatePaused);
    EXPECT_EQ(movie->GetPauseCount(), 1);
    EXPECT_EQ(PauseCountVariable(), "1");
    EXPECT_EQ(movie->GetVariable(L"pause_count"), L"1");
    EXPECT_TRUE(TakeFakeFlashCalls().empty());
    // The count reaches 0 and playback resumes. The sound is unpaused on its old handle 7, not
    // started again as it is after Stop.
    CFlash::PauseAll(false);
    EXPECT_EQ(movie->GetPlayState(), CFlash::StatePlaying);
    EXPECT_EQ(TakeFakeFlashCalls(), (Calls{"Play"}));
    EXPECT_EQ(m_Sounds.calls, (Calls{"Pause 7 1", "Pause 7 0"}));
    EXPECT_EQ(PauseCountVariable(), "0");

    // Stop acts on a paused movie too.
    CFlash::PauseAll(true);
    movie->Stop();
    EXPECT_EQ(movie->GetPlayState(), CFlash::StateStopped);
}

TEST_F(FlashTest, VariablesAndEventsReachTheMovieButNoWindowMessages)
{
    bwtest::RegisterFakeFlashModule();
    std::unique_ptr<CFlash> movie = Movie();
    movie->SetVariable(L"score", L"1250");
    EXPECT_EQ(FakeFlash().variables[L"score"], L"1250");
    FakeFlash().variables[L"level"] = L"3";
    EXPECT_EQ(movie->GetVariable(L"level"), L"3");
    EXPECT_EQ(movie->GetVariable(L"unknown"), L"");

    // This is the sink the movie passed to the control in Advise. Calling it directly plays the
    // part of a control that fires events.
    IDispatch* sink = FakeFlash().sink;
    ASSERT_NE(sink, nullptr);
    VARIANT arguments[2];
    arguments[0].vt = arguments[1].vt = VT_BSTR;
    // Automation passes arguments in reverse order, so element 0 holds the last argument and
    // element 1 the first.
    arguments[0].bstrVal = SysAllocString(L"args");
    arguments[1].bstrVal = SysAllocString(L"command");
    // Both parameter blocks share the array and differ only in the count, 2 against 1, which lets
    // the table try an fscommand that is one argument short.
    DISPPARAMS two = {arguments, nullptr, 2, 0};
    DISPPARAMS one = {arguments, nullptr, 1, 0};
    const struct
    {
        DISPID id;
        DISPPARAMS* parameters;
        HRESULT result;
    } events[] = {{DISPID_FLASH_FSCOMMAND, &two, S_OK},
                  {DISPID_FLASH_FSCOMMAND, &one, DISP_E_BADPARAMCOUNT},
                  {DISPID_READYSTATECHANGE, &one, S_OK},
                  {DISPID_FLASH_PROGRESS, &one, S_OK},
                  {42, &two, DISP_E_MEMBERNOTFOUND}};
    for (const auto& e : events)
        EXPECT_EQ(sink->Invoke(e.id, IID_NULL, 0, DISPATCH_METHOD, e.parameters, nullptr, nullptr, nullptr),
                  e.result)
            << e.id;
    // The strings belong to the caller and are freed only after the last Invoke that could read
    // them.
    SysFreeString(arguments[0].bstrVal);
    SysFreeString(arguments[1].bstrVal);
    UINT count = 0;
    EXPECT_EQ(sink->GetTypeInfoCount(&count), E_NOTIMPL);
    EXPECT_EQ(sink->GetIDsOfNames(IID_NULL, nullptr, 0, 0, nullptr), E_NOTIMPL);
    void* other = nullptr;
    EXPECT_EQ(sink->QueryInterface(IID_IOleObject, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_TRUE(m_Sounds.calls.empty());
    EXPECT_EQ(FakeFlash().windowMessages, 0);
}

TEST_F(FlashTest, TheSiteAnswersTheControl)
{
    bwtest::RegisterFakeFlashModule();
    std::unique_ptr<CFlash> movie = Movie();
    IOleClientSite* client = FakeFlash().site;
    ASSERT_NE(client, nullptr);
    IOleInPlaceSiteWindowless* site = nullptr;
    ASSERT_EQ(client->QueryInterface(IID_IOleInPlaceSiteWindowless, reinterpret_cast<void**>(&site)), S_OK);
    // The output variables start as non-null dummies, so the null checks further down prove that
    // the site wrote to them even where it returns an error.
    HWND window = reinterpret_cast<HWND>(1);
    HDC dc = reinterpret_cast<HDC>(1);
    RECT rect = {0, 0, 1, 1};
    BOOL noRedraw = FALSE;
    IMoniker* moniker = reinterpret_cast<IMoniker*>(1);
    IOleContainer* container = reinterpret_cast<IOleContainer*>(1);
    // The initialiser itself makes the calls, in the order listed, and stores each result beside
    // its expected value. The loop afterwards only compares, so one wrong answer does not hide the
    // others.
    const struct
    {
        const char* name;
        HRESULT result, expected;
    } answers[] = {
        {"GetWindow", site->GetWindow(&window), E_FAIL},
        {"ContextSensitiveHelp", site->ContextSensitiveHelp(TRUE), S_OK},
        {"CanInPlaceActivate", site->CanInPlaceActivate(), S_OK},
        {"OnInPlaceActivate", site->OnInPlaceActivate(), S_OK},
        {"OnUIActivate", site->OnUIActivate(), S_OK},
        {"Scroll", site->Scroll(SIZE{1, 1}), S_OK},
        {"OnUIDeactivate", site->OnUIDeactivate(FALSE), S_OK},
        {"OnInPlaceDeactivate", site->OnInPlaceDeactivate(), S_OK},
        {"DiscardUndoState", site->DiscardUndoState(), S_OK},
        {"DeactivateAndUndo", site->DeactivateAndUndo(), S_OK},
        {"OnPosRectChange", site->OnPosRectChange(&rect), S_OK},
        {"OnInPlaceActivateEx", site->OnInPlaceActivateEx(&noRedraw, 0), S_OK},
        {"OnInPlaceDeactivateEx", site->OnInPlaceDeactivateEx(TRUE), S_OK},
        {"RequestUIActivate", site->RequestUIActivate(), S_FALSE},
        {"CanWindowlessActivate", site->CanWindowlessActivate(), S_OK},
        {"GetCapture", site->GetCapture(), S_FALSE},
        {"SetCapture", site->SetCapture(TRUE), S_FALSE},
        {"GetFocus", site->GetFocus(), S_OK},
        {"SetFocus", site->SetFocus(TRUE), S_OK},
        {"GetDC", site->GetDC(nullptr, 0, &dc), E_INVALIDARG},
        {"ReleaseDC", site->ReleaseDC(dc), E_INVALIDARG},
        {"InvalidateRect", site->InvalidateRect(&rect, FALSE), S_OK},
        {"InvalidateRgn", site->InvalidateRgn(nullptr, FALSE), S_OK},
        {"ScrollRect", site->ScrollRect(1, 1, &rect, &rect), S_OK},
        {"AdjustRect", site->AdjustRect(&rect), S_OK},
        {"AdjustRect null", site->AdjustRect(nullptr), E_INVALIDARG},
        {"OnDefWindowMessage", site->OnDefWindowMessage(0, 0, 0, nullptr), S_FALSE},
        {"GetWindowContext", site->GetWindowContext(nullptr, nullptr, &rect, &rect, nullptr), S_OK},
        {"SaveObject", client->SaveObject(), S_OK},
        {"GetMoniker", client->GetMoniker(0, 0, &moniker), E_NOTIMPL},
        {"GetContainer", client->GetContainer(&container), E_NOINTERFACE},
        {"ShowObject", client->ShowObject(), E_NOTIMPL},
        {"OnShowWindow", client->OnShowWindow(TRUE), E_NOTIMPL},
        {"RequestNewObjectLayout", client->RequestNewObjectLayout(), E_NOTIMPL},
    };
    for (const auto& a : answers)
        EXPECT_EQ(a.result, a.expected) << a.name;
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(dc, nullptr);
    EXPECT_EQ(moniker, nullptr);
    EXPECT_EQ(container, nullptr);

    const IID* own[] = {&IID_IUnknown, &IID_IOleWindow, &IID_IOleInPlaceSite, &IID_IOleInPlaceSiteEx,
                        &DIID__IShockwaveFlashEvents};
    for (const IID* iid : own)
    {
        void* object = nullptr;
        EXPECT_EQ(client->QueryInterface(*iid, &object), S_OK);
        EXPECT_EQ(object, static_cast<void*>(site));
        // A successful QueryInterface adds a reference, which has to be given back each time or
        // the movie's use count would stay too high.
        static_cast<IUnknown*>(object)->Release();
    }
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(client->QueryInterface(IID_IViewObject, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    // Gives back the reference taken by the first QueryInterface, before the movie is destroyed at
    // the end of the test.
    site->Release();
}

TEST_F(FlashTest, AMovieTheControlCannotOpenKeepsThePreviousTexture)
{
    bwtest::RegisterFakeFlashModule();
    std::unique_ptr<CFlash> movie = Movie();
    CTexture* texture = movie->GetTexture(false);
    // The load stops the current movie before it offers the new path. When the control refuses it,
    // the old texture and the 64 by 32 size stay, not the requested 32 by 32.
    EXPECT_FALSE(movie->LoadMovie(L"/movies/broken.swf", 32, 32, "other"));
    EXPECT_EQ(movie->GetTexture(false), texture);
    EXPECT_EQ(movie->GetSize(), bw::misc::Vector<int>(64, 32));
    EXPECT_EQ(TakeFakeFlashCalls(), (Calls{"GotoFrame 0", "StopPlay", "put_Movie /movies/broken.swf"}));
    // An empty path and one of 300 characters, longer than the Windows MAX_PATH of 260, are
    // refused as well.
    EXPECT_FALSE(movie->LoadMovie(L"", 32, 32, "other"));
    EXPECT_FALSE(movie->LoadMovie(std::wstring(300, L'a'), 32, 32, "other"));

    ASSERT_TRUE(movie->LoadMovie(L"/movies/next.swf", 16, 8, ""));
    EXPECT_NE(movie->GetTexture(false), nullptr);
    EXPECT_EQ(movie->GetTexture(false)->GetWidth(), 16);
    EXPECT_EQ(movie->GetPlayState(), CFlash::StatePlaying);
    // No sound id: no sound.
    EXPECT_EQ(m_Sounds.calls, (Calls{"Stop 7 0"}));
}

TEST_F(FlashTest, TheModuleIsLoadedOnceAndFreedWithTheLastMovie)
{
    bwtest::RegisterFakeFlashModule();
    std::unique_ptr<CFlash> first = Movie();
    std::unique_ptr<CFlash> second = Movie();
    // Two movies with a control each share a single load of the module.
    EXPECT_EQ(GetModuleLoadCount(FLASH_MODULE_NAME), 1);
    EXPECT_EQ(FakeFlash().liveControls, 2);
    first.reset();
    EXPECT_EQ(GetModuleLoadCount(FLASH_MODULE_NAME), 1);
    second.reset();
    EXPECT_EQ(GetModuleLoadCount(FLASH_MODULE_NAME), 0);
    // Every control was let go of, with its site and sink.
    EXPECT_EQ(FakeFlash().liveControls, 0);
    EXPECT_EQ(FakeFlash().site, nullptr);
    EXPECT_EQ(FakeFlash().sink, nullptr);
    // A movie made after the module was freed must be able to load it again.
    std::unique_ptr<CFlash> third = Movie();
    EXPECT_EQ(GetModuleLoadCount(FLASH_MODULE_NAME), 1);
    third.reset();
    // Movie() emptied the list, so only the teardown is left: the sink is disconnected, the
    // control closed, and the site taken away last.
    Calls last = TakeFakeFlashCalls();
    EXPECT_EQ(last, (Calls{"Unadvise 41", "Close 1", "SetClientSite null"}));
}

TEST_F(FlashTest, AClassRegisteredInTheProcessServesWithoutTheModule)
{
    DWORD cookie = bwtest::RegisterFakeFlashClass();
    {
        // The inner scope destroys the movie while the class is still registered. Once it is
        // revoked, a new movie finds no control again.
        std::unique_ptr<CFlash> movie = Movie();
        EXPECT_TRUE(movie->HasControl());
        EXPECT_EQ(GetModuleLoadCount(FLASH_MODULE_NAME), 0);
        EXPECT_EQ(movie->GetPlayState(), CFlash::StatePlaying);
    }
    EXPECT_EQ(FakeFlash().liveControls, 0);
    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    CFlash none(L"movies/intro.swf", 64, 32, "music");
    EXPECT_FALSE(none.HasControl());
}

TEST_F(FlashTest, AControlWithoutTheFlashInterfaceCountsAsNone)
{
    bwtest::RegisterFakeFlashModule();
    // The control can be created but does not offer the interface the host needs. The host must
    // let it go again and leave no site or sink holding on to the movie.
    FakeFlash().offerFlash = false;
    {
        CFlash movie(L"movies/intro.swf", 64, 32, "music");
        EXPECT_FALSE(movie.HasControl());
        EXPECT_EQ(movie.GetTexture(true), nullptr);
        EXPECT_EQ(movie.GetUseCount(), 0);
    }
    EXPECT_EQ(FakeFlash().liveControls, 0);
    EXPECT_TRUE(m_Sounds.calls.empty());
}
} // namespace
