#include "core/messagebox.h"

#include "core/log.h"
#include "core/textconvert.h"
#include "platform/system/quitrequest.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace bw
{
namespace diag
{
namespace message
{
namespace
{
std::atomic<bool> g_Suppressed(false);
CMessageBoxRecorder* g_Recorder = nullptr;
std::atomic<Presenter> g_Presenter(nullptr);

void Present(const std::string& caption, const std::string& text)
{
    if (g_Suppressed)
        return;
    if (g_Recorder)
    {
        g_Recorder->Add(caption, text);
        return;
    }
    const Presenter presenter = g_Presenter;
    if (!presenter || !presenter(caption.c_str(), text.c_str()))
        fprintf(stderr, "caption: %s\nmessage: %s\n", caption.c_str(), text.c_str());
}

void LogBox(const std::string& caption, const std::string& text)
{
    CLog* log = CLog::GetInstance();
    log->Write("message", LogInfo, "caption: %s\nmessage: %s", caption.c_str(), text.c_str());
    log->Flush();
}

// The last box shown, and the boxes equal to it since its count began.
struct Run
{
    std::timed_mutex lock;
    bool any = false;
    std::string caption;
    std::string text;
    uint32_t seen = 0; // when it came last
    unsigned long long repeats = 0;
    uint32_t since = 0;
    // A box never folds into one shown before the log was last opened.
    unsigned opening = 0;
};

Run& TheRun()
{
    // Never destroyed: the notice is given at exit.
    static Run* run = new Run;
    return *run;
}

// A notice of folded boxes, logged under the run's lock and shown after it.
struct Notice
{
    std::string caption;
    std::string text;
};

void TakeNotice(Run& run, std::vector<Notice>& notices)
{
    const std::string text = RepeatedText(run.repeats);
    run.repeats = 0;
    CLog* log = CLog::GetInstance();
    log->Write("message", LogInfo, "%s", text.c_str());
    log->Flush();
    notices.push_back(Notice{run.caption, text});
}

// A count that began FoldPeriod ago is given; the run goes on.
void TakeDueNotice(Run& run, uint32_t now, std::vector<Notice>& notices)
{
    if (run.repeats && now - run.since >= CLog::FoldPeriod)
        TakeNotice(run, notices);
}

void ShowNotices(const std::vector<Notice>& notices)
{
    for (const Notice& notice : notices)
        Present(notice.caption, notice.text);
}

// The run's notice, unless the run stays busy (a box shown on another thread).
std::vector<Notice> EndRun()
{
    std::vector<Notice> notices;
    Run& run = TheRun();
    std::unique_lock<std::timed_mutex> lock(run.lock, std::chrono::milliseconds(200));
    if (lock.owns_lock() && run.repeats)
        TakeNotice(run, notices);
    return notices;
}

void EndRunAtExit()
{
    ShowNotices(EndRun());
}

// The quit thread ends the process: the notice is logged, not shown.
void EndRunAtQuitEnd(platform::QuitEnd how)
{
    if (how == platform::QuitEnd::Abort)
        return;
    EndRun();
    CLog::GetInstance()->FlushFinal();
}

void HookEnds()
{
    static bool hooked = false;
    if (hooked)
        return;
    hooked = true;
    std::atexit(&EndRunAtExit);
    platform::AddQuitEndHook(&EndRunAtQuitEnd);
}

// True when the box is folded into the run of the one before.
bool Fold(const std::string& caption, const std::string& text, std::vector<Notice>& notices)
{
    Run& run = TheRun();
    std::lock_guard<std::timed_mutex> lock(run.lock);
    const uint32_t now = CLog::GetInstance()->GetTick();
    const unsigned opening = CLog::GetInstance()->GetOpenings();
    if (run.opening != opening)
    {
        run.opening = opening;
        run.any = false;
        run.repeats = 0;
    }
    const bool anew = now - run.seen >= CLog::FoldPeriod;
    run.seen = now;
    if (run.any && run.caption == caption && run.text == text && !anew)
    {
        if (run.repeats++ == 0)
        {
            run.since = now;
            HookEnds();
        }
        else
            TakeDueNotice(run, now, notices);
        return true;
    }
    if (run.repeats)
        TakeNotice(run, notices);
    run.any = true;
    run.caption = caption;
    run.text = text;
    return false;
}

void Show(const std::string& caption, const std::string& text)
{
    std::vector<Notice> notices;
    const bool folded = !g_Recorder && Fold(caption, text, notices);
    ShowNotices(notices);
    if (folded)
        return;
    LogBox(caption, text);
    Present(caption, text);
}
} // namespace

void ShowA(const char* caption, const char* message)
{
    Show(caption ? caption : "", message ? message : "");
}

void ShowA(const char* message)
{
    ShowA("Message", message);
}

void ShowW(const wchar_t* caption, const wchar_t* message)
{
    Show(misc::WideToUtf8(caption ? caption : L""), misc::WideToUtf8(message ? message : L""));
}

void ShowW(const wchar_t* message)
{
    ShowW(L"Message", message);
}

void ShowFormatted(const char* caption, const char* format, ...)
{
    char text[FormattedTextSize] = "";
    if (format)
    {
        va_list args;
        va_start(args, format);
        vsnprintf(text, sizeof(text), format, args);
        va_end(args);
    }
    ShowA(caption, text);
}

void Tick()
{
    std::vector<Notice> notices;
    {
        Run& run = TheRun();
        std::lock_guard<std::timed_mutex> lock(run.lock);
        TakeDueNotice(run, CLog::GetInstance()->GetTick(), notices);
    }
    ShowNotices(notices);
}

void SetPresenter(Presenter presenter)
{
    g_Presenter = presenter;
}

void Supress(bool suppress)
{
    g_Suppressed = suppress;
}

bool IsSuppressed()
{
    return g_Suppressed;
}

namespace
{
// A recorder starts a fresh run: its boxes never fold into earlier ones.
void ForgetRun()
{
    Run& run = TheRun();
    std::lock_guard<std::timed_mutex> lock(run.lock);
    run.any = false;
    run.repeats = 0;
}
} // namespace

CMessageBoxRecorder::CMessageBoxRecorder() : m_Previous(g_Recorder)
{
    ForgetRun();
    g_Recorder = this;
}

CMessageBoxRecorder::~CMessageBoxRecorder()
{
    g_Recorder = m_Previous;
    ForgetRun();
}
} // namespace message
} // namespace diag
} // namespace bw
