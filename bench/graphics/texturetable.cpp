// Loading the image table of 5,000 images: from its cache (BM_LoadImageTable)
// against building it from "properties/resources.xml" (the baseline, a peer:
// the same table by the other road). The declarations are those of a large
// game: 50 atlas pages whose images are cut out as parts, and 10 pages shown
// whole (measured from their pictures).
#include "bench/benchpairs.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "graphics/texturedecl.h"
#include "tools/samplepictures/picturefile.h"

using namespace bw::graphics;

namespace
{
BW_BENCH_PAIR(BM_LoadImageTable, Peer, bwbench::CpuTime, bwbench::NoTarget);

// Declarations() emits one image element per count, and Load() fails the run unless the table
// reports exactly this many.
const int kImages = 5000;
const int kAtlases = 50;
const int kWholePages = 10;

std::string Declarations()
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n<surfaces>\n";
    for (int i = 0; i < kAtlases; ++i)
        xml += "  <surface path=\"textures/atlas" + std::to_string(i) +
               ".png\" width=\"1024\" height=\"1024\"/>\n";
    // The 64 by 64 declared here matches the canvas TableFolder writes for these pages, so change
    // both together.
    for (int i = 0; i < kWholePages; ++i)
        xml +=
            "  <surface path=\"textures/page" + std::to_string(i) + ".png\" width=\"64\" height=\"64\"/>\n";
    xml += "</surfaces>\n<group id=\"levels\" flags=\"load_on_demand\">\n";
    for (int i = 0; i < kImages; ++i)
    {
        // The running number at the end keeps ids unique, while the prefix repeats every 37
        // images: image 4999 becomes "level4_object_4999".
        const std::string id = "level" + std::to_string(i % 37) + "_object_" + std::to_string(i);
        // Every fiftieth image shows a whole page, 100 of the 5,000: image 550 takes page 11 % 10
        // = 1. The others cut a 64-pixel cell from a 16 by 16 grid, so the largest offset, 960,
        // still ends at the 1024 edge. Image 4999 lands on atlas 49 at x 448, y 512.
        if (i % 50 == 0)
            xml += "  <image id=\"" + id + "\" path=\"textures/page" + std::to_string(i / 50 % kWholePages) +
                   ".png\" cols=\"1\" rows=\"1\"/>\n";
        else
            xml += "  <image id=\"" + id + "\" path=\"textures/atlas" + std::to_string(i % kAtlases) +
                   ".png\"><part rect_x=\"" + std::to_string(i % 16 * 64) + "\" rect_y=\"" +
                   std::to_string(i / 16 % 16 * 64) + "\" rect_w=\"64\" rect_h=\"64\"/></image>\n";
    }
    xml += "</group>\n</resources>\n";
    return xml;
}

void WriteText(const std::string& path, const std::string& text)
{
    // The temporary stream closes at the end of this statement, so the text is flushed before a
    // reader opens the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// One folder holding the declarations, the pictures and, for the cache run,
// the cache written from them.
class TableFolder
{
public:
    explicit TableFolder(bool withCache)
    {
        // mkdtemp overwrites the six X characters in place, so it needs a writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "bwbench-XXXXXX").string();
        if (mkdtemp(&pattern[0]))
            m_Dir = pattern;
        std::filesystem::create_directories(m_Dir + "/properties");
        std::filesystem::create_directories(m_Dir + "/textures");
        WriteText(m_Dir + "/properties/resources.xml", Declarations());
        // Only the whole pages get picture files; the atlases exist as declarations alone, their
        // parts carrying explicit rectangles.
        for (int i = 0; i < kWholePages; ++i)
            bw::tools::WritePng(m_Dir + ("/textures/page" + std::to_string(i) + ".png"),
                                bw::tools::Canvas(64, 64, {200, 100, 50, 255}));
        if (withCache)
        {
            // Load() and Save() are given no path, so the folder must be the working directory
            // first.
            Enter();
            CTexturesBindump table;
            if (table.Load())
                table.Save();
        }
    }
    ~TableFolder()
    {
        // The process steps out of the folder before deleting it, and stays in the temporary
        // directory afterwards. The error_code overloads report failures without throwing from the
        // destructor.
        std::error_code error;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), error);
        std::filesystem::remove_all(m_Dir, error);
    }
    void Enter() const { std::filesystem::current_path(m_Dir); }

private:
    std::string m_Dir;
};

void Load(benchmark::State& state, bool withCache)
{
    // Declared before the table, so the folder is removed only after the table is destroyed. Its
    // setup stays outside the timed loop.
    const TableFolder folder(withCache);
    // Needed for the baseline, whose constructor call never enters the folder.
    folder.Enter();
    CTexturesBindump table;
    for (auto _ : state)
    {
        // Ownership tells the two roads apart: the cached run must leave the table not owned, the
        // XML run owned. A run that took the other road fails here instead of being timed under
        // the wrong name.
        if (!table.Load() || table.GetImageCount() != kImages || table.IsOwned() == withCache)
        {
            bwbench::Fail(state, "the table did not load as expected");
            break;
        }
        benchmark::DoNotOptimize(table.GetTable());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kImages);
}

void BM_LoadImageTable(benchmark::State& state)
{
    Load(state, true);
}

void BM_LoadImageTable_baseline(benchmark::State& state)
{
    Load(state, false);
}
} // namespace

BENCHMARK(BM_LoadImageTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadImageTable_baseline)->Unit(benchmark::kMicrosecond);
