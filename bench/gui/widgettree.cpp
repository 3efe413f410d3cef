// One frame of a window holding 1,000 tiny widgets in ten groups: the tree's
// update, the routing of a mouse move through both passes and the draw
// (BM_WidgetTreeFrame), against the same 1,000 quads handed straight to the
// renderer (BM_WidgetTreeFrame_baseline). The baseline is a lower bound: its
// quads are placed beforehand in window coordinates, so it updates nothing,
// routes nothing and pushes no transform, colour or state level per widget.
// The widgets are 2 by 2 pixels so that rasterising does not hide the tree's
// own cost. One iteration is a frame of each side, drawn in turn, each timed
// with the frame before drawn.
#include "bench/benchpairs.h"
#include "bench/graphics/benchsupport.h"
#include "graphics/renderer.h"
#include "gui/basewindow.h"
#include "gui/widget.h"
#include "gui/widgetmanager.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
using bw::Identifier;
using bw::graphics::Color;
using bw::misc::Rect;
using bw::misc::Vector;

BW_BENCH_DRAWS();
BW_BENCH_PAIR(BM_WidgetTreeFrame, LowerBound, bwbench::CpuTime, 1.4);

const int kWidth = 640, kHeight = 480;
const int kGroups = 10, kPerGroup = 100, kSide = 2;

Color CellColour(int i)
{
    return Color(60 + i % 190, 255 - i % 200, 40 + (i * 7) % 200, 255);
}

// A tiny square of one colour.
class Tile : public bw::gui::CWidget
{
public:
    explicit Tile(const Color& colour) : CWidget(Identifier(), 0, 0), m_Colour(colour)
    {
        SetSize(kSide, kSide);
    }
    void DoDraw(bw::graphics::CRenderer* renderer) override
    {
        renderer->RenderFilledPoly4(bw::misc::Poly4FromRect(Rect<float>(0, 0, kSide, kSide)), m_Colour);
    }

private:
    Color m_Colour;
};

// A group's offset and a tile's offset inside its group.
Vector<float> GroupOffset(int g)
{
    return Vector<float>(static_cast<float>(20 + (g % 5) * 120), static_cast<float>(40 + (g / 5) * 200));
}

Vector<float> TileOffset(int t)
{
    return Vector<float>(static_cast<float>((t % 10) * 10), static_cast<float>((t / 10) * 10));
}

// A quad of the baseline: a tile placed beforehand in window coordinates.
struct Quad
{
    bw::misc::Poly4 poly;
    Color colour;
};

std::vector<Quad> PlacedQuads()
{
    std::vector<Quad> quads;
    for (int g = 0; g < kGroups; ++g)
        for (int t = 0; t < kPerGroup; ++t)
        {
            const Vector<float> at = GroupOffset(g) + TileOffset(t);
            quads.push_back(Quad{bw::misc::Poly4FromRect(Rect<float>(at.X, at.Y, kSide, kSide)),
                                 CellColour(g * kPerGroup + t)});
        }
    return quads;
}

boost::intrusive_ptr<bw::gui::CBaseWindow> TileWindow()
{
    boost::intrusive_ptr<bw::gui::CBaseWindow> window(new bw::gui::CBaseWindow());
    window->SetSize(kWidth, kHeight);
    for (int g = 0; g < kGroups; ++g)
    {
        bw::gui::WidgetPtr group(new bw::gui::CWidget(Identifier(), 0, 0));
        group->SetOffset(GroupOffset(g).X, GroupOffset(g).Y);
        group->SetSize(100, 100);
        for (int t = 0; t < kPerGroup; ++t)
        {
            bw::gui::WidgetPtr tile(new Tile(CellColour(g * kPerGroup + t)));
            tile->SetOffset(TileOffset(t).X, TileOffset(t).Y);
            group->AddWidget(tile);
        }
        window->AddWidget(group);
    }
    return window;
}

// Both sides on one renderer, drawn in turn. The device's present, and the
// drawing of the frame, are left out of the timing: the pair compares the
// CPU work of handing the frame to the renderer.
void RunFrames(benchmark::State& state, bwbench::TimedSide timed)
{
    bwbench::HiddenHost host(kWidth, kHeight);
    bw::graphics::CRenderer renderer;
    if (!host.OpenRenderer(renderer))
    {
        bwbench::Fail(state, "no device");
        return;
    }
    bw::gui::CWidgetManager manager;
    manager.SetMainWindow(TileWindow());
    manager.Update();
    const std::vector<Quad> quads = PlacedQuads();
    int frame = 0;
    const auto present = [&]
    {
        renderer.EndScene();
        bwbench::WaitUntilDrawn();
    };
    const bwbench::Side ours{nullptr,
                             [&]
                             {
                                 manager.Update();
                                 manager.SendMouseMove(Vector<int>(25 + frame % 300, 45 + frame % 200), 0);
                                 ++frame;
                                 renderer.BeginScene();
                                 manager.Draw(&renderer);
                             },
                             present};
    const bwbench::Side baseline{nullptr,
                                 [&]
                                 {
                                     renderer.BeginScene();
                                     for (const Quad& q : quads)
                                         renderer.RenderFilledPoly4(q.poly, q.colour);
                                 },
                                 present};
    bwbench::RunInTurn(state, timed, ours, baseline);
    state.SetItemsProcessed(state.iterations() * kGroups * kPerGroup);
}

void BM_WidgetTreeFrame(benchmark::State& state)
{
    RunFrames(state, bwbench::TimedSide::Ours);
}
BENCHMARK(BM_WidgetTreeFrame);

void BM_WidgetTreeFrame_baseline(benchmark::State& state)
{
    RunFrames(state, bwbench::TimedSide::Baseline);
}
BENCHMARK(BM_WidgetTreeFrame_baseline);
} // namespace
