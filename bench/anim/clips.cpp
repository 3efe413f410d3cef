// Clips of a large game: 400 clips of 12 objects with 4 key points each.
//   BM_LoadClipTable: the table taken from its cache bytes (checked whole);
//     baseline: the same table compiled from its XML.
//   BM_ClipFrame: one frame of the timeline of a clip of 200 interpolating
//     objects; baseline: the least such a frame can do, reading the two key
//     points of each object from the table and blending their positions.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "anim/clip.h"
#include "anim/clipcompiler.h"
#include "anim/clipobject.h"
#include "anim/clipsloader.h"

using namespace bw::misc::anim;

namespace
{
const int kClips = 400;
const int kObjectsPerClip = 12;
const int kFrameObjects = 200;

std::string KeyPoint(int t, int x)
{
    return "<kp t=\"" + std::to_string(t) + "\" p=\"" + std::to_string(x) +
           " 10\" a=\"0.5\" c=\"-1\" "
           "py=\"-8 -8 8 -8 8 8 -8 8\" itpl=\"true\"/>";
}

std::string Object(int i)
{
    std::string xml = "<image id=\"object" + std::to_string(i) + "\" i_id=\"texture" +
                      std::to_string(i % 50) +
                      "\" vis=\"true\" at=\"1\" c=\"-1\" py=\"-8 -8 8 -8 8 8 -8 8\">";
    for (int k = 0; k < 4; ++k)
        xml += KeyPoint(k * 500, k * 10 + i);
    return xml + "<sd k=\"500\" id=\"bell\"/></image>";
}

std::string Clips()
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    for (int c = 0; c < kClips; ++c)
    {
        xml += "<Clip id=\"level" + std::to_string(c % 20) + "_clip_" + std::to_string(c) +
               "\" w=\"800\" h=\"600\">";
        for (int i = 0; i < kObjectsPerClip; ++i)
            xml += Object(i);
        xml += "</Clip>\n";
    }
    xml += "<Clip id=\"frame\" w=\"800\" h=\"600\">";
    for (int i = 0; i < kFrameObjects; ++i)
        xml += Object(i);
    return xml + "</Clip>\n";
}

const std::string& Xml()
{
    static const std::string xml = Clips();
    return xml;
}

const std::vector<uint8_t>& Table()
{
    static const std::vector<uint8_t> table = []
    {
        CClipCompiler compiler;
        compiler.Compile(Xml().data(), Xml().size(), "bench");
        return compiler.BuildTable();
    }();
    return table;
}

void BM_LoadClipTable(benchmark::State& state)
{
    const std::vector<uint8_t>& table = Table();
    CClipsLoader loader;
    for (auto _ : state)
        benchmark::DoNotOptimize(loader.LoadFromMemory(table.data(), uint32_t(table.size())));
    state.SetItemsProcessed(state.iterations() * (kClips + 1));
    state.SetBytesProcessed(state.iterations() * int64_t(table.size()));
}
BENCHMARK(BM_LoadClipTable);

void BM_LoadClipTable_baseline(benchmark::State& state)
{
    for (auto _ : state)
    {
        CClipCompiler compiler;
        compiler.Compile(Xml().data(), Xml().size(), "bench");
        benchmark::DoNotOptimize(compiler.BuildTable());
    }
    state.SetItemsProcessed(state.iterations() * (kClips + 1));
    state.SetBytesProcessed(state.iterations() * int64_t(Table().size()));
}
BENCHMARK(BM_LoadClipTable_baseline);

// Frames of 16 ms; the times stay inside the first segment of every object
// after the first frame, so that no key point (nor its sound) is passed.
void BM_ClipFrame(benchmark::State& state)
{
    CClipsLoader::GetInstance()->LoadFromMemory(Table().data(), uint32_t(Table().size()));
    CClip clip;
    clip.Load(ClipId("frame"));
    clip.SetTime(1);
    int t = 1;
    for (auto _ : state)
    {
        t = t >= 480 ? 2 : t + 16;
        clip.MoveTime(t);
    }
    state.SetItemsProcessed(state.iterations() * kFrameObjects);
}
BENCHMARK(BM_ClipFrame);

void BM_ClipFrame_baseline(benchmark::State& state)
{
    CClipsLoader* loader = CClipsLoader::GetInstance();
    loader->LoadFromMemory(Table().data(), uint32_t(Table().size()));
    const ClipBody body = loader->FindClip(ClipId("frame"));
    std::vector<ClipObjectBase> records;
    for (ClipObjectBase r = body.FirstRecord(); !r.IsNull(); r = body.NextRecord(r))
        records.push_back(r);
    int t = 1;
    for (auto _ : state)
    {
        t = t >= 480 ? 2 : t + 16;
        const float h = float(t) / 500;
        for (const ClipObjectBase& r : records)
        {
            const bw::misc::anim::KeyPoint a = r.GetKeyPoint(0), b = r.GetKeyPoint(1);
            benchmark::DoNotOptimize(a.Pos.X + (b.Pos.X - a.Pos.X) * h);
        }
    }
    state.SetItemsProcessed(state.iterations() * kFrameObjects);
}
BENCHMARK(BM_ClipFrame_baseline);
} // namespace
