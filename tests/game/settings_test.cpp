// What the game reads of its command line and its settings, and the length
// of a loading clip.
#include "anim/clip.h"
#include "anim/clipcompiler.h"
#include "anim/clipsloader.h"
#include "core/settings.h"
#include "game/app.h"
#include "game/entry.h"
#include "game/loadwindow.h"
#include "tests/core/logcapture.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using game::CApp;

TEST(GameCommandLine, OptionsAreWholeArgumentsAfterTheProgramName)
{
    const struct
    {
        std::vector<std::string> arguments;
        bool found;
    } rows[] = {
        {{"bwgame", "--create-dumps"}, true},
        {{"bwgame", "playback", "x--create-dumps.rec"}, false},
        {{"bwgame", "--create-dumps=1"}, false},
        {{"bwgame", "--Create-Dumps"}, false},
        {{"--create-dumps"}, false}, // the program's own name
        {{"bwgame", "record", "a.rec", "--create-dumps"}, true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(game::HasOption(row.arguments, "--create-dumps"), row.found) << row.arguments.back();
}

TEST(GameCommandLine, RecordAndPlaybackFollowTheProgramNameWithAFileName)
{
    bwtest::LogCapture log;
    const std::string longest(CApp::MaxStateLevelLength, 'r');
    const struct
    {
        std::vector<std::string> arguments;
        int state;
        std::string file;
    } rows[] = {
        {{"bwgame", "record", "start.rec"}, CApp::StateRecord, "start.rec"},
        {{"bwgame", "playback", "start.rec", "more"}, CApp::StatePlayback, "start.rec"},
        {{"bwgame", "record"}, CApp::StateNormal, ""},
        {{"bwgame", "Record", "start.rec"}, CApp::StateNormal, ""},
        {{"bwgame", "--create-dumps", "record", "start.rec"}, CApp::StateNormal, ""},
        {{"bwgame", "record", longest}, CApp::StateRecord, longest},
        {{"bwgame", "playback", longest + "x"}, CApp::StateNormal, ""},
    };
    for (const auto& row : rows)
    {
        std::string file;
        EXPECT_EQ(CApp::ReplayStateOf(row.arguments, &file), row.state) << row.arguments.back();
        EXPECT_EQ(file, row.file) << row.arguments.back();
    }
    EXPECT_TRUE(log.HasLine("app", 3,
                            "playback: the file name is longer than 87 characters: \"" + longest +
                                "x\"; the game runs without it"));
}

TEST(GameSettings, TheLuaArenaIsAWholeNumberOfMegabytesAboveZero)
{
    const struct
    {
        const char* attribute; // null: absent
        int megabytes;
        bool reported;
    } rows[] = {
        {nullptr, 20, false}, {"12", 12, false},  {"4095", 4095, false}, {"0", 20, true},    {"", 20, true},
        {"-3", 20, true},     {"64MB", 20, true}, {"1.5", 20, true},     {"4096", 20, true},
    };
    for (const auto& row : rows)
    {
        bwtest::LogCapture log;
        bw::core::CSettingsGroup settings;
        if (row.attribute)
            settings.AddValue("lua_memory", row.attribute);
        EXPECT_EQ(CApp::LuaMemoryMegabytes(settings), row.megabytes)
            << (row.attribute ? row.attribute : "absent");
        const std::string line =
            std::string("game.xml: \"lua_memory\" is not a whole number of megabytes from 1 to "
                        "4095: \"") +
            (row.attribute ? row.attribute : "") + "\"; 20 is used";
        EXPECT_EQ(log.HasLine("app", 3, line), row.reported) << line;
    }
}

// The longest period of the objects that play once; looping and ping-pong
// objects do not count, and a clip of only those has the length -1. The
// nested clips of "loading" play once without key points: a length of 0.
TEST(LoadingClips, TheLengthCountsTheObjectsThatPlayOnce)
{
    const std::string xml = bwtest::ReadFile(bwtest::SourceDir() + "/sample/properties/clips.xml");
    bw::misc::anim::CClipCompiler compiler;
    ASSERT_TRUE(compiler.Compile(xml.data(), xml.size(), "sample"));
    const std::vector<uint8_t> table = compiler.BuildTable();
    ASSERT_TRUE(
        bw::misc::anim::CClipsLoader::GetInstance()->LoadFromMemory(table.data(), uint32_t(table.size())));
    const struct
    {
        const char* id;
        float length;
    } rows[] = {{"progress", 1000}, {"story", 3000}, {"loading", 0}, {"gem_spin", -1}, {"nothing", -1}};
    for (const auto& row : rows)
    {
        bw::misc::anim::CClip clip;
        clip.Load(bw::misc::anim::ClipId(row.id));
        EXPECT_EQ(game::CLoadWindow::ClipLength(clip), row.length) << row.id;
    }
}
} // namespace
