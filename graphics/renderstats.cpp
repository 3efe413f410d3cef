/*
 * Collects per-effect workload in rolling histories whose slot 0 is the current frame. Drawing
 * code adds amounts to slot 0 of both an overall total and the effect's own history, and NextFrame
 * then ages them all together. The report reads only the per-effect histories, averages and ranks
 * them, and goes to a file before the optional viewer gets its path.
 */
#include "graphics/renderstats.h"

#include "core/atomicfile.h"
#include "core/singleton.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace bw
{
namespace graphics
{
namespace
{
typedef core::Singleton<CRenderStats, Loki::DefaultLifetime> RenderStatsHolder;

// Kept outside the singleton, so setting a viewer does not create the statistics. Null means the
// report is only written.
CRenderStats::ReportViewer g_Viewer = nullptr;

// The ranges overlap, so the copy runs from the back; the oldest value drops out. The history must
// not be empty.
void Shift(std::vector<float>& history)
{
    std::copy_backward(history.begin(), history.end() - 1, history.end());
    history[0] = 0;
}
} // namespace

CRenderStats& CRenderStats::Instance()
{
    return RenderStatsHolder::Instance();
}

// The iterators start at end(), which relies on the maps being declared before them.
CRenderStats::CRenderStats()
    : m_FillrateTotal(Frames, 0.0f), m_SourcePixelsTotal(Frames, 0.0f), m_LastFillrate(m_Fillrate.end()),
      m_LastSourcePixels(m_SourcePixels.end())
{
}

void CRenderStats::Add(const Measure& measure, const Key& key, float amount)
{
    (*measure.total)[0] += amount;
    // Repeated adds for one effect skip the map search. The remembered iterator stays valid
    // because map insertions don't move entries and nothing here erases any.
    History::iterator& last = *measure.last;
    if (last == measure.history->end() || !(last->first == key))
    {
        last = measure.history->find(key);
        if (last == measure.history->end())
            last = measure.history->emplace(key, std::vector<float>(Frames, 0.0f)).first;
    }
    last->second[0] += amount;
}

void CRenderStats::AddFillrate(const Key& key, float amount, unsigned count)
{
    Add({&m_FillrateTotal, &m_Fillrate, &m_LastFillrate}, key, static_cast<float>(count) * amount);
}

void CRenderStats::AddSourcePixels(const Key& key, float amount, unsigned count)
{
    Add({&m_SourcePixelsTotal, &m_SourcePixels, &m_LastSourcePixels}, key,
        static_cast<float>(count) * amount);
}

void CRenderStats::NextFrame()
{
    // Idle effects keep their entry and decay to 0 after 32 shifts.
    for (History* history : {&m_Fillrate, &m_SourcePixels})
        for (auto& entry : *history)
            Shift(entry.second);
    Shift(m_FillrateTotal);
    Shift(m_SourcePixelsTotal);
}

void CRenderStats::AppendRanking(std::string& text, const History& history)
{
    std::vector<std::pair<const Key*, float>> ranking;
    for (const auto& entry : history)
    {
        float sum = 0;
        for (float value : entry.second)
            sum += value;
        // 0.03125 is 1/32 and must follow Frames: 3200 in a single frame ranks as 100.
        ranking.emplace_back(&entry.first, sum * 0.03125f);
    }
    // Ascending, so the heaviest effect comes last; ties stay in key order.
    std::stable_sort(ranking.begin(), ranking.end(),
                     [](const std::pair<const Key*, float>& a, const std::pair<const Key*, float>& b)
                     { return a.second < b.second; });
    char line[160];
    for (const auto& entry : ranking)
    {
        std::snprintf(line, sizeof line, "%30s - %.0f\n", entry.first->c_str(),
                      static_cast<double>(entry.second));
        text += line;
    }
}

std::string CRenderStats::Report() const
{
    std::string text = "==== Fillrate statistics ===\n";
    AppendRanking(text, m_Fillrate);
    text += "\n==== Source pixels usage statistics ===\n";
    AppendRanking(text, m_SourcePixels);
    return text;
}

bool CRenderStats::WriteReport()
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error)
        return false;
    const std::string path = (folder / "bw_particles_workload_stat.txt").string();
    const std::string text = Report();
    core::CAtomicFile file;
    if (!file.Save(path, text.data(), text.size()))
        return false;
    if (g_Viewer)
        g_Viewer(path);
    return true;
}

void CRenderStats::SetReportViewer(ReportViewer viewer)
{
    g_Viewer = viewer;
}
} // namespace graphics
} // namespace bw
