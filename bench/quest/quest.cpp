// A quest of a large game and the mouse over a crowded scene.
//   BM_LoadQuestBinary: a level of 2,000 objects (pictures and groups of
//     two states, every one with a hint and a script) built from the quest's
//     binary image; baseline: the same level read from its XML text. The
//     level is destroyed outside the timing in both.
//   BM_FocusSearch: the object under the mouse among 1,000 alpha-masked
//     pictures, front to back as the scene widget looks; baseline: a plain
//     loop over their rectangles.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/settings.h"
#include "graphics/alphamask.h"
#include "graphics/texturedecl.h"
#include "graphics/texturemanager.h"
#include "quest/imageobject.h"
#include "quest/quest.h"
#include "quest/questdata.h"
#include "tools/alphamask/maskwriter.h"
#include "tools/samplepictures/picturefile.h"

using namespace qe;

namespace
{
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
            m_Scene->InsertObject(object, nullptr);
            m_Rects.push_back(bw::misc::Rect<float>(pos.X - 32, pos.Y - 24, 64, 48));
        }
        m_Scene->UpdateTotalChildList();
        for (int i = 0; i < 64; ++i)
            m_Points.push_back(FloatVector(float(Next(seed) % 1024), float(Next(seed) % 768)));
    }

    // Front to back, skipping what cannot be clicked, the first hit wins.
    CBaseSceneObject* Find(const FloatVector& point) const
    {
        const int skip = CBaseSceneObject::ObjectFlagDisable | CBaseSceneObject::ObjectFlagHidden |
                         CBaseSceneObject::ObjectFlagRemoved;
        for (const SceneObjectPtrT& object : m_Scene->GetChilds())
            if (!object->ReadObjectFlag(skip) && object->IsContains(point))
                return object.get();
        return nullptr;
    }
    int FindRect(const FloatVector& point) const
    {
        for (size_t i = 0; i < m_Rects.size(); ++i)
            if (m_Rects[i].IsContains(point.X, point.Y))
                return int(i);
        return -1;
    }
    const std::vector<FloatVector>& Points() const { return m_Points; }

private:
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
    std::vector<bw::misc::Rect<float>> m_Rects;
    std::vector<FloatVector> m_Points;
};

const MaskedScene& Masked()
{
    static const MaskedScene scene;
    return scene;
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
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.FindRect(scene.Points()[i++ % scene.Points().size()]));
    state.SetItemsProcessed(state.iterations() * kMasked);
}
BENCHMARK(BM_FocusSearch_baseline);
} // namespace
