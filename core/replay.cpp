/*
 * Records input events with their times and plays them back, the two sides meeting in a
 * little-endian file. CRecord::Start clears the list and notes the clock, the Add methods append
 * while recording is on, and SaveEvents writes the list out. CPlayback::LoadEvents checks and
 * decodes such a file, Start rewinds, and repeated calls of Step pass the due events to an
 * IReplayInput until the list runs out. Times count from Start on both sides, so the clock's
 * absolute value does not matter.
 */
#include "core/replay.h"

#include "core/atomicfile.h"
#include "core/fsutils.h"
#include "core/littleendian.h"
#include "core/log.h"
#include "core/messagebox.h"
#include "core/singleton.h"
#include "core/timemanager.h"
#include "platform/win32/winmessages.h"

#include <cmath>
#include <cstdio>

namespace bw
{
namespace replay
{
namespace
{
int RootTime()
{
    return core::CTimeManager::GetInstance()->GetAppTime();
}

// Reads the 16 bytes field by field, so neither struct padding nor the host's byte order affects
// the file. EncodeEvent must keep the same offsets: time at 0, type and modifiers at 4, code at 6,
// parameter at 8.
ReplayEvent DecodeEvent(const unsigned char* p)
{
    ReplayEvent e;
    e.time = core::ReadI32LE(p);
    e.typeAndModifiers = p[4];
    e.unused1 = p[5];
    e.code = core::ReadU16LE(p + 6);
    e.parameter = core::ReadU32LE(p + 8);
    e.unused2 = core::ReadU32LE(p + 12);
    return e;
}

void EncodeEvent(const ReplayEvent& e, unsigned char* p)
{
    core::WriteU32LE(p, static_cast<uint32_t>(e.time));
    p[4] = e.typeAndModifiers;
    p[5] = e.unused1;
    core::WriteU16LE(p + 6, e.code);
    core::WriteU32LE(p + 8, e.parameter);
    core::WriteU32LE(p + 12, e.unused2);
}

bool ReadAll(FILE* file, std::vector<unsigned char>& bytes)
{
    unsigned char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
    return !ferror(file);
}

// The engine's own texts (shown in the box's narrow form).
const char* const BadFileCaption = "Ошибка";
const char* const BadFileText =
    "Невозможно загрузить файл с данными!\n Файл испорчен либо сохранен другой версией движка";

void RefuseFile(const std::wstring& path, const char* reason)
{
    diag::CLog::GetInstance()->Write("replay", diag::LogError, "replay file %s refused: %s",
                                     core::ToSystemPath(path).c_str(), reason);
}
} // namespace

// CPlayback

CPlayback* CPlayback::CreateInstance()
{
    return &core::Singleton<CPlayback, Loki::DefaultLifetime>::Instance();
}

CPlayback::CPlayback() : m_Playing(false), m_Next(0), m_StartTime(0), m_AppTime(&RootTime) {}

CPlayback::~CPlayback() {}

// An empty function brings RootTime back, so m_AppTime can be called without a check. Set the
// clock before Start, because m_StartTime is a reading of the clock in use at that moment.
void CPlayback::SetAppTime(AppTimeFunction appTime)
{
    m_AppTime = appTime ? appTime : AppTimeFunction(&RootTime);
}

bool CPlayback::LoadEvents(const std::wstring& path)
{
    core::FilePtr file(core::OpenFileW(path, "rb"));
    if (!file)
        return false;
    std::vector<unsigned char> bytes;
    if (!ReadAll(file.get(), bytes))
    {
        RefuseFile(path, "read error");
        return false;
    }
    if (bytes.size() < ReplayHeaderSize)
    {
        RefuseFile(path, "truncated header");
        return false;
    }
    if (core::ReadI32LE(bytes.data()) != ReplayFileVersion)
    {
        diag::message::ShowA(BadFileCaption, BadFileText);
        return false;
    }
    // The count is checked against the bytes present, never trusted.
    uint64_t count = core::ReadU32LE(bytes.data() + 4);
    // The header check above keeps this subtraction from wrapping below zero. With a count of 3
    // and bytes for only two events, present is 2 and the file is refused; bytes left over after
    // the last whole event refuse it too.
    uint64_t present = (bytes.size() - ReplayHeaderSize) / ReplayEventSize;
    if (count > present || (bytes.size() - ReplayHeaderSize) % ReplayEventSize != 0)
    {
        RefuseFile(path, "truncated: fewer events than its count");
        return false;
    }
    // Past this check count equals present, so the decoding loop stays inside bytes.
    if (count < present)
    {
        RefuseFile(path, "oversized: more events than its count");
        return false;
    }
    // The events loaded before stay until the new file proves good.
    std::vector<ReplayEvent> events;
    events.reserve(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i)
        events.push_back(DecodeEvent(bytes.data() + ReplayHeaderSize + i * ReplayEventSize));
    // m_Next and m_Playing are left as they were; Start is what rewinds to the first new event.
    m_Events.swap(events);
    return true;
}

void CPlayback::Start()
{
    m_Playing = true;
    m_Next = 0;
    m_StartTime = static_cast<float>(m_AppTime());
}

void CPlayback::Step(IReplayInput& input)
{
    if (!m_Playing)
        return;
    // An event goes out only once its time is strictly past. Started at 1000 and stepped at 1101,
    // elapsed is 101: an event at 100 is sent, one at 101 waits for a later Step. A late Step
    // sends everything overdue at once, in list order.
    int elapsed = static_cast<int>(std::trunc(static_cast<float>(m_AppTime()) - m_StartTime));
    while (m_Next < m_Events.size() && m_Events[m_Next].time < elapsed)
        Dispatch(m_Events[m_Next++], input);
    // Playback ends in the same Step that sends the last event; an empty list ends at the first
    // Step.
    if (m_Next >= m_Events.size())
        m_Playing = false;
}

void CPlayback::Dispatch(const ReplayEvent& event, IReplayInput& input)
{
    misc::Vector<int> point(event.X(), event.Y());
    int modifiers = event.Modifiers();
    int code = event.code;
    int parameter = static_cast<int>(event.parameter);
    switch (event.Type())
    {
    case ReplayMouseDown:
        input.SendMouseDown(point, code, modifiers);
        break;
    case ReplayMouseUp:
        input.SendMouseUp(point, code, modifiers);
        break;
    case ReplayMouseMove:
        input.SendMouseMove(point, modifiers);
        // The pointer callback is optional; the input has already received the move when it runs.
        if (m_MovePointer)
            m_MovePointer(point);
        break;
    case ReplayDoubleClick:
        input.SendDoubleClick(point, modifiers);
        break;
    // The wheel value is signed: a scroll down is stored as its 16-bit two's complement.
    case ReplayMouseWheel:
        input.SendMouseWheel(point, static_cast<int16_t>(event.code), modifiers);
        break;
    case ReplayKeyDown:
        input.SendKeyDown(code, modifiers, parameter);
        break;
    case ReplayKeyUp:
        input.SendKeyUp(code, modifiers, parameter);
        break;
    case ReplayChar:
        input.SendChar(code, modifiers, parameter);
        break;
    // An unknown type is skipped, and playback goes on with the next event.
    default:
        break;
    }
}

void CPlayback::DrawIndicator(IReplayCanvas& canvas) const
{
    if (!m_Playing)
        return;
    // The second and third corners coincide, which turns the quad into a triangle pointing right.
    misc::Poly4 triangle(misc::Vector<float>(0, 0), misc::Vector<float>(40, 25), misc::Vector<float>(40, 25),
                         misc::Vector<float>(0, 50));
    canvas.FillPoly4(triangle, graphics::Color(0, 255, 0, 255));
}

// CRecord

CRecord* CRecord::CreateInstance()
{
    return &core::Singleton<CRecord, Loki::DefaultLifetime>::Instance();
}

CRecord::CRecord() : m_Recording(false), m_StartTime(0), m_AppTime(&RootTime) {}

void CRecord::SetAppTime(AppTimeFunction appTime)
{
    m_AppTime = appTime ? appTime : AppTimeFunction(&RootTime);
}

void CRecord::Start()
{
    // Starting again discards whatever was recorded and not yet saved.
    m_Recording = true;
    m_Events.clear();
    m_StartTime = m_AppTime();
}

void CRecord::Add(ReplayEventType type, int code, int modifiers, uint32_t parameter)
{
    if (!m_Recording)
        return;
    ReplayEvent e;
    e.time = m_AppTime() - m_StartTime;
    // Type in the low four bits, modifiers in the high four: type 3 with modifiers 5 gives 0x53.
    // Higher bits of either are dropped.
    e.typeAndModifiers = static_cast<uint8_t>((type & 0x0F) | ((modifiers & 0x0F) << 4));
    e.unused1 = 0;
    // Keeps the low 16 bits: a wheel value of -120 becomes 0xFF88, which Dispatch turns back into
    // -120 through int16_t.
    e.code = static_cast<uint16_t>(code);
    e.parameter = parameter;
    e.unused2 = 0;
    m_Events.push_back(e);
}

void CRecord::AddMouseEvent(ReplayEventType type, const misc::Vector<int>& point, int code, int modifiers)
{
    // For mouse events the parameter carries the position, both coordinates packed into one word;
    // key events use it for their own value.
    Add(type, code, modifiers, PackWords(point.X, point.Y));
}

void CRecord::AddKeyEvent(ReplayEventType type, int code, int modifiers, int parameter)
{
    Add(type, code, modifiers, static_cast<uint32_t>(parameter));
}

bool CRecord::SaveEvents(const std::wstring& path) const
{
    // Sized in full beforehand, so the header and the events are written in place at fixed
    // offsets.
    std::vector<unsigned char> bytes(ReplayHeaderSize + m_Events.size() * ReplayEventSize);
    core::WriteU32LE(bytes.data(), static_cast<uint32_t>(ReplayFileVersion));
    // LoadEvents refuses a file whose count differs from the events that follow, so this must
    // match the loop below.
    core::WriteU32LE(bytes.data() + 4, static_cast<uint32_t>(m_Events.size()));
    for (size_t i = 0; i < m_Events.size(); ++i)
        EncodeEvent(m_Events[i], bytes.data() + ReplayHeaderSize + i * ReplayEventSize);
    // Replaced whole, so that a failed write never leaves half a recording.
    core::CAtomicFile file;
    const std::string systemPath = core::ToSystemPath(path);
    if (file.Save(systemPath, bytes.data(), bytes.size()))
        return true;
    diag::CLog::GetInstance()->Write("replay", diag::LogError, "replay file %s not saved: %s",
                                     systemPath.c_str(), file.LastError().c_str());
    return false;
}

void CRecord::DrawIndicator(IReplayCanvas& canvas) const
{
    if (m_Recording)
        canvas.FillPoly4(misc::Poly4FromRect(misc::Rect<float>(0, 0, 50, 50)),
                         graphics::Color(255, 0, 0, 255));
}
} // namespace replay
} // namespace bw
