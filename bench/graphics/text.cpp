// A page of about 2,000 characters of word-wrapped, justified text in a
// bitmap font at 1024x768, one frame per iteration (presented and waited
// for): laid out and drawn by the text renderer (BM_TextPage), and the same
// glyph quads laid out once beforehand and only transformed (the road the
// text renderer takes for a rectangle) and handed to the batch each frame
// (BM_TextPage_baseline). Both draw the same frame, which is checked once
// before the first of them runs. The baseline is a lower bound: it does no
// layout at all, so the ratio is the cost of the layout walk. The frame pair
// includes the present and its wait; the submit pair (BM_TextPageSubmit,
// same lower bound) times only the layout and batching, the scene's begin
// and end (with the present) left out of the clock, and the frame before
// drawn when it starts. The two sides of each pair draw in turn, a frame
// each, on one device: in the frame pair a side's present waits for the
// other side's frame before (asleep, so its CPU time hardly counts it).
//
// BM_TextLayout: the layout walk of a hit test below the page (every line
// measured and placed, no character hit); its baseline, a lower bound, is the
// font's one-line width of the same text: one pass over the advances and
// kerning, without breaking, placing or hit-testing anything.
#include "backends/d3d9/d3d9seam.h"
#include "bench/benchpairs.h"
#include "bench/graphics/benchsupport.h"
#include "graphics/font.h"
#include "graphics/fontxml.h"
#include "graphics/renderbatch.h"
#include "graphics/renderdevice.h"
#include "graphics/renderer.h"
#include "graphics/renderstatestack.h"
#include "graphics/surface.h"
#include "graphics/textrender.h"
#include "graphics/texture.h"
#include "graphics/texturemanager.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace bw::graphics;

BW_BENCH_DRAWS();
BW_BENCH_PAIR(BM_TextPage, LowerBound, bwbench::CpuTime, bwbench::NoTarget);
BW_BENCH_PAIR(BM_TextPageSubmit, LowerBound, bwbench::CpuTime, 1.1);
BW_BENCH_PAIR(BM_TextLayout, LowerBound, bwbench::CpuTime, bwbench::NoTarget);
using bw::misc::Rect;

const int kWidth = 1024, kHeight = 768;
const int kPageWidth = 256, kPageHeight = 128;
const Rect<int> kBox(12, 12, 1000, 744);
const unsigned kFlags = TextFlagWordWrap | TextAlignJustify;

// Printable ASCII, 6 to 12 pixels wide, cells 20 high on a 256x128 page,
// with a kerning pair for every capital before every lower-case vowel.
std::string FontXml()
{
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Font Padding=\"1 1 1 1\" PixHeight=\"20\" "
        "Baseline=\"6\" Space=\"5\" LineGap=\"2\" SymbolGap=\"0\" KernPairs=\"";
    std::string amounts;
    for (char capital = 'A'; capital <= 'Z'; ++capital)
        for (char vowel : std::string("aeiou"))
        {
            xml += std::string(1, capital) + vowel + " ";
            amounts += "-1 ";
        }
    xml += "\" KernData=\"" + amounts + "\">\n";
    int x = 0, y = 0;
    for (int code = 33; code < 127; ++code)
    {
        const int advance = 6 + code % 7;
        if (x + advance + 2 > kPageWidth)
            x = 0, y += 21;
        const std::string escaped = code == '&'   ? "&amp;"
                                    : code == '<' ? "&lt;"
                                    : code == '"' ? "&quot;"
                                                  : std::string(1, char(code));
        xml += "<Char Code=\"" + escaped + "\" Rect=\"" + std::to_string(x) + " " + std::to_string(y) + " " +
               std::to_string(x + advance + 2) + " " + std::to_string(y + 19) + "\" Width=\"" +
               std::to_string(advance) + "\"/>\n";
        x += advance + 3;
    }
    return xml + "</Font>\n";
}

// Words of 2 to 9 letters from the engine's generator, a capital now and then.
std::wstring PageText(size_t characters)
{
    bwbench::SeededDraws draws;
    std::wstring text;
    while (text.size() < characters)
    {
        const uint32_t letters = 2 + draws.Next(8);
        for (uint32_t i = 0; i < letters; ++i)
            text += static_cast<wchar_t>((i == 0 && draws.Next(6) == 0 ? L'A' : L'a') + draws.Next(26));
        text += draws.Next(10) == 0 ? L". " : L" ";
    }
    return text;
}

// The renderer, the font on its page and the page text.
struct Scene
{
    bwbench::HiddenHost host{kWidth, kHeight};
    std::unique_ptr<CRenderer> renderer;
    std::vector<unsigned char> block;
    FontData data;
    CFont font;
    std::unique_ptr<CTexture> texture;
    std::wstring text = PageText(2000);

    bool Open()
    {
        renderer.reset(new CRenderer());
        if (!host.OpenRenderer(*renderer))
            return false;
        const std::string xml = FontXml();
        FontSource source;
        if (!ParseFontXml(xml.data(), xml.size(), source, "bench"))
            return false;
        block = BuildFontBlock(source, kPageWidth, kPageHeight);
        data.Read(block.data(), block.size());
        font.SetData(&data);
        CSurface* page = bw::core::CTextureManager::Instance()->CreateSurface(kPageWidth, kPageHeight);
        if (!page)
            return false;
        page->UploadPixels(std::vector<uint32_t>(kPageWidth * kPageHeight, 0xFFFFFFFF).data());
        texture.reset(new CTexture(page, 0, 0));
        font.SetTexture(texture.get());
        return true;
    }
    ~Scene()
    {
        texture.reset();
        renderer.reset();
        bw::core::CTextureManager::Instance()->PurgeUnusedSurfaces();
    }

    // The glyph quads the text renderer makes of the page, in source pixels.
    std::vector<RenderVertex> LaidOutQuads()
    {
        std::vector<RenderVertex> quads;
        CTextRender& layout = *renderer->GetTextRender();
        const uint32_t white = 0xFFFFFFFF;
        const float lineHeight =
            static_cast<float>(font.GetPadding().Top + font.PixHeight + font.GetPadding().Bottom);
        for (size_t i = 0; i < text.size(); ++i)
        {
            const FontGlyph* glyph = font.FindGlyph(static_cast<uint16_t>(text[i]));
            Rect<int> at;
            if (!glyph || !glyph->Width ||
                !layout.CalcCharPos(&font, text.c_str(), &kBox, kFlags, 0, static_cast<unsigned>(i), &at))
                continue;
            const float left = static_cast<float>(at.X - font.GetPadding().Left), right = left + glyph->Width;
            const float top = static_cast<float>(at.Y), bottom = top + lineHeight;
            const RenderVertex quad[6] = {{left, top, 0, 1, white, 0, glyph->U1, glyph->V1},
                                          {right, top, 0, 1, white, 0, glyph->U2, glyph->V1},
                                          {left, bottom, 0, 1, white, 0, glyph->U1, glyph->V2},
                                          {left, bottom, 0, 1, white, 0, glyph->U1, glyph->V2},
                                          {right, top, 0, 1, white, 0, glyph->U2, glyph->V1},
                                          {right, bottom, 0, 1, white, 0, glyph->U2, glyph->V2}};
            quads.insert(quads.end(), quad, quad + 6);
        }
        return quads;
    }
};

// Laid out and handed to the batch by the text renderer.
class RenderedPage
{
public:
    explicit RenderedPage(Scene& scene) : m_Scene(scene) {}
    void operator()()
    {
        const Color white(255, 255, 255, 255), none(0, 0, 0, 0);
        m_Scene.renderer->RenderText(&m_Scene.font, m_Scene.text, kBox, kFlags, 0, white, none, none, none,
                                     -1, -1);
    }

private:
    Scene& m_Scene;
};

// The quads laid out beforehand, only transformed and handed to the batch.
class LaidOutPage
{
public:
    explicit LaidOutPage(Scene& scene)
        : m_Scene(scene), m_Quads(scene.LaidOutQuads()), m_Stack(*scene.renderer->GetStateStack()),
          m_Batch(*scene.renderer->GetBatch())
    {
    }
    void operator()()
    {
        m_Transformed.clear();
        for (size_t at = 0; at + 6 <= m_Quads.size(); at += 6)
        {
            const RenderVertex* q = &m_Quads[at];
            WindowRectangle w;
            if (m_Stack.PlaceRectangle(q[0].x, q[0].y, q[5].x, q[5].y, &w) == ClipOutcome::Whole)
            {
                const RenderVertex quad[6] = {Corner(q[0], w.x1, w.y1), Corner(q[1], w.x2, w.y1),
                                              Corner(q[2], w.x1, w.y2), Corner(q[3], w.x1, w.y2),
                                              Corner(q[4], w.x2, w.y1), Corner(q[5], w.x2, w.y2)};
                m_Transformed.insert(m_Transformed.end(), quad, quad + 6);
                continue;
            }
            RenderVertex buffer[CRenderer::VertexBufferSize];
            std::copy(q, q + 6, buffer);
            unsigned count = 6;
            m_Stack.TransformVertices(buffer, count, false, true, CRenderer::VertexBufferSize);
            m_Transformed.insert(m_Transformed.end(), buffer, buffer + count);
        }
        m_Batch.SetPixelShader(nullptr);
        m_Batch.SetBlendMode(m_Stack.GetBlendMode());
        m_Batch.SetTexture(0, m_Scene.texture->GetSurface()->GetD3DTexture());
        m_Batch.AddVertices(D3DPT_TRIANGLELIST, m_Transformed.data(),
                            static_cast<unsigned>(m_Transformed.size()));
    }

private:
    static RenderVertex Corner(const RenderVertex& v, float x, float y)
    {
        return RenderVertex{x, y, v.z, v.rhw, v.diffuse, v.specular, v.u, v.v};
    }

    Scene& m_Scene;
    const std::vector<RenderVertex> m_Quads;
    std::vector<RenderVertex> m_Transformed;
    CRenderStateStack& m_Stack;
    CRenderBatch& m_Batch;
};

// One frame of the page, read back.
template <class Page> std::vector<uint32_t> PageFrame()
{
    Scene scene;
    if (!scene.Open())
        return {};
    Page page(scene);
    d3d9seam::KeepLastFrame(true);
    scene.renderer->BeginScene();
    page();
    scene.renderer->EndScene();
    d3d9seam::KeepLastFrame(false);
    std::vector<uint32_t> pixels;
    unsigned width = 0, height = 0;
    d3d9seam::ReadLastFrame(CRenderDevice::Instance().m_Device, &pixels, &width, &height);
    return pixels;
}

// Whether both roads draw the same frame of the page; asked once.
bool SidesAgree()
{
    static const bool agree = []
    {
        const std::vector<uint32_t> rendered = PageFrame<RenderedPage>();
        return !rendered.empty() && rendered == PageFrame<LaidOutPage>();
    }();
    return agree;
}

// Both pages on one scene, drawn in turn. With the present timed, each side's
// frame is timed whole; without, each scene's begin and end (with the present
// and the drawing of its frame) stay out of the clock.
void DrawPagesInTurn(benchmark::State& state, bwbench::TimedSide timed, bool presentTimed)
{
    if (!SidesAgree())
    {
        bwbench::Fail(state, "the two sides draw different frames");
        return;
    }
    Scene scene;
    if (!scene.Open())
    {
        bwbench::Fail(state, "no device");
        return;
    }
    RenderedPage rendered(scene);
    LaidOutPage laidOut(scene);
    const auto begin = [&] { scene.renderer->BeginScene(); };
    const auto end = [&]
    {
        scene.renderer->EndScene();
        if (!presentTimed)
            bwbench::WaitUntilDrawn();
    };
    const auto side = [&](const std::function<void()>& page)
    {
        if (!presentTimed)
            return bwbench::Side{begin, page, end};
        return bwbench::Side{nullptr,
                             [&, page]
                             {
                                 begin();
                                 page();
                                 end();
                             },
                             nullptr};
    };
    bwbench::RunInTurn(state, timed, side([&] { rendered(); }), side([&] { laidOut(); }));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(scene.text.size()));
}

void BM_TextPage(benchmark::State& state)
{
    DrawPagesInTurn(state, bwbench::TimedSide::Ours, true);
}
BENCHMARK(BM_TextPage)->Unit(benchmark::kMicrosecond);

void BM_TextPage_baseline(benchmark::State& state)
{
    DrawPagesInTurn(state, bwbench::TimedSide::Baseline, true);
}
BENCHMARK(BM_TextPage_baseline)->Unit(benchmark::kMicrosecond);

void BM_TextPageSubmit(benchmark::State& state)
{
    DrawPagesInTurn(state, bwbench::TimedSide::Ours, false);
}
BENCHMARK(BM_TextPageSubmit)->Unit(benchmark::kMicrosecond);

void BM_TextPageSubmit_baseline(benchmark::State& state)
{
    DrawPagesInTurn(state, bwbench::TimedSide::Baseline, false);
}
BENCHMARK(BM_TextPageSubmit_baseline)->Unit(benchmark::kMicrosecond);

void BM_TextLayout(benchmark::State& state)
{
    Scene scene;
    if (!scene.Open())
    {
        bwbench::Fail(state, "no device");
        return;
    }
    CTextRender& layout = *scene.renderer->GetTextRender();
    const bw::misc::Vector<int> below(500, 100000);
    int index = 0;
    bool left = false, upper = false;
    for (auto _ : state)
    {
        layout.HitTest(&scene.font, scene.text.c_str(), &kBox, kFlags, 0, &below, false, &index, &left,
                       &upper);
        benchmark::DoNotOptimize(index);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(scene.text.size()));
}
BENCHMARK(BM_TextLayout)->Unit(benchmark::kMicrosecond);

void BM_TextLayout_baseline(benchmark::State& state)
{
    Scene scene;
    if (!scene.Open())
    {
        bwbench::Fail(state, "no device");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.font.GetStringWidth(scene.text));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(scene.text.size()));
}
BENCHMARK(BM_TextLayout_baseline)->Unit(benchmark::kMicrosecond);
} // namespace
