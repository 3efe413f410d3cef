#include "core/messagebox.h"

#include "core/log.h"
#include "core/textconvert.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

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

void Show(const std::string& caption, const std::string& text)
{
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

CMessageBoxRecorder::CMessageBoxRecorder() : m_Previous(g_Recorder)
{
    g_Recorder = this;
}

CMessageBoxRecorder::~CMessageBoxRecorder()
{
    g_Recorder = m_Previous;
}
} // namespace message
} // namespace diag
} // namespace bw
