// The example game of docs/making-a-game.md, built from the guide's own code
// blocks into an empty game folder and played by clicks: its first level,
// then the level the guide adds step by step, with the caches rebuilt as
// the guide says; and the same game started over a damaged quest cache.
#include "core/messagebox.h"
#include "tests/game/gameinprocess.h"
#include "tools/samplepictures/picturefile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using bwtest::Spot;

// A fenced code block whose first line names a file: "file=PATH" is the
// whole file, "into=PATH" an addition to it.
struct Snippet
{
    bool whole;
    std::string path;
    std::string text;
};

std::vector<Snippet> GuideSnippets()
{
    std::istringstream guide(bwtest::ReadFile(bwtest::SourceDir() + "/docs/making-a-game.md"));
    std::vector<Snippet> snippets;
    const std::regex opening("```[a-z]+ (file|into)=(\\S+)");
    std::string line;
    Snippet* open = nullptr;
    while (std::getline(guide, line))
    {
        std::smatch match;
        if (open && line == "```")
            open = nullptr;
        else if (open)
            open->text += line + "\n";
        else if (std::regex_match(line, match, opening))
        {
            snippets.push_back(Snippet{match[1] == "file", match[2], std::string()});
            open = &snippets.back();
        }
    }
    return snippets;
}

// A picture of one colour for every surface resources.xml declares: green,
// gold, blue and red in the order of the declarations.
void DrawSurfaces(const bwtest::GameFolder& folder)
{
    const bw::tools::Rgba colours[] = {
        {60, 160, 60, 255}, {230, 190, 40, 255}, {40, 60, 160, 255}, {200, 40, 40, 255}};
    const std::string resources = bwtest::ReadFile(folder.Game("properties/resources.xml"));
    const std::regex surface("<surface path=\"([^\"]+)\" width=\"([0-9]+)\" height=\"([0-9]+)\"");
    size_t index = 0;
    for (std::sregex_iterator it(resources.begin(), resources.end(), surface), end; it != end; ++it, ++index)
    {
        const std::string path = folder.Game((*it)[1]);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        const bw::tools::Canvas canvas(std::stoi((*it)[2]), std::stoi((*it)[3]),
                                       colours[index % (sizeof colours / sizeof colours[0])]);
        ASSERT_TRUE(bw::tools::WritePng(path, canvas)) << path;
    }
    ASSERT_GE(index, 4u);
}

// Writes the guide's snippets of one kind into the game's folder: whole
// files, or additions (inside the root element of an XML file, at the end
// of any other).
void WriteSnippets(const bwtest::GameFolder& folder, bool whole)
{
    for (const Snippet& snippet : GuideSnippets())
    {
        if (snippet.whole != whole)
            continue;
        const std::string path = folder.Game(snippet.path);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::string text = whole ? std::string() : bwtest::ReadFile(path);
        const size_t root = text.rfind("</");
        if (!whole && snippet.path.size() > 4 && snippet.path.substr(snippet.path.size() - 4) == ".xml")
        {
            ASSERT_NE(root, std::string::npos) << snippet.path;
            text.insert(root, snippet.text);
        }
        else
            text += snippet.text;
        bwtest::WriteFile(path, text);
    }
}

// The game of the guide's first part: every whole file and its pictures.
void BuildGame(const bwtest::GameFolder& folder)
{
    WriteSnippets(folder, true);
    ASSERT_NO_FATAL_FAILURE(DrawSurfaces(folder));
}

// The centre the guide's quest.xml gives an object (a group: its first state).
Spot Where(const bwtest::GameFolder& folder, const std::string& id)
{
    const std::string quest = bwtest::ReadFile(folder.Game("properties/quest.xml"));
    const std::regex offset("\\sid=\"" + id + "\"[\\s\\S]*?offset=\"([0-9]+) ([0-9]+)\"");
    std::smatch match;
    EXPECT_TRUE(std::regex_search(quest, match, offset)) << id;
    return match.empty() ? Spot{0, 0} : Spot{std::stoi(match[1]), std::stoi(match[2])};
}

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The grass, where no coin lies; the button of the "level_done" panel
// (256 x 128, centred) at (96, 32), 64 x 64.
const Spot kGrass{600, 100}, kNext{512, 384};
const bwtest::Rgb kGreen{60, 160, 60}, kGold{230, 190, 40}, kRed{200, 40, 40};

class GuideGameTest : public bwtest::GameInProcessTest
{
protected:
    GuideGameTest() : GameInProcessTest(bwtest::GameFolder::Empty) {}

    // The game from its loading window to the first frame of the first
    // level.
    void StartGame()
    {
        ASSERT_TRUE(m_Play.Start());
        for (int frame = 0; frame < 50 && !Has(Log(), "[game][1]: the game starts\n"); ++frame)
            NextFrame();
        ASSERT_TRUE(Holds("main", "desktop ~= nil"));
        NextFrame();
        // The test hears the game end.
        ASSERT_TRUE(
            Holds("main", "(function() quest.OnClose = function() closed = true end return true end)()"));
    }
    void NextFrame() { m_Play.FrameAt(m_Play.time + 16); }
    void Click(const Spot& spot)
    {
        m_Play.Click(spot);
        NextFrame();
    }
    bool IsColour(const Spot& spot, const bwtest::Rgb& colour) const
    {
        const bwtest::Rgb p = m_Play.Colour(spot.x, spot.y);
        return std::abs(p.r - colour.r) < 8 && std::abs(p.g - colour.g) < 8 && std::abs(p.b - colour.b) < 8;
    }
    static bool Holds(const char* state, const std::string& condition)
    {
        return bwtest::SamplePlay::Holds(state, condition);
    }

    // The meadow: three coins drawn on the grass, each leaving it when
    // clicked, a click on the grass a miss; the third ends the level, and
    // "level_done" shows its button.
    void PlayMeadow()
    {
        ASSERT_TRUE(Holds("qe_level", "quest.to_find == 3 and quest.found == 0"));
        for (const char* coin : {"coin1", "coin2", "coin3"})
            EXPECT_TRUE(IsColour(Where(m_Folder, coin), kGold)) << coin;
        EXPECT_TRUE(IsColour(kGrass, kGreen));
        Click(kGrass);
        EXPECT_TRUE(Holds("qe_level", "quest.misses == 1"));
        for (const char* coin : {"coin1", "coin2"})
        {
            Click(Where(m_Folder, coin));
            EXPECT_TRUE(IsColour(Where(m_Folder, coin), kGreen)) << coin;
        }
        EXPECT_TRUE(Holds("main", "#results == " + std::to_string(m_Results)));
        // The last coin ends the level: the scene goes, the panel opens.
        Click(Where(m_Folder, "coin3"));
        EXPECT_FALSE(IsColour(Where(m_Folder, "coin3"), kGold));
        EXPECT_FALSE(IsColour(kGrass, kGreen));
        ExpectLevelEnded("meadow", 3, 1);
        EXPECT_TRUE(IsColour(kNext, kRed));
    }

    // The cellar: the chest opens at the first click and is taken at the
    // second; the coin ends the level.
    void PlayCellar()
    {
        ASSERT_TRUE(Holds("qe_level", "quest.to_find == 2 and quest.found == 0"));
        const Spot chest = Where(m_Folder, "chest"), coin = Where(m_Folder, "coin");
        Click(chest);
        EXPECT_TRUE(Holds("qe_level",
                          "quest.found == 0 and __cast(quest.level.GetSceneById('vault')"
                          ".FindObjectById('chest', false, false), 'qe.CSceneGroup').IsCurrent('open')"));
        Click(chest);
        EXPECT_TRUE(Holds("qe_level", "quest.found == 1"));
        EXPECT_TRUE(IsColour(coin, kGold));
        Click(coin);
        ExpectLevelEnded("cellar", 2, 0);
    }

    // "main" heard of one more level's end.
    void ExpectLevelEnded(const std::string& level, int found, int misses)
    {
        ++m_Results;
        const std::string result = "results[" + std::to_string(m_Results) + "]";
        EXPECT_TRUE(Holds("main", "#results == " + std::to_string(m_Results) + " and " + result +
                                      ".level == '" + level + "' and " + result +
                                      ".found == " + std::to_string(found) + " and " + result +
                                      ".misses == " + std::to_string(misses)))
            << level;
        NextFrame();
    }

    // The button of "level_done".
    void Next()
    {
        Click(kNext);
        NextFrame();
    }

    int RunProgram(const std::vector<std::string>& arguments)
    {
        m_Play.Finish(false);
        return m_Folder.Run(arguments);
    }

    bw::diag::message::CMessageBoxRecorder m_Boxes;
    int m_Results = 0;
};
} // namespace

// The guide's game of one level, played from its XML; its caches written;
// the level the guide adds, rebuilt into the quest cache as the guide says;
// both levels played from the caches, and the game ends after the last.
TEST_F(GuideGameTest, TheGuidesGameIsPlayedAndItsAddedLevelToo)
{
    ASSERT_NO_FATAL_FAILURE(BuildGame(m_Folder));
    ASSERT_NO_FATAL_FAILURE(StartGame());
    ASSERT_NO_FATAL_FAILURE(PlayMeadow());
    Next();
    EXPECT_TRUE(Holds("main", "closed"));
    std::string log = Log();
    EXPECT_TRUE(Has(log, "[texman][1]: textures compiled from properties/resources.xml\n")) << log;
    EXPECT_TRUE(Has(log, "[quest][1]: quest compiled from properties/quest.xml\n")) << log;
    for (const auto& box : m_Boxes.Boxes())
        ADD_FAILURE() << box.caption << ": " << box.text;
    // The game leaves optional files out: each error line that gives is one
    // the guide tells harmless, word for word.
    const std::string guide = bwtest::ReadFile(bwtest::SourceDir() + "/docs/making-a-game.md");
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
    {
        const size_t error = line.find("][3]: ");
        EXPECT_TRUE(error == std::string::npos || Has(guide, line.substr(line.rfind('[', error)) + "\n"))
            << line;
    }

    ASSERT_EQ(RunProgram({"--create-dumps"}), 0) << m_Folder.Log();
    EXPECT_TRUE(m_Folder.GameFileExists("properties/quest.bindump"));
    EXPECT_TRUE(m_Folder.GameFileExists("properties/resources.bindump"));

    // Adding the level: until its cache is deleted, the quest comes from it.
    ASSERT_NO_FATAL_FAILURE(WriteSnippets(m_Folder, false));
    ASSERT_EQ(RunProgram({"--create-dumps"}), 0) << m_Folder.Log();
    EXPECT_TRUE(Has(m_Folder.Log(),
                    "[app][1]: --create-dumps: quest read from its cache properties/quest.bindump, "
                    "so nothing was written (a cache is written only from its XML): delete the "
                    "cache to rebuild it from properties/quest.xml\n"));
    EXPECT_FALSE(Has(bwtest::ReadFile(m_Folder.Game("properties/quest.bindump")), "cellar"));
    ASSERT_TRUE(std::filesystem::remove(m_Folder.Game("properties/quest.bindump")));
    ASSERT_EQ(RunProgram({"--create-dumps"}), 0) << m_Folder.Log();
    EXPECT_TRUE(Has(m_Folder.Log(), "[app][1]: --create-dumps: quest written to properties/quest.bindump\n"));
    EXPECT_TRUE(Has(bwtest::ReadFile(m_Folder.Game("properties/quest.bindump")), "cellar"));

    m_Results = 0;
    ASSERT_NO_FATAL_FAILURE(StartGame());
    ASSERT_NO_FATAL_FAILURE(PlayMeadow());
    Next();
    EXPECT_TRUE(Holds("main", "not closed"));
    ASSERT_NO_FATAL_FAILURE(PlayCellar());
    Next();
    EXPECT_TRUE(Holds("main", "closed"));
    log = Log();
    EXPECT_TRUE(Has(log, "[quest][1]: quest read from properties/quest.bindump\n")) << log;
    EXPECT_TRUE(Has(log, "[texman][1]: textures read from properties/resources.bindump\n")) << log;
    for (const auto& box : m_Boxes.Boxes())
        ADD_FAILURE() << box.caption << ": " << box.text;
}

// A damaged quest cache beside its XML: the game starts and plays every
// level from the XML, and "--create-dumps" writes the cache afresh.
TEST_F(GuideGameTest, ADamagedQuestCacheGivesWayToItsXml)
{
    ASSERT_NO_FATAL_FAILURE(BuildGame(m_Folder));
    ASSERT_NO_FATAL_FAILURE(WriteSnippets(m_Folder, false));
    ASSERT_EQ(RunProgram({"--create-dumps"}), 0) << m_Folder.Log();
    const std::string fresh = bwtest::ReadFile(m_Folder.Game("properties/quest.bindump"));
    bwtest::WriteFile(m_Folder.Game("properties/quest.bindump"), "\x02\xA6\xBC\xE9 damaged");

    ASSERT_NO_FATAL_FAILURE(StartGame());
    ASSERT_NO_FATAL_FAILURE(PlayMeadow());
    Next();
    ASSERT_NO_FATAL_FAILURE(PlayCellar());
    Next();
    EXPECT_TRUE(Holds("main", "closed"));
    const std::string log = Log();
    EXPECT_TRUE(Has(log,
                    "[quest][3]: properties/quest.bindump refused: quest compiled from properties/quest.xml "
                    "instead\n"))
        << log;
    ASSERT_EQ(m_Boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_Boxes.Boxes()[0].text, "quest.bindump has incompatible version.");

    ASSERT_EQ(RunProgram({"--create-dumps"}), 0) << m_Folder.Log();
    EXPECT_TRUE(Has(m_Folder.Log(), "[app][1]: --create-dumps: quest written to properties/quest.bindump\n"));
    EXPECT_EQ(bwtest::ReadFile(m_Folder.Game("properties/quest.bindump")), fresh);
}
