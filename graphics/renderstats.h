// Workload of the particle effects over the last 32 frames: per effect the
// fill rate (screen area of its particles) and the source pixels (texture
// pixels of every drawn particle), with a ranked report on request.
#pragma once

#include "core/bwstring.h"

#include <map>
#include <string>
#include <vector>

namespace bw
{
namespace graphics
{
class CRenderStats
{
public:
    typedef String<char, 88> Key;
    static constexpr unsigned Frames = 32;
    // Shows a written report to the user (the application fills it in).
    typedef void (*ReportViewer)(const std::string& path);

    // Created on first use; using it after its destruction at exit throws
    // std::logic_error "Dead Reference Detected".
    static CRenderStats& Instance();

    CRenderStats();

    // count x amount into the current frame.
    void AddFillrate(const Key& key, float amount, unsigned count);
    void AddSourcePixels(const Key& key, float amount, unsigned count);
    // Every history moves one frame back; the current frame starts at 0.
    void NextFrame();
    // "bw_particles_workload_stat.txt" in the temporary folder, then shown
    // through the viewer; false when the file cannot be written.
    bool WriteReport();
    // The report's text.
    std::string Report() const;
    static void SetReportViewer(ReportViewer viewer);

    const std::vector<float>& GetFillrateTotals() const { return m_FillrateTotal; }

private:
    typedef std::map<Key, std::vector<float>, StringLess> History;

    struct Measure
    {
        std::vector<float>* total;
        History* history;
        History::iterator* last;
    };
    static void Add(const Measure& measure, const Key& key, float amount);
    static void AppendRanking(std::string& text, const History& history);

    std::vector<float> m_FillrateTotal;
    std::vector<float> m_SourcePixelsTotal;
    History m_Fillrate;
    History m_SourcePixels;
    History::iterator m_LastFillrate;
    History::iterator m_LastSourcePixels;
};
} // namespace graphics
} // namespace bw
