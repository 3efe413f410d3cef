// Message boxes (script namespace bw.diag.message): the text always goes to
// the log first; the box is shown unless boxes are suppressed. The box itself
// is the presenter's (the application installs the desktop's); without one,
// or when it shows nothing (no display, BW_HEADLESS set), caption and text go
// to standard error and the call returns at once.
//
// A box equal to the one before it (caption and text) that comes within
// CLog::FoldPeriod ms of the log's tick source is folded as the log folds its
// lines: neither logged nor shown again, but counted. The notice "...
// repeated N times" is logged and shown under the box's caption when another
// box or a pause ends the run, once FoldPeriod ms have passed since the count
// began (the next box or Tick sees it), and before the process ends.
#pragma once

#include <string>
#include <vector>

namespace bw
{
namespace diag
{
namespace message
{
void ShowA(const char* caption, const char* message);
void ShowA(const char* message);
void ShowW(const wchar_t* caption, const wchar_t* message);
void ShowW(const wchar_t* message);
// The engine's error box: the text formatted into at most 2047 bytes.
void ShowFormatted(const char* caption, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Shows a modal box (UTF-8 texts) and returns when it closes; false when no
// box was shown.
using Presenter = bool (*)(const char* caption, const char* text);
void SetPresenter(Presenter presenter);

// Once a frame: gives a due notice of a run of folded boxes.
void Tick();

void Supress(bool suppress);
bool IsSuppressed();

// Largest formatted box text, terminator included.
const size_t FormattedTextSize = 2048;

// While one exists, boxes that would be shown are recorded here instead
// (texts as UTF-8), every one: none is folded. Tests only; one at a time.
class CMessageBoxRecorder
{
public:
    struct Box
    {
        std::string caption;
        std::string text;
    };

    CMessageBoxRecorder();
    ~CMessageBoxRecorder();
    CMessageBoxRecorder(const CMessageBoxRecorder&) = delete;
    CMessageBoxRecorder& operator=(const CMessageBoxRecorder&) = delete;

    const std::vector<Box>& Boxes() const { return m_Boxes; }
    void Add(const std::string& caption, const std::string& text) { m_Boxes.push_back(Box{caption, text}); }

private:
    std::vector<Box> m_Boxes;
    CMessageBoxRecorder* m_Previous;
};
} // namespace message
} // namespace diag
} // namespace bw
