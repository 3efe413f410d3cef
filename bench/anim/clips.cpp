// Clips of a large game: 400 clips of 12 objects with 4 key points each.
//   BM_LoadClipTable: the table taken from its cache bytes (checked whole);
//     baseline, a peer: the same table compiled from its XML.
//   BM_ClipFrame: one frame of the timeline of a clip of 200 interpolating
//     objects. Baseline, a lower bound: the two key points of each object
//     read from the table and every property the clip interpolates blended
//     (position, angle, the four colour channels, the four corners, the
//     flags) at the fraction of the time between them; it knows the
//     segment beforehand, so it walks no timeline, looks for no sound and
//     stores nothing through the objects. Its states are checked once
//     against the clip's own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "anim/clip.h"
#include "anim/clipcompiler.h"
#include "anim/clipobject.h"
#include "anim/clipsloader.h"
#include "bench/benchpairs.h"

using namespace bw::misc::anim;

namespace
{
BW_BENCH_PAIR(BM_LoadClipTable, Peer, bwbench::CpuTime, bwbench::NoTarget);
BW_BENCH_PAIR(BM_ClipFrame, LowerBound, bwbench::CpuTime, 1.25);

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

// A key point's state, apart from the XML helper named KeyPoint above.
using State = bw::misc::anim::KeyPoint;

float Lerp(float a, float b, float h)
{
    return a + (b - a) * h;
}

int16_t LerpChannel(int16_t a, int16_t b, float h)
{
    const float v = Lerp(a, b, h);
    return static_cast<int16_t>(std::max(-32768.0f, std::min(32767.0f, v)));
}

// The state between key points a and b at fraction h, as a clip shows it.
void Blend(const State& a, const State& b, float h, State& s)
{
    s.Pos = bw::misc::Vector<float>(Lerp(a.Pos.X, b.Pos.X, h), Lerp(a.Pos.Y, b.Pos.Y, h));
    s.Angle = Lerp(a.Angle, b.Angle, h);
    s.FlipFlags = h > 0.999f ? b.FlipFlags : a.FlipFlags;
    s.CustomFlags = h > 0.999f ? b.CustomFlags : h < 0.001f ? a.CustomFlags : 0;
    s.Color.Red = LerpChannel(a.Color.Red, b.Color.Red, h);
    s.Color.Green = LerpChannel(a.Color.Green, b.Color.Green, h);
    s.Color.Blue = LerpChannel(a.Color.Blue, b.Color.Blue, h);
    s.Color.Alpha = LerpChannel(a.Color.Alpha, b.Color.Alpha, h);
    for (int i = 0; i < 4; ++i)
        s.Poly.Points[i] = bw::misc::Vector<float>(Lerp(a.Poly.Points[i].X, b.Poly.Points[i].X, h),
                                                   Lerp(a.Poly.Points[i].Y, b.Poly.Points[i].Y, h));
}

// The blended states against the objects of a clip moved to time t.
bool SameStates(const std::vector<ClipObjectBase>& records, const std::vector<State>& states, int t)
{
    CClip clip;
    clip.Load(ClipId("frame"));
    clip.SetTime(1);
    clip.MoveTime(t);
    if (clip.GetObjects().size() != records.size())
        return false;
    for (size_t i = 0; i < records.size(); ++i)
    {
        const CClipObject& o = *clip.GetObjects()[i];
        const State& s = states[i];
        bool same = o.GetPos() == s.Pos && o.GetAngle() == s.Angle && o.GetColor() == s.Color &&
                    o.GetFlipFlags() == s.FlipFlags;
        for (int k = 0; k < 4; ++k)
            same = same && o.GetPoly().Points[k] == s.Poly.Points[k];
        if (!same)
            return false;
    }
    return true;
}

void BM_ClipFrame_baseline(benchmark::State& state)
{
    CClipsLoader* loader = CClipsLoader::GetInstance();
    loader->LoadFromMemory(Table().data(), uint32_t(Table().size()));
    const ClipBody body = loader->FindClip(ClipId("frame"));
    std::vector<ClipObjectBase> records;
    for (ClipObjectBase r = body.FirstRecord(); !r.IsNull(); r = body.NextRecord(r))
        records.push_back(r);
    std::vector<State> states(records.size());
    auto frame = [&](int t)
    {
        for (size_t i = 0; i < records.size(); ++i)
        {
            const State a = records[i].GetKeyPoint(0), b = records[i].GetKeyPoint(1);
            Blend(a, b, float(t - a.Time) / float(b.Time - a.Time), states[i]);
        }
    };
    frame(130);
    if (!SameStates(records, states, 130))
    {
        bwbench::Fail(state, "the blended states are not the clip's");
        return;
    }
    int t = 1;
    for (auto _ : state)
    {
        t = t >= 480 ? 2 : t + 16;
        frame(t);
        benchmark::DoNotOptimize(states.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrameObjects);
}
BENCHMARK(BM_ClipFrame_baseline);
} // namespace
