// What the game reads of its command line and its settings, and the length
// of a loading clip.
#include "anim/clip.h"
#include "anim/clipcompiler.h"
#include "anim/clipsloader.h"
#include "core/datareport.h"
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

// HasOption compares each argument after index 0 with the option as a whole, case included. The
// row with "x--create-dumps.rec" would be found by a substring search over the joined command
// line, and the row with only "--create-dumps" by a loop that began at index 0.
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

// The word must stand at index 1 and the file name at index 2; further arguments are ignored. An
// option put before "record" moves the word to index 2, so the game starts in StateNormal, while
// HasOption finds an option placed after the file name.
TEST(GameCommandLine, RecordAndPlaybackFollowTheProgramNameWithAFileName)
{
    bwtest::LogCapture log;
    // Exactly as long as a file name may be: this length is taken, and the row that appends "x" is
    // one character over and refused.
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
        // A fresh string for each row, so that an empty expected name shows that the refused row
        // set none, rather than leaving over the name of the row before.
        std::string file;
        EXPECT_EQ(CApp::ReplayStateOf(row.arguments, &file), row.state) << row.arguments.back();
        EXPECT_EQ(file, row.file) << row.arguments.back();
    }
    // Only the name that is too long is checked for a report. The 87 is written out here while the
    // name's length follows CApp::MaxStateLevelLength, so a change of that constant needs a change
    // of this text.
    EXPECT_TRUE(log.HasLine("app", 3,
                            "playback: the file name is longer than 87 characters: \"" + longest +
                                "x\"; the game runs without it"));
}

// The upper bound is where the size in bytes stops fitting 32 bits: 4095 * 1048576 is 4293918720,
// while 4096 * 1048576 is 2^32. Each refused text gives 20, the same as an absent attribute, so
// only the log tells the two apart.
TEST(GameSettings, TheLuaArenaIsAWholeNumberOfMegabytesAboveZero)
{
    const char* const far = bw::diag::OutOfRange;
    const char* const nan = bw::diag::NotANumber;
    const struct
    {
        // Null and "" are different cases: null leaves the attribute out and is silent, "" writes
        // lua_memory="" and is reported as not a number.
        const char* attribute; // null: absent
        int megabytes;
        const char* problem; // null: not reported
    } rows[] = {
        {nullptr, 20, nullptr}, {"12", 12, nullptr}, {"4095", 4095, nullptr},
        {"0", 20, far},         {"", 20, nan},       {"-3", 20, far},
        {"64MB", 20, nan},      {"1.5", 20, nan},    {"4096", 20, far},
    };
    for (const auto& row : rows)
    {
        // One capture for each row: the silent rows check that "lua_memory" is nowhere in the log,
        // which a report from an earlier row would spoil.
        bwtest::LogCapture log;
        bw::core::CSettings root;
        const std::string xml = std::string("<?xml version=\"1.0\"?><settings") +
                                (row.attribute ? std::string(" lua_memory=\"") + row.attribute + "\"" : "") +
                                "/>";
        // The name given here is only a label for the text in memory; the reports begin with it.
        ASSERT_TRUE(root.MergeXml(xml.data(), xml.size(), "game.xml"));
        EXPECT_EQ(CApp::LuaMemoryMegabytes(root.GetChild(bw::Identifier("settings"))), row.megabytes)
            << (row.attribute ? row.attribute : "absent");
        if (row.problem)
        {
            // For the row "0" this makes: game.xml: settings: attribute "lua_memory" is out of
            // range: "0", 20 is used.
            const std::string line = std::string("game.xml: settings: attribute \"lua_memory\" ") +
                                     row.problem + ": \"" + row.attribute + "\", 20 is used";
            EXPECT_TRUE(log.HasLine("app", 3, line)) << line << "\n" << log.Text();
        }
        else
            EXPECT_EQ(log.Text().find("lua_memory"), std::string::npos) << log.Text();
    }
}

// A side of the design resolution: absent gives the fallback at once, a text
// that is no whole number above 0 gives it with a line, and a number beyond
// 32 bits saturates with a line.
TEST(GameSettings, AScreenSideIsAWholeNumberAboveZero)
{
    const char* const far = bw::diag::OutOfRange;
    const char* const nan = bw::diag::NotANumber;
    const struct
    {
        const char* value; // null: no such option
        int side;
        const char* problem; // null: not reported
        // Kept apart from the fallback because a number too large is not replaced by it:
        // 99999999999 ends as 2147483647, the largest 32-bit signed value, and the report must
        // name that number.
        const char* used;
    } rows[] = {
        {nullptr, 1024, nullptr, ""}, {"800", 800, nullptr, ""},
        {"0", 1024, far, "1024"},     {"-600", 1024, far, "1024"},
        {"", 1024, nan, "1024"},      {"wide", 1024, nan, "1024"},
        {"800px", 1024, nan, "1024"}, {"99999999999", 2147483647, far, "2147483647"},
    };
    for (const auto& row : rows)
    {
        bwtest::LogCapture log;
        bw::core::CSettings root;
        const std::string xml =
            std::string("<?xml version=\"1.0\"?><Constants><default_options>") +
            (row.value ? std::string("<option id=\"screen_width\" value=\"") + row.value + "\"/>" : "") +
            "</default_options></Constants>";
        ASSERT_TRUE(root.MergeXml(xml.data(), xml.size(), "properties/constants.xml"));
        // The group handed over is the parent of the option elements; ScreenSide itself picks the
        // one whose id is "screen_width".
        const bw::core::CSettingsGroup& options =
            root.GetChild(bw::Identifier("Constants")).GetChild(bw::Identifier("default_options"));
        EXPECT_EQ(CApp::ScreenSide(options, "screen_width", 1024), row.side)
            << (row.value ? row.value : "absent");
        if (row.problem)
        {
            // The report gives the path from the root element down and names the option by its id
            // in brackets, since options share one element name.
            const std::string line =
                std::string(
                    "properties/constants.xml: Constants/default_options/option[screen_width]: attribute "
                    "\"value\" ") +
                row.problem + ": \"" + row.value + "\", " + row.used + " is used";
            // Level 2 here, where the same kind of fault in lua_memory is logged at level 3.
            EXPECT_TRUE(log.HasLine("app", 2, line)) << line << "\n" << log.Text();
        }
        else
            EXPECT_EQ(log.Text().find("screen_width"), std::string::npos) << log.Text();
    }
}

// The longest period of the objects that play once; looping and ping-pong
// objects do not count, and a clip of only those has the length -1. The
// nested clips of "loading" play once without key points: a length of 0.
TEST(LoadingClips, TheLengthCountsTheObjectsThatPlayOnce)
{
    // The sample game's own clips, so an edit of their periods changes the lengths expected below.
    // The start-up tests time their frames by the same 1000 and 3000.
    const std::string xml = bwtest::ReadFile(bwtest::SourceDir() + "/sample/properties/clips.xml");
    bw::misc::anim::CClipCompiler compiler;
    ASSERT_TRUE(compiler.Compile(xml.data(), xml.size(), "sample"));
    const std::vector<uint8_t> table = compiler.BuildTable();
    // The loader is a shared instance and has to hold the table before a clip is loaded by its id
    // below.
    ASSERT_TRUE(
        bw::misc::anim::CClipsLoader::GetInstance()->LoadFromMemory(table.data(), uint32_t(table.size())));
    const struct
    {
        const char* id;
        // 0 and -1 mean different things: 0 is a clip with objects that play once but last no
        // time, -1 a clip with nothing that plays once.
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
