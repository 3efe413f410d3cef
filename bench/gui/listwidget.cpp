// Loading the lines of a list from its XML element ("strings"), at 1,000 and
// at 10,000 lines, into a list with a scroll bar, as a list's Load adds them.
// The list lays out once per line it gains, so the time per line is the same
// at both sizes: the ratio of the two times is the ratio of the lines (10),
// where a layout of every line at each line added made it 100. One iteration
// is one list loaded; making and dropping the list are left out.
//
// The heap is never trimmed: a list of 10,000 lines frees megabytes at the
// end of every iteration, which glibc would hand back to the system and fault
// in again on the next, while the 1,000 lines reuse theirs; kept, both reuse.
#include "gui/listwidget.h"
#include "bench/benchpairs.h"
#include "core/settings.h"
#include "graphics/font.h"
#include "graphics/fontdata.h"
#include "graphics/fontxml.h"
#include "gui/scrollwidget.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string>
#include <vector>

namespace
{
using bw::Identifier;

const bool g_HeapKept = mallopt(M_TRIM_THRESHOLD, 1 << 30) == 1;

// A font of 20-pixel lines; the list needs its metrics only.
struct LineFont
{
    LineFont()
    {
        bw::graphics::FontSource source;
        source.Metrics.PixHeight = 20;
        block = bw::graphics::BuildFontBlock(source, 256, 256);
        data.Read(block.data(), block.size());
        font.SetData(&data);
    }
    std::vector<unsigned char> block;
    bw::graphics::FontData data;
    bw::graphics::CFont font;
};

std::string ListXml(int lines)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<list><strings>";
    for (int i = 0; i < lines; ++i)
        xml += "<string text=\"Line number " + std::to_string(i) + "\"/>";
    return xml + "</strings></list>\n";
}

void BM_ListLoad(benchmark::State& state)
{
    if (!g_HeapKept)
        bwbench::Fail(state, "the heap cannot be kept");
    const int lines = static_cast<int>(state.range(0));
    const LineFont font;
    const std::string xml = ListXml(lines);
    bw::core::CSettings settings;
    settings.MergeXml(xml.data(), xml.size(), "list");
    const bw::core::CSettingsGroup& element = settings.GetChild(Identifier("list"));
    for (auto _ : state)
    {
        state.PauseTiming();
        bw::gui::ScrollWidgetPtr scroll(new bw::gui::CScrollWidget());
        scroll->SetSize(16, 200);
        bw::gui::ListWidgetPtr list(
            new bw::gui::CListWidget(bw::graphics::CImage(), scroll, &font.font, Identifier(), 0, 0));
        list->SetSize(300, 200);
        state.ResumeTiming();
        list->AddLinesOf(element);
        benchmark::DoNotOptimize(list->EnumLines());
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_ListLoad)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
} // namespace
