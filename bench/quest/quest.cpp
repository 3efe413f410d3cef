// A quest of a large game and the mouse over a crowded scene.
//   BM_LoadQuestBinary: a level of 2,000 objects (pictures and groups of
//     two states, every one with a hint and a script) built from the quest's
//     binary image; baseline, a peer: the same level read from its XML text.
//     The level is destroyed outside the timing in both.
//   BM_FocusSearch: the object under the mouse among 1,000 alpha-masked
//     pictures, found by the scene widget's hit test. Baseline, a peer: a
//     plain loop over the same pictures as flat records, front to back,
//     testing the same flags (the picture's, then its group's), the same
//     source size, the same outline test and the same mask pixel (from a
//     bitmap of the mask), in the same order. Both find the same picture
//     at every point, checked once in the set-up. The baseline makes no far
//     test: every picture its flags keep goes to the outline test, where
//     ours passes a picture far from the point by a limit the picture keeps.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/benchpairs.h"
#include "core/settings.h"
#include "graphics/alphamask.h"
#include "graphics/texturedecl.h"
#include "graphics/texturemanager.h"
#include "quest/imageobject.h"
#include "quest/quest.h"
#include "quest/questdata.h"
#include "quest/scenegroup.h"
#include "quest/scenewidget.h"
#include "tools/alphamask/maskwriter.h"
#include "tools/samplepictures/picturefile.h"

using namespace qe;
using bw::misc::Vector;

namespace
{
BW_BENCH_PAIR(BM_LoadQuestBinary, Peer, bwbench::CpuTime, bwbench::NoTarget);
BW_BENCH_PAIR(BM_FocusSearch, Peer, bwbench::CpuTime, 1.3);

const int kObjects = 2000;
const int kMasked = 1000;

std::string Picture(int i)
{
    return "<object type=\"image\" id=\"object" + std::to_string(i) + "\" hint=\"Object number " +
           std::to_string(i) + "\" s1=\"quest.take('object" + std::to_string(i) + "')\" offset=\"" +
           std::to_string(i % 1000) + " " + std::to_string(i / 3) +
           "\" angle=\"0.25\" size=\"48 32\" "
           "color=\"-1\" object_flags=\"2\"/>";
}

std::string QuestXml()
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Quest><level id=\"big\" s1=\"start()\">";
    const int perScene = kObjects / 4;
    for (int s = 0; s < 4; ++s)
    {
        xml += "<scene id=\"scene" + std::to_string(s) + "\" size=\"1024 768\" script=\"show()\"><objects>";
        for (int i = 0; i < perScene; i += 4)
        {
            const int n = s * perScene + i;
            xml += Picture(n) + Picture(n + 1);
            xml += "<group id=\"group" + std::to_string(n) + "\" hint=\"A group\">" + Picture(n + 2) +
                   Picture(n + 3) + "</group>";
        }
        xml += "</objects><areas><area id=\"exit\"><point offset=\"0 0\"/><point offset=\"10 0\"/>"
               "<point offset=\"10 10\"/></area></areas></scene>";
    }
    return xml + "</level></Quest>\n";
}

const std::string& Xml()
{
    static const std::string xml = QuestXml();
    return xml;
}

const std::vector<uint8_t>& Image()
{
    static const std::vector<uint8_t> image = []
    {
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "bw_bench_quest_image";
        std::filesystem::create_directories(dir / "properties");
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        FILE* file = std::fopen("properties/quest.xml", "wb");
        std::fwrite(Xml().data(), 1, Xml().size(), file);
        std::fclose(file);
        std::vector<uint8_t> compiled = CompileQuestImage();
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(dir);
        return compiled;
    }();
    return image;
}

void BM_LoadQuestBinary(benchmark::State& state)
{
    CQuestData data;
    data.LoadFromMemory(Image().data(), Image().size());
    for (auto _ : state)
    {
        LevelPtrT level(data.CreateLevel("big"));
        benchmark::DoNotOptimize(level.get());
        state.PauseTiming();
        level.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.SetBytesProcessed(state.iterations() * int64_t(Image().size()));
}
BENCHMARK(BM_LoadQuestBinary)->Unit(benchmark::kMillisecond);

void BM_LoadQuestBinary_baseline(benchmark::State& state)
{
    for (auto _ : state)
    {
        bw::core::CSettings settings;
        settings.MergeXml(Xml().data(), Xml().size(), "quest");
        LevelPtrT level(new CLevel());
        level->Load(settings.GetChild(bw::Identifier("Quest")).GetChildRef(bw::Identifier("level")), false);
        benchmark::DoNotOptimize(level.get());
        state.PauseTiming();
        level.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.SetBytesProcessed(state.iterations() * int64_t(Image().size()));
}
BENCHMARK(BM_LoadQuestBinary_baseline)->Unit(benchmark::kMillisecond);

// What the start adds before it takes a cache: every record read as a level
// load reads it, no level made, no texture looked up, no clip loaded.
void BM_CheckQuestImage(benchmark::State& state)
{
    CQuestData data;
    data.LoadFromMemory(Image().data(), Image().size());
    for (auto _ : state)
        if (!data.IsWhole())
            bwbench::Fail(state, "the compiled image is not whole");
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.SetBytesProcessed(state.iterations() * int64_t(Image().size()));
}
BENCHMARK(BM_CheckQuestImage)->Unit(benchmark::kMillisecond);

// ---- The object under the mouse

// "ring": 32 x 32, opaque but for its centre [8, 24) x [8, 24), declared
// and masked in a scratch folder.
class MaskedScene
{
public:
    MaskedScene()
    {
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "bw_bench_quest_masks";
        std::filesystem::create_directories(dir / "textures");
        std::filesystem::create_directories(dir / "properties");
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        bw::tools::Canvas ring(32, 32, bw::tools::Rgba{0, 0, 255, 255});
        ring.FillRect(8, 8, 16, 16, bw::tools::Rgba{0, 0, 0, 0});
        bw::tools::WritePng("textures/ring.png", ring);
        Write("properties/resources.xml",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources><surfaces>"
              "<surface path=\"textures/ring.png\" width=\"32\" height=\"32\"/></surfaces><group id=\"g\">"
              "<image id=\"ring\" path=\"textures/ring.png\" cols=\"1\" rows=\"1\"/></group></resources>\n");
        bw::tools::MaskPicture mask;
        mask.id = "ring";
        mask.width = mask.height = 32;
        for (const bw::tools::Rgba& p : ring.pixels)
            mask.opaque.push_back(p.a != 0);
        const std::vector<uint8_t> masks = bw::tools::WriteAlphaMaskFile({mask}, nullptr);
        Write("properties/texturesalpha.bindump", std::string(masks.begin(), masks.end()));
        bw::graphics::CTexturesBindump::Instance()->Load();
        bw::core::CTextureManager::Instance()->SetAllOnDemand(false);
        bw::core::CTextureManager::Instance()->CreateTextureInfo(bw::graphics::CTexturesBindump::Instance());
        bw::graphics::CTexturesAlpha::Instance()->Load("properties/texturesalpha.bindump");
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(dir);

        m_Scene = new CScene();
        uint32_t seed = 12345;
        for (int i = 0; i < kMasked; ++i)
        {
            boost::intrusive_ptr<CImageObject> object(new CImageObject());
            object->SetTextureId(ObjectId("ring"));
            const FloatVector pos(float(Next(seed) % 1024), float(Next(seed) % 768));
            object->SetPos(pos);
            object->SetSize(FloatVector(64, 48));
            // Every tenth one disabled, hidden or removed.
            if (i % 10 == 3)
                object->SetObjectFlags(1 << (i / 10 % 3));
            m_Scene->InsertObject(object, nullptr);
        }
        m_Scene->UpdateTotalChildList();
        m_Widget = new CSceneWidget();
        m_Widget->SetScene(m_Scene.get());
        for (const SceneObjectPtrT& object : m_Scene->GetChilds())
            m_Records.push_back(Record(*object));
        m_Ring.assign(ring.pixels.size(), 0);
        for (size_t i = 0; i < ring.pixels.size(); ++i)
            m_Ring[i] = ring.pixels[i].a != 0;
        for (int i = 0; i < 64; ++i)
            m_Points.push_back(Vector<int>(int(Next(seed) % 1024), int(Next(seed) % 768)));
    }

    // As the scene widget finds it.
    CBaseSceneObject* Find(const Vector<int>& point) const { return m_Widget->HitTest(point); }

    // The same tests in the same order over the flat records.
    CBaseSceneObject* FindInRecords(const Vector<int>& point) const
    {
        const int skip = CBaseSceneObject::ObjectFlagDisable | CBaseSceneObject::ObjectFlagHidden |
                         CBaseSceneObject::ObjectFlagRemoved;
        const FloatVector pt(float(point.X), float(point.Y));
        for (const PictureRecord& r : m_Records)
        {
            if ((r.flags & skip) || (r.groupFlags & skip) || r.source.X == 0 || r.source.Y == 0)
                continue;
            if (!InsideOutline(r.corners, pt))
                continue;
            const FloatVector d = pt - r.pos;
            const float x = r.cos * d.X + r.sin * d.Y, y = r.cos * d.Y - r.sin * d.X;
            const int px = int(r.source.X * 0.5f + r.source.X * x / r.size.X);
            const int py = int(r.source.Y * 0.5f + r.source.Y * y / r.size.Y);
            if (px >= 0 && py >= 0 && px < kRingSide && py < kRingSide && m_Ring[size_t(py * kRingSide + px)])
                return r.object;
        }
        return nullptr;
    }
    const std::vector<Vector<int>>& Points() const { return m_Points; }

private:
    static const int kRingSide = 32;

    struct PictureRecord
    {
        CBaseSceneObject* object;
        int flags, groupFlags;
        FloatVector pos, size, source;
        float cos, sin;
        bw::misc::Poly4 corners;
    };

    static PictureRecord Record(CBaseSceneObject& object)
    {
        CImageObject& image = static_cast<CImageObject&>(object);
        const CSceneGroup* group = object.GetParentGroup();
        return PictureRecord{&object,
                             object.GetObjectFlags(),
                             group ? group->GetObjectFlags() : 0,
                             image.GetPos(),
                             image.GetSize(),
                             image.GetSourceSize(),
                             std::cos(image.GetAngle()),
                             std::sin(image.GetAngle()),
                             image.GetPoly()};
    }

    // Inside the corners as the scene objects test it: on the same side of
    // every edge, by more than a hair.
    static bool InsideOutline(const bw::misc::Poly4& poly, const FloatVector& pt)
    {
        auto cross = [](const FloatVector& a, const FloatVector& b) { return a.X * b.Y - a.Y * b.X; };
        const FloatVector* P = poly.Points;
        const float r = cross(pt - P[2], P[3] - P[2]);
        const int edges[3][2] = {{3, 0}, {0, 1}, {1, 2}};
        for (const auto& edge : edges)
            if (cross(pt - P[edge[0]], P[edge[1]] - P[edge[0]]) * r < 0.001f)
                return false;
        return true;
    }

    static uint32_t Next(uint32_t& seed)
    {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    }
    static void Write(const char* path, const std::string& bytes)
    {
        FILE* file = std::fopen(path, "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }

    ScenePtrT m_Scene;
    boost::intrusive_ptr<CSceneWidget> m_Widget;
    std::vector<PictureRecord> m_Records;
    std::vector<uint8_t> m_Ring;
    std::vector<Vector<int>> m_Points;
};

const MaskedScene& Masked()
{
    static const MaskedScene scene;
    return scene;
}

// Both sides find the same picture at every point, and some points do hit.
bool SameFinds(const MaskedScene& scene)
{
    int hits = 0;
    for (const Vector<int>& p : scene.Points())
    {
        if (scene.Find(p) != scene.FindInRecords(p))
            return false;
        hits += scene.Find(p) != nullptr;
    }
    return hits > 0;
}

void BM_FocusSearch(benchmark::State& state)
{
    const MaskedScene& scene = Masked();
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.Find(scene.Points()[i++ % scene.Points().size()]));
    state.SetItemsProcessed(state.iterations() * kMasked);
}
BENCHMARK(BM_FocusSearch);

void BM_FocusSearch_baseline(benchmark::State& state)
{
    const MaskedScene& scene = Masked();
    if (!SameFinds(scene))
    {
        bwbench::Fail(state, "the records do not find what the scene widget finds");
        return;
    }
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.FindInRecords(scene.Points()[i++ % scene.Points().size()]));
    state.SetItemsProcessed(state.iterations() * kMasked);
}
BENCHMARK(BM_FocusSearch_baseline);
} // namespace
