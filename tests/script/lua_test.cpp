// The engine's Lua host: named states, the error road, scripts from files,
// reloading, garbage-collection pacing and the memory limit.
#include "script/lua.h"
#include "script/raderero.h"

#include "core/filewatcher.h"
#include "core/log.h"
#include "core/messagebox.h"
#include "tests/core/logcapture.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

using bw::diag::message::CMessageBoxRecorder;
using bw::lua::CLua;

namespace
{
int Square(int x)
{
    return x * x;
}

void BindTest(CLua& lua)
{
    raderero::Registration scope(lua);
    raderero::NamespaceDeclaration& ns = raderero::NamespaceDeclaration::Create("test");
    ns.AddFunction(raderero::Function("Square", &Square));
    lua.Declare(ns);
}

double Number(CLua& lua, const char* global)
{
    lua_State* L = lua.GetState();
    lua_getglobal(L, global);
    double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

std::string Text(CLua& lua, const char* global)
{
    lua_State* L = lua.GetState();
    lua_getglobal(L, global);
    std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(not a string)";
    lua_pop(L, 1);
    return value;
}
} // namespace

TEST(Lua, StatesAreFoundByTheirOwnName)
{
    CLua main("main", false);
    EXPECT_EQ(&main, CLua::GetLua("main"));
    EXPECT_EQ("main", main.GetId());
    {
        // A second state of that name is not registered, and destroying it
        // leaves the first one's entry alone.
        CLua twin("main", false);
        EXPECT_EQ(&main, CLua::GetLua("main"));
    }
    EXPECT_EQ(&main, CLua::GetLua("main"));
    CLua unnamed("", false);
    EXPECT_EQ(nullptr, CLua::GetLua(""));
    EXPECT_EQ(nullptr, CLua::GetLua("qe_level"));
}

TEST(Lua, ScriptsMakeTheLevelStateAndFindItByName)
{
    CLua main("main", false);
    CLua::BindBW(main);
    ASSERT_TRUE(main.Run("level = bw.lua.CLua('qe_level', false)\n"
                         "level.LoadScript(nil)\n"
                         "same = bw.lua.CLua.GetLua('qe_level').GetId() == 'qe_level'\n"
                         "missing = bw.lua.CLua.GetLua('other')"));
    CLua* level = CLua::GetLua("qe_level");
    ASSERT_NE(nullptr, level);
    EXPECT_TRUE(main.Run("assert(same == true and missing == nil)"));
    // The script owns the state: collecting it closes it.
    EXPECT_TRUE(main.Run("level = nil; collectgarbage(); collectgarbage()"));
    EXPECT_EQ(nullptr, CLua::GetLua("qe_level"));
}

TEST(Lua, ScriptsRunTextThroughTheNarrowOverload)
{
    // Run takes narrow and wide text: a Lua string picks the narrow form.
    CMessageBoxRecorder boxes;
    CLua main("main", false);
    CLua::BindBW(main);
    ASSERT_TRUE(main.Run("ok = tostring(bw.lua.CLua.GetLua('main').Run('ran = \"caf\\195\\169\"'))"));
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
    EXPECT_EQ("true", Text(main, "ok"));
    EXPECT_EQ("caf\xc3\xa9", Text(main, "ran"));
}

TEST(Lua, ErrorsAreShownLoggedAndTheScriptGoesOn)
{
    bwtest::LogCapture log;
    CMessageBoxRecorder boxes;
    CLua main("main", false);
    BindTest(main);
    EXPECT_TRUE(main.Run("r = test.Square('x'); after = test.Square(3)"));
    EXPECT_EQ(9, Number(main, "after"));
    const std::string message = "Can't match function to call test.Square, candidates are:\n"
                                "test.Square(int)\n"
                                "Parameters are:\n"
                                "* string\n"
                                "Caused by: no one can be used.\n";
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ("Lua Error", boxes.Boxes()[0].caption);
    EXPECT_EQ(message, boxes.Boxes()[0].text);
    EXPECT_NE(std::string::npos, log.Text().find("][lua][3]: " + message));
}

TEST(Lua, ScriptErrorsAreReportedVerbatim)
{
    CMessageBoxRecorder boxes;
    CLua main("main", false);
    lua_State* L = main.GetState();
    int top = lua_gettop(L);
    EXPECT_FALSE(main.Run("error('100%s done %d')"));
    EXPECT_FALSE(main.Run("error({})"));
    EXPECT_FALSE(main.Run("this is no Lua"));
    EXPECT_EQ(top, lua_gettop(L));
    ASSERT_EQ(3u, boxes.Boxes().size());
    EXPECT_EQ("[string \"error('100%s done %d')\"]:1: 100%s done %d", boxes.Boxes()[0].text);
    EXPECT_EQ("(error object is a table value)", boxes.Boxes()[1].text);
    EXPECT_NE(std::string::npos, boxes.Boxes()[2].text.find("'=' expected near 'is'"));
}

TEST(Lua, AFinalizerErrorIsShownLoggedAndDropped)
{
    bwtest::LogCapture log;
    CMessageBoxRecorder boxes;
    CLua main("main", false);
    EXPECT_TRUE(main.Run("local p = newproxy(true)\n"
                         "getmetatable(p).__gc = function() error('gone wrong') end\n"
                         "p = nil; collectgarbage(); after = 'ran on'"));
    EXPECT_EQ("ran on", Text(main, "after"));
    const std::string message = "[string \"local p = newproxy(true)...\"]:2: gone wrong";
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ(message, boxes.Boxes()[0].text);
    EXPECT_NE(std::string::npos, log.Text().find("][lua][3]: " + message));
}

TEST(Lua, ChunkResultsDoNotPileUp)
{
    CLua main("main", false);
    lua_State* L = main.GetState();
    int top = lua_gettop(L);
    for (int k = 0; k < 100; ++k)
        ASSERT_TRUE(main.Run("return 1, 2, 3"));
    EXPECT_EQ(top, lua_gettop(L));
    EXPECT_TRUE(main.Run(std::wstring(L"wide = 'caf\u00e9'")));
    EXPECT_EQ("caf\xc3\xa9", Text(main, "wide"));
}

TEST(Lua, ScriptFilesLoadFromTheFolderItself)
{
    bwtest::TempDir dir;
    std::string folder = dir.Path() + "/scripts/";
    std::filesystem::create_directories(folder + "b");
    bwtest::WriteFile(folder + "x.lua", "loaded = (loaded or '') .. 'x'");
    bwtest::WriteFile(folder + "y.txt", "loaded = (loaded or '') .. 'y'");
    bwtest::WriteFile(folder + "b/z.lua", "loaded = (loaded or '') .. 'z'");
    bwtest::WriteFile(folder + "x.lua.bak", "loaded = (loaded or '') .. 'bak'");
    bwtest::WriteFile(folder + "x.lua~", "loaded = (loaded or '') .. 'tilde'");
    CLua main("main", false);
    main.LoadLuaScripts(folder.c_str());
    EXPECT_EQ("x", Text(main, "loaded"));
    // Without its trailing '/' the folder matches nothing.
    main.LoadLuaScripts((dir.Path() + "/scripts").c_str());
    EXPECT_EQ("x", Text(main, "loaded"));
}

TEST(Lua, ABrokenScriptFileIsReportedTwice)
{
    bwtest::TempDir dir;
    std::string path = dir.File("broken.lua");
    bwtest::WriteFile(path, "x = = 1");
    CMessageBoxRecorder boxes;
    CLua main("main", false);
    main.LoadScript(path.c_str());
    ASSERT_EQ(2u, boxes.Boxes().size());
    EXPECT_EQ("Error", boxes.Boxes()[0].caption);
    EXPECT_EQ("failed to load lua file: " + path + " (LUA_ERRSYNTAX)", boxes.Boxes()[0].text);
    EXPECT_EQ("Lua Error", boxes.Boxes()[1].caption);
    EXPECT_NE(std::string::npos, boxes.Boxes()[1].text.find("unexpected symbol near '='"));
    // A missing file is silent.
    main.LoadScript(dir.File("missing.lua").c_str());
    EXPECT_EQ(2u, boxes.Boxes().size());
}

TEST(Lua, PrecompiledChunksAreRefusedScriptsLoadAsText)
{
    bwtest::TempDir dir;
    std::string compiled = dir.File("compiled.lua");
    std::string text = dir.File("text.lua");
    bwtest::WriteFile(text, "#!/usr/bin/lua\nreturn 'text'");
    CMessageBoxRecorder boxes;
    CLua main("main", false);
    lua_State* L = main.GetState();
    ASSERT_TRUE(main.Run("ran = false; code = string.dump(function() ran = true end)\n"
                         "local f = io.open('" +
                         compiled + "', 'wb'); f:write(code); f:close()"));
    main.LoadScript(compiled.c_str());
    ASSERT_EQ(2u, boxes.Boxes().size());
    EXPECT_EQ("failed to load lua file: " + compiled + " (LUA_ERRSYNTAX)", boxes.Boxes()[0].text);
    EXPECT_EQ(compiled + ": precompiled chunks are refused, scripts load as text only",
              boxes.Boxes()[1].text);
    EXPECT_FALSE(main.Run(Text(main, "code")));
    ASSERT_EQ(3u, boxes.Boxes().size());
    EXPECT_NE(std::string::npos, boxes.Boxes()[2].text.find("precompiled chunks are refused"));
    // The base library's loaders take text only as well.
    ASSERT_TRUE(main.Run(
        "local function reader(text) return function() local p = text; text = nil; return p end end\n"
        "_, e1 = loadstring(code); _, e2 = loadfile('" +
        compiled +
        "'); _, e3 = load(reader(code))\n"
        "_, e4 = pcall(dofile, '" +
        compiled +
        "')\n"
        "texts = loadstring('return 1')() .. loadfile('" +
        text + "')() .. dofile('" + text + "') .. load(reader('return 2'))()"));
    // So does require.
    bwtest::WriteFile(dir.File("textmod.lua"), "return 'module'");
    std::filesystem::copy_file(compiled, dir.File("binmod.lua"));
    ASSERT_TRUE(
        main.Run("package.path = '" + dir.Path() +
                 "/?.lua'\n"
                 "m = require('textmod'); _, e5 = pcall(require, 'binmod'); _, e6 = pcall(require, 'none')"));
    EXPECT_EQ("module", Text(main, "m"));
    EXPECT_NE(std::string::npos, Text(main, "e6").find("no file '" + dir.Path() + "/none.lua'"));
    for (const char* error : {"e1", "e2", "e3", "e4", "e5"})
        EXPECT_NE(std::string::npos, Text(main, error).find("precompiled chunks are refused")) << error;
    EXPECT_EQ("1texttext2", Text(main, "texts"));
    lua_getglobal(L, "ran");
    EXPECT_FALSE(lua_toboolean(L, -1));
    lua_pop(L, 1);
}

TEST(Lua, ChangedScriptsRunAgain)
{
    bw::misc::CFileWatcher::SetWatchingDisabled(false);
    bw::misc::CFileWatcher::SetThreadPeriod(5);
    bwtest::TempDir dir;
    std::string script = dir.File("counter.lua");
    std::string later = dir.File("later.lua");
    bwtest::WriteFile(script, "runs = (runs or 0) + 1");
    CLua main("main", true);
    main.LoadScript(script.c_str());
    main.LoadScript(later.c_str()); // missing now, watched all the same
    EXPECT_EQ(1, Number(main, "runs"));
    // Save both (again and again, until the watch threads have seen it).
    bwtest::WriteFile(later, "later = (later or 0) + 1");
    auto stamp = std::filesystem::last_write_time(script);
    for (int k = 1; k <= 1000 && !(Number(main, "runs") >= 2 && Number(main, "later") >= 1); ++k)
    {
        std::filesystem::last_write_time(script, stamp + std::chrono::seconds(k));
        std::filesystem::last_write_time(later, stamp + std::chrono::seconds(k));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        main.CheckFileChanges();
    }
    EXPECT_LE(2, Number(main, "runs"));
    EXPECT_LE(1, Number(main, "later"));
    bw::misc::CFileWatcher::SetThreadPeriod(1000);
}

TEST(Lua, GarbageCollectionIsPacedByFrameTime)
{
    bw::lua::CGarbageCollectionPacer pacer;
    std::vector<int> stepped;
    for (int t : {0, 1000, 1001, 1500, 2001, 2002})
        if (pacer.Due(t))
            stepped.push_back(t);
    EXPECT_EQ((std::vector<int>{1001, 2002}), stepped);

    // The engine's pacer starts each test at frame time 0.
    CLua named("paced", false);
    CLua unnamed("", false);
    CLua twin("paced", false);
    for (int t : {0, 1000, 1001, 1500, 2001, 2002})
        CLua::StepGarbageCollection(t);
    EXPECT_EQ(2u, named.GetCollectionSteps());
    EXPECT_EQ(0u, unnamed.GetCollectionSteps());
    EXPECT_EQ(0u, twin.GetCollectionSteps());
}

TEST(Lua, ARunawayScriptHitsTheMemoryLimitAndTheStateRecovers)
{
    CMessageBoxRecorder boxes;
    CLua main("main", false);
    BindTest(main);
    EXPECT_FALSE(main.Run("local t = {} for i = 1, 1e9 do t[i] = string.rep('x', 64) .. i end"));
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ("not enough memory", boxes.Boxes()[0].text);
    // The game goes on: the state works again at once.
    EXPECT_TRUE(main.Run("ok = test.Square(4)"));
    EXPECT_EQ(16, Number(main, "ok"));
}

TEST(Lua, BindBWCallsTheRegistrationsInOrder)
{
    static std::vector<std::string>* calls;
    std::vector<std::string> order;
    calls = &order;
    CLua::ScriptApi api;
    api.core = [](CLua&) { calls->push_back("core"); };
    api.graphics = [](CLua&) { calls->push_back("graphics"); };
    api.misc = [](CLua&) { calls->push_back("misc"); };
    api.gui = [](CLua& lua)
    { calls->push_back(lua.IsLuaNameDefined("bw.lua.CLua.GetLua") ? "lua,gui" : "gui"); };
    api.sound = [](CLua&) { calls->push_back("sound"); };
    api.replay = [](CLua&) { calls->push_back("replay"); };
    api.diag = [](CLua&) { calls->push_back("diag"); };
    CLua::SetScriptApi(api);
    CLua::SetApplicationBindHook([](CLua&) { calls->push_back("application"); });
    CLua main("main", false);
    CLua::BindBW(main);
    CLua::SetScriptApi(CLua::ScriptApi());
    CLua::SetApplicationBindHook(nullptr);
    EXPECT_EQ((std::vector<std::string>{"core", "graphics", "misc", "lua,gui", "sound", "replay", "diag",
                                        "application"}),
              order);
}
