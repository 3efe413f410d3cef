// The game's program as a user starts it: the version answer, the two cache
// writing modes and the exit codes.
#include "tests/game/gamefolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using bwtest::GameFolder;

const char* const kVersionText = "Vantor Quillon Engine\n"
                                 "Version: Classic (Lua Scripts) 1.0.0\n"
                                 "Brimwell Framework Library 1.0.0:10000 (branches)\n"
                                 "Brimwell Framework Quest Engine 1.0.0:10001 (branches)";

// Every cache "--create-dumps" writes for the sample game.
const char* const kCaches[] = {"properties/resources.bindump",       "properties/sounds.bindump",
                               "properties/clips.bindump",           "properties/particles.bindump",
                               "properties/strings.xml.bin_utf16le", "properties/strings.xml.bin_utf32le",
                               "fonts/sans16.xml.bindump",           "properties/quest.bindump"};

// Each table of the sample: its name in the log, its cache and its XML.
struct Table
{
    const char* name;
    const char* cache;
    const char* xml;
};
const Table kTables[] = {
    {"textures", "properties/resources.bindump", "properties/resources.xml"},
    {"sounds", "properties/sounds.bindump", "properties/sounds.xml"},
    {"clips", "properties/clips.bindump", "properties/clips.xml or clips/*.xml"},
    {"particles", "properties/particles.bindump", "properties/particle.xml or properties/particles/*.xml"},
    {"font glyphs", "fonts/sans16.xml.bindump", "fonts/sans16.xml"},
    {"quest", "properties/quest.bindump", "properties/quest.xml"},
};

bool Has(const std::string& log, const std::string& line)
{
    return log.find(line) != std::string::npos;
}

size_t Count(const std::string& log, const std::string& line)
{
    size_t count = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
        ++count;
    return count;
}

// "--version" goes first, writes into the folder the program was started
// from, shows the box and starts nothing else.
TEST(GameEntryTest, VersionIsWrittenWhereTheProgramStartedAndNothingElseRuns)
{
    GameFolder folder;
    mkdir(folder.Path("elsewhere").c_str(), 0755);
    EXPECT_EQ(folder.Run({"--create-dumps", "--version"}, "elsewhere"), 0);
    EXPECT_EQ(bwtest::ReadFile(folder.Path("elsewhere/version.txt")), kVersionText);
    const std::string errors = bwtest::ReadFile(folder.Path("stderr.txt"));
    EXPECT_TRUE(Has(errors, "Version")) << errors;
    EXPECT_TRUE(Has(errors, "Brimwell Framework Quest Engine 1.0.0:10001 (branches)")) << errors;
    EXPECT_FALSE(std::filesystem::exists(folder.Path("data"))) << "no per-user folder, no log";
    EXPECT_FALSE(folder.GameFileExists("properties/resources.bindump"));
}

// "--create-dumps" writes every cache; the next run reads them instead of
// the XML, says so, and says how to rebuild them.
TEST(GameEntryTest, CreateDumpsWritesEveryCacheAndTheNextStartReadsThem)
{
    GameFolder folder;
    ASSERT_EQ(folder.Run({"--create-dumps"}), 0) << folder.Log();
    for (const char* cache : kCaches)
        EXPECT_TRUE(folder.GameFileExists(cache)) << cache;
    std::string log = folder.Log();
    for (const Table& table : kTables)
    {
        EXPECT_TRUE(Has(log, std::string("]: ") + table.name + " compiled from " + table.xml + "\n"))
            << table.name << "\n"
            << log;
        EXPECT_TRUE(Has(log, std::string("[app][1]: --create-dumps: ") + table.name + " written to " +
                                 table.cache + "\n"))
            << table.name << "\n"
            << log;
    }
    EXPECT_TRUE(Has(log, "[StringTable][1]: strings compiled from properties/strings.xml\n")) << log;
    EXPECT_TRUE(Has(log,
                    "[app][1]: --create-dumps: strings written to properties/strings.xml.bin_utf16le and "
                    ".bin_utf32le\n"))
        << log;
    EXPECT_TRUE(Has(log, "[anim][0]: Loaded clip: 'properties/clips.xml'\n")) << log;
    EXPECT_FALSE(Has(log, "[app][3]")) << log;
    // The maintenance run ends without running the game, in order.
    EXPECT_FALSE(Has(log, "[game][1]: logos over\n")) << log;
    EXPECT_LT(log.find("[app][0]: shutdown...\n"), log.find("[app][1]: app destroyed\n"));

    // Both options: every cache once, the textures too; each table is read
    // from its cache, and nothing is written from a cache.
    ASSERT_EQ(folder.Run({"--dump-textures", "--create-dumps"}), 0) << folder.Log();
    log = folder.Log();
    for (const Table& table : kTables)
    {
        EXPECT_TRUE(Has(log, std::string("]: ") + table.name + " read from " + table.cache + "\n"))
            << table.name << "\n"
            << log;
        const std::string cached =
            std::string("[app][1]: --create-dumps: ") + table.name + " read from its cache " + table.cache +
            ", so nothing was written (a cache is written only from its XML): delete the "
            "cache to rebuild it from " +
            table.xml + "\n";
        EXPECT_EQ(Count(log, cached), 1u) << cached << "\n" << log;
    }
    // The strings are written out again as they were read.
    EXPECT_TRUE(Has(log,
                    "[app][1]: --create-dumps: strings read from its cache "
                    "properties/strings.xml.bin_utf16le and written out as read to "
                    "properties/strings.xml.bin_utf16le and .bin_utf32le: delete the cache to rebuild it "
                    "from properties/strings.xml\n"))
        << log;
    EXPECT_FALSE(Has(log, "--dump-textures:")) << log;
    EXPECT_FALSE(Has(log, "Loaded clip: 'properties/clips.xml'")) << log;
}

// An edit of the XML reaches the cache once the cache is deleted.
TEST(GameEntryTest, ADeletedCacheIsRebuiltFromTheEditedXml)
{
    GameFolder folder;
    ASSERT_EQ(folder.Run({"--create-dumps"}), 0) << folder.Log();
    std::string quest = bwtest::ReadFile(folder.Game("properties/quest.xml"));
    const size_t end = quest.find("</Quest>");
    ASSERT_NE(end, std::string::npos);
    quest.insert(end, "  <level id=\"added_level\"><scene id=\"only\"/></level>\n");
    bwtest::WriteFile(folder.Game("properties/quest.xml"), quest);
    ASSERT_EQ(folder.Run({"--create-dumps"}), 0) << folder.Log();
    EXPECT_FALSE(Has(bwtest::ReadFile(folder.Game("properties/quest.bindump")), "added_level"));
    EXPECT_TRUE(Has(folder.Log(), "--create-dumps: quest read from its cache properties/quest.bindump, so "
                                  "nothing was written"));

    ASSERT_TRUE(std::filesystem::remove(folder.Game("properties/quest.bindump")));
    ASSERT_EQ(folder.Run({"--create-dumps"}), 0) << folder.Log();
    EXPECT_TRUE(Has(folder.Log(), "[app][1]: --create-dumps: quest written to properties/quest.bindump\n"));
    EXPECT_TRUE(Has(bwtest::ReadFile(folder.Game("properties/quest.bindump")), "added_level"));
}

// A damaged cache beside its XML: the run compiles the XML and writes the
// cache afresh, the same bytes as from a folder without caches.
TEST(GameEntryTest, RefusedCachesAreCompiledFromTheirXmlAndWrittenAfresh)
{
    GameFolder folder;
    ASSERT_EQ(folder.Run({"--create-dumps"}), 0) << folder.Log();
    std::vector<std::string> fresh;
    for (const char* cache : kCaches)
    {
        fresh.push_back(bwtest::ReadFile(folder.Game(cache)));
        bwtest::WriteFile(folder.Game(cache), "damaged!");
    }
    ASSERT_EQ(folder.Run({"--create-dumps"}), 0) << folder.Log();
    for (size_t i = 0; i < fresh.size(); ++i)
        EXPECT_EQ(bwtest::ReadFile(folder.Game(kCaches[i])), fresh[i]) << kCaches[i];
    const std::string log = folder.Log();
    for (const Table& table : kTables)
        EXPECT_TRUE(Has(log, std::string("[3]: ") + table.cache + " refused: " + table.name +
                                 " compiled from " + table.xml + " instead\n"))
            << table.name << "\n"
            << log;
    EXPECT_TRUE(Has(log,
                    "[StringTable][3]: properties/strings.xml.bin_utf16le refused: strings compiled from "
                    "properties/strings.xml instead\n"))
        << log;
    EXPECT_FALSE(Has(log, "[app][3]")) << log;
}

// With saving off the start reads no quest; the run reads it to write it.
TEST(GameEntryTest, TheQuestCacheIsWrittenWithSavingOff)
{
    GameFolder folder;
    bwtest::WriteFile(folder.Game("scripts/init.lua"), "function ShoudDisableSaves() return true end\n");
    ASSERT_EQ(folder.Run({"--create-dumps"}), 0) << folder.Log();
    EXPECT_TRUE(Has(folder.Log(), "[app][1]: --create-dumps: quest written to properties/quest.bindump\n"))
        << folder.Log();
    EXPECT_TRUE(folder.GameFileExists("properties/quest.bindump"));
}

// A damaged cache without its XML: nothing can be read or written.
TEST(GameEntryTest, ARefusedCacheWithoutItsXmlFailsTheRun)
{
    GameFolder folder;
    bwtest::WriteFile(folder.Game("properties/quest.bindump"), "damaged!");
    ASSERT_TRUE(std::filesystem::remove(folder.Game("properties/quest.xml")));
    EXPECT_EQ(folder.Run({"--create-dumps"}), 1);
    const std::string log = folder.Log();
    EXPECT_TRUE(Has(log, "[quest][3]: properties/quest.bindump refused and no quest could be compiled from "
                         "properties/quest.xml\n"))
        << log;
    EXPECT_TRUE(Has(log, "[app][3]: --create-dumps: quest neither read from properties/quest.bindump nor "
                         "compiled from properties/quest.xml: nothing written\n"))
        << log;
    EXPECT_TRUE(Has(log,
                    "[app][3]: --create-dumps: tables neither read from their caches nor written: 1; the "
                    "run failed\n"))
        << log;
    EXPECT_EQ(bwtest::ReadFile(folder.Game("properties/quest.bindump")), "damaged!");
}

// A quest cache cut in half, and one with every seventh byte changed: the run
// refuses it whole and writes the cache of the XML beside it.
TEST(GameEntryTest, ADamagedQuestCacheIsWrittenAfreshFromItsXml)
{
    GameFolder folder;
    ASSERT_EQ(folder.Run({"--create-dumps"}), 0) << folder.Log();
    const std::string fresh = bwtest::ReadFile(folder.Game("properties/quest.bindump"));
    std::string half = fresh.substr(0, fresh.size() / 2), changed = fresh;
    for (size_t i = 6; i < changed.size(); i += 7)
        changed[i] = static_cast<char>(changed[i] ^ 0x5A);
    for (const std::string* damaged : {&half, &changed})
    {
        bwtest::WriteFile(folder.Game("properties/quest.bindump"), *damaged);
        ASSERT_EQ(folder.Run({"--create-dumps"}), 0) << folder.Log();
        EXPECT_EQ(bwtest::ReadFile(folder.Game("properties/quest.bindump")), fresh);
        const std::string log = folder.Log();
        EXPECT_TRUE(Has(log, "[quest][3]: properties/quest.bindump refused: quest compiled from "
                             "properties/quest.xml instead\n"))
            << log;
        EXPECT_FALSE(Has(log, "quest read from properties/quest.bindump")) << log;
        EXPECT_TRUE(Has(log, "[app][1]: --create-dumps: quest written to properties/quest.bindump\n")) << log;
    }
}

// A table the game has no XML for gets no cache: an empty one would hide XML
// added later. Added, the XML is compiled and its cache written.
TEST(GameEntryTest, ATableWithoutItsXmlGetsNoCache)
{
    GameFolder folder;
    // The clips, the particles and the quest, and the one XML file each has.
    const struct
    {
        const Table& table;
        const char* file;
    } missing[] = {{kTables[2], "properties/clips.xml"},
                   {kTables[3], "properties/particle.xml"},
                   {kTables[5], "properties/quest.xml"}};
    for (const auto& m : missing)
        ASSERT_TRUE(std::filesystem::remove(folder.Game(m.file))) << m.file;
    ASSERT_EQ(folder.Run({"--create-dumps"}), 0) << folder.Log();
    std::string log = folder.Log();
    for (const auto& m : missing)
    {
        const Table& table = m.table;
        EXPECT_FALSE(folder.GameFileExists(table.cache)) << table.name;
        EXPECT_TRUE(Has(log, std::string("[app][1]: --create-dumps: ") + table.name +
                                 ": the game has neither " + table.cache + " nor " + table.xml +
                                 ": nothing to write\n"))
            << table.name << "\n"
            << log;
    }
    bwtest::WriteFile(folder.Game("properties/clips.xml"),
                      bwtest::ReadFile(bwtest::SourceDir() + "/sample/properties/clips.xml"));
    ASSERT_EQ(folder.Run({"--create-dumps"}), 0) << folder.Log();
    log = folder.Log();
    EXPECT_TRUE(Has(log, "]: clips compiled from properties/clips.xml or clips/*.xml\n")) << log;
    EXPECT_TRUE(Has(log, "[app][1]: --create-dumps: clips written to properties/clips.bindump\n")) << log;
    EXPECT_TRUE(folder.GameFileExists("properties/clips.bindump"));
}

TEST(GameEntryTest, DumpTexturesWritesOnlyTheTextureCache)
{
    GameFolder folder;
    ASSERT_EQ(folder.Run({"--dump-textures"}), 0) << folder.Log();
    EXPECT_TRUE(folder.GameFileExists("properties/resources.bindump"));
    for (const char* cache : kCaches)
    {
        if (std::string(cache) != "properties/resources.bindump")
        {
            EXPECT_FALSE(folder.GameFileExists(cache)) << cache;
        }
    }
    EXPECT_TRUE(
        Has(folder.Log(), "[app][1]: --dump-textures: textures written to properties/resources.bindump\n"));
}

// A cache that cannot be written is logged, the others are still written,
// and the run ends with 1.
TEST(GameEntryTest, ACacheThatCannotBeWrittenFailsTheRun)
{
    GameFolder folder;
    ASSERT_TRUE(std::filesystem::create_directory(folder.Game("properties/sounds.bindump")));
    EXPECT_EQ(folder.Run({"--create-dumps"}), 1);
    const std::string log = folder.Log();
    EXPECT_TRUE(
        Has(log, "[app][3]: --create-dumps: sounds could not be written to properties/sounds.bindump\n"))
        << log;
    EXPECT_TRUE(Has(log,
                    "[app][3]: --create-dumps: tables neither read from their caches nor written: 1; the "
                    "run failed\n"))
        << log;
    EXPECT_TRUE(folder.GameFileExists("properties/clips.bindump"));
    EXPECT_TRUE(folder.GameFileExists("fonts/sans16.xml.bindump"));
}

// Options are whole arguments: a replay file whose name holds one is no
// option, so the game runs and writes no cache.
TEST(GameEntryTest, AnOptionInsideALongerArgumentIsNoOption)
{
    GameFolder folder;
    pid_t game = folder.Start({"x--create-dumps.rec", "--versions"});
    ASSERT_GT(game, 0);
    ASSERT_TRUE(folder.WaitUntilListening());
    ASSERT_EQ(kill(game, SIGTERM), 0);
    EXPECT_EQ(GameFolder::ExitCode(game), 0);
    EXPECT_FALSE(folder.GameFileExists("properties/resources.bindump"));
    EXPECT_FALSE(std::filesystem::exists(folder.Game("version.txt")));
    EXPECT_TRUE(Has(folder.Log(), "[app][1]: app destroyed\n"));
}

// Without a "game.xml" nothing starts: a box says where it was looked for,
// no folder is made, and the run ends with 1, a maintenance run too.
TEST(GameEntryTest, WithoutGameXmlABoxSaysWhereItWasLookedForAndTheRunFails)
{
    GameFolder folder(GameFolder::Empty);
    const std::string program = std::filesystem::path(BW_GAME_BINARY).parent_path().string();
    const std::string box = "caption: Error\nmessage: No \"game.xml\" was found beside the program (in \"" +
                            program + "\") nor in the current folder \"" + folder.Path("game") +
                            "\", as a file or in its \"game.pack\". The game cannot start without it.\n";
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"--create-dumps"}, {"--dump-textures"}})
    {
        SCOPED_TRACE(arguments.empty() ? "the game" : arguments[0]);
        EXPECT_EQ(folder.Run(arguments), 1);
        const std::string errors = bwtest::ReadFile(folder.Path("stderr.txt"));
        EXPECT_TRUE(Has(errors, box)) << errors;
        EXPECT_FALSE(std::filesystem::exists(folder.Path("data"))) << "no per-user folder, no log";
        EXPECT_FALSE(folder.GameFileExists("properties/resources.bindump"));
    }
    // With one, it starts.
    bwtest::WriteFile(folder.Game("game.xml"),
                      "<?xml version=\"1.0\"?>\n<settings company=\"Co\" product=\"P\"/>\n");
    EXPECT_EQ(folder.Run({"--dump-textures"}), 0);
    EXPECT_TRUE(Has(bwtest::ReadFile(folder.Path("data/Co/P/log.bwlog")), "[app][1]: app destroyed\n"));
}

// A start that fails (here the window system cannot be had) ends with 1;
// a start that gives way to a running copy ends with 0 (GameProgramTest).
TEST(GameEntryTest, AFailedStartEndsWithOne)
{
    GameFolder folder;
    bwtest::ScopedEnv driver("SDL_VIDEODRIVER", "no_such_driver");
    EXPECT_EQ(folder.Run({}), 1);
    const std::string log = folder.Log();
    EXPECT_TRUE(Has(log, "[app][3]: error in m_SystemIntegration->Init\n")) << log;
    EXPECT_TRUE(Has(log, "[app][1]: app destroyed\n")) << log;
}

// A product too long for a folder name gives way to "Unnamed game": the game
// has its log, its saves and its single-instance lock under that name.
TEST(GameEntryTest, AProductThatCanNameNoFolderStillGivesALogSavesAndTheLock)
{
    GameFolder folder;
    const std::string product(300, 'p');
    bwtest::WriteFile(folder.Game("game.xml"),
                      "<?xml version=\"1.0\"?>\n<settings company=\"BWEngine\" product=\"" + product +
                          "\" version=\"100\"/>\n");
    // No logos: the loading window hands over (and the first player is
    // saved) at once.
    std::filesystem::remove_all(folder.Game("branch"));
    const pid_t game = folder.Start({});
    ASSERT_GT(game, 0);
    ASSERT_TRUE(folder.WaitUntilListening("Unnamed game"));
    // The lock holds: a second start gives way.
    EXPECT_EQ(folder.Run({}), 0);
    const std::string saves = folder.Path("data/BWEngine/Unnamed game/saves/saves.xml");
    for (int i = 0; i < 600 && !std::filesystem::exists(saves); ++i)
        usleep(100000);
    ASSERT_EQ(kill(game, SIGTERM), 0);
    EXPECT_EQ(GameFolder::ExitCode(game), 0);
    EXPECT_TRUE(std::filesystem::exists(saves)) << "the sample saves its first player";
    EXPECT_TRUE(std::filesystem::exists(folder.Path("run/Unnamed gameMutexBW")));
    const std::string log = bwtest::ReadFile(folder.Path("data/BWEngine/Unnamed game/log.bwlog"));
    EXPECT_TRUE(
        Has(log, "[app][2]: game.xml: settings: attribute \"product\" is too long for a folder name: \"" +
                     product + "\", \"Unnamed game\" is used\n"))
        << log;
    EXPECT_TRUE(Has(log, "[app][1]: another start of the game: the window comes to the front\n")) << log;
    EXPECT_TRUE(Has(log, "[app][1]: app destroyed\n")) << log;
}

// A program installed beside its data finds it from any current folder.
TEST(GameEntryTest, TheProgramsFolderWithTheGameBecomesTheCurrentFolder)
{
    GameFolder folder;
    mkdir(folder.Path("elsewhere").c_str(), 0755);
    std::filesystem::copy_file(BW_GAME_BINARY, folder.Game("bwgame"));
    EXPECT_EQ(folder.Run({"--dump-textures"}, "elsewhere", folder.Game("bwgame")), 0) << folder.Log();
    EXPECT_TRUE(folder.GameFileExists("properties/resources.bindump"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("elsewhere/properties")));
}
// A program path longer than 2047 characters is not followed: the current
// folder stays as it was.
TEST(GameEntryTest, AProgramPathTooLongForItsBufferLeavesTheCurrentFolder)
{
    GameFolder folder;
    mkdir(folder.Path("elsewhere").c_str(), 0755);
    std::string deep = folder.Path("deep");
    while (deep.size() < 2100)
        deep += "/" + std::string(200, 'd');
    std::filesystem::create_directories(deep);
    std::filesystem::copy(folder.Game(""), deep, std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(BW_GAME_BINARY, deep + "/bwgame");
    bwtest::WriteFile(folder.Path("elsewhere/game.xml"),
                      "<?xml version=\"1.0\"?>\n<settings company=\"BWEngine\" product=\"Elsewhere\"/>\n");
    EXPECT_EQ(folder.Run({"--dump-textures"}, "elsewhere", deep + "/bwgame"), 0);
    EXPECT_FALSE(std::filesystem::exists(deep + "/properties/resources.bindump"));
    // The run read the settings of the folder it was started in, whose game
    // has no textures.
    const std::string log = bwtest::ReadFile(folder.Path("data/BWEngine/Elsewhere/log.bwlog"));
    EXPECT_NE(
        log.find("[app][1]: --dump-textures: textures: the game has neither properties/resources.bindump "
                 "nor properties/resources.xml: nothing to write\n"),
        std::string::npos)
        << log;
}
} // namespace
