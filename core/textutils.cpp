#include "core/textutils.h"

#include "core/fsutils.h"
#include "core/mappedfile.h"
#include "platform/win32/utf8.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bw
{
namespace misc
{
namespace
{
using platform::ReplacementCharacter;

void AppendUtf16(std::wstring& out, char32_t value)
{
    char16_t units[2];
    const int count = platform::ToUtf16(value, units);
    for (int i = 0; i < count; ++i)
        out.push_back(static_cast<wchar_t>(units[i]));
}

// Reads one code point from UTF-16 units; a lone surrogate (or a unit beyond
// 16 bits) gives U+FFFD.
char32_t DecodeUtf16(const std::wstring& text, size_t& pos)
{
    const uint32_t unit = static_cast<uint32_t>(text[pos++]);
    if (unit > 0xFFFF || (unit >= 0xDC00 && unit <= 0xDFFF))
        return ReplacementCharacter;
    if (unit < 0xD800 || unit > 0xDBFF)
        return unit;
    if (pos >= text.size())
        return ReplacementCharacter;
    const uint32_t low = static_cast<uint32_t>(text[pos]);
    if (low < 0xDC00 || low > 0xDFFF)
        return ReplacementCharacter;
    ++pos;
    return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
}

void AppendUtf8(std::string& out, char32_t value)
{
    char bytes[4];
    out.append(bytes, PutUtf8(bytes, value));
}

template <class Text> Text WithinConversionBuffer(Text text)
{
    if (text.size() >= ConversionBufferUnits)
        text.clear();
    return text;
}

const size_t GzipBlockSize = 32768;
} // namespace

std::wstring Utf8ToWide(const std::string& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();)
        AppendUtf16(out, platform::DecodeUtf8(text.data(), text.size(), pos));
    return WithinConversionBuffer(std::move(out));
}

std::string WideToUtf8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();)
        AppendUtf8(out, DecodeUtf16(text, pos));
    return WithinConversionBuffer(std::move(out));
}

std::wstring AnsiToWide(const std::string& text)
{
    return Utf8ToWide(text);
}

std::string WideToAnsi(const std::wstring& text)
{
    return WideToUtf8(text);
}

std::string Utf8ToAnsi(const std::string& text)
{
    if (text.empty())
        return text;
    const std::wstring wide = Utf8ToWide(text);
    return wide.empty() ? std::string() : WideToAnsi(wide);
}

char* PutUtf8(char* out, char32_t value)
{
    if (value < 0x80)
    {
        *out++ = static_cast<char>(value);
        return out;
    }
    if (value < 0x800)
        *out++ = static_cast<char>(0xC0 | (value >> 6));
    else if (value < 0x10000)
    {
        *out++ = static_cast<char>(0xE0 | (value >> 12));
        *out++ = static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    }
    else
    {
        *out++ = static_cast<char>(0xF0 | (value >> 18));
        *out++ = static_cast<char>(0x80 | ((value >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    }
    *out++ = static_cast<char>(0x80 | (value & 0x3F));
    return out;
}

bool EqualsIgnoringCase(const char* text, size_t length, const char* word)
{
    auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < length; ++i)
        if (!word[i] || fold(text[i]) != fold(word[i]))
            return false;
    return word[length] == 0;
}

bool EqualsIgnoringCase(const char* text, const char* word)
{
    return text && EqualsIgnoringCase(text, std::strlen(text), word);
}

std::string EscapeXml(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            if (byte < 0x20)
            {
                char reference[8];
                std::snprintf(reference, sizeof reference, "&#x%02X;", byte);
                out += reference;
            }
            else
            {
                out.push_back(c);
            }
        }
    }
    return out;
}

std::string EscapeXmlW(const std::wstring& text)
{
    return EscapeXml(WideToUtf8(text));
}

std::string EscapeXmlAnsi(const std::string& ansi)
{
    return EscapeXmlW(AnsiToWide(ansi));
}

std::wstring AppendPath(const std::wstring& dir, const std::wstring& name)
{
    std::wstring path = dir;
    if (!core::AppendPathInPlace(path, name))
        return std::wstring();
    return path;
}

bool IsPlainFolderName(const std::wstring& name)
{
    return name.find_first_of(L"/\\") == std::wstring::npos && name != L"." && name != L"..";
}

bool CheckExistPath(const std::wstring& path)
{
    return core::IsPathExists(path);
}

std::wstring GetAppDataPath()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // The base-directory rules ignore a relative XDG_DATA_HOME.
    if (dataHome && dataHome[0] == '/')
        return Utf8ToWide(dataHome);
    const char* home = std::getenv("HOME");
    if (!home || !home[0])
        return std::wstring();
    return Utf8ToWide(std::string(home) + "/.local/share");
}

void ListFiles(std::vector<std::wstring>& list, const std::wstring& mask)
{
    core::ListFilesByMask(list, mask);
}

void SetNamedFullAccess(const std::wstring& path, bool inherit)
{
    core::GrantFullAccess(path, inherit);
}

int32_t ParseSaturatedInt(const char* text)
{
    return ParseSaturatedInt(text, nullptr);
}

int32_t ParseSaturatedInt(const char* text, bool* clamped)
{
    // strtoll saturates at its own range: beyond it is beyond ours too.
    const long long value = std::strtoll(text, nullptr, 10);
    const int32_t result = ClampToInt(value);
    if (clamped)
        *clamped = result != value;
    return result;
}

int32_t SaturateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int32_t>(std::max<double>(INT32_MIN, std::min<double>(INT32_MAX, value)));
}

int32_t ClampToInt(long long value)
{
    return static_cast<int32_t>(std::max<long long>(INT32_MIN, std::min<long long>(INT32_MAX, value)));
}

int32_t SaturatedAdd(int32_t a, int32_t b)
{
    return ClampToInt(static_cast<long long>(a) + b);
}

int32_t SaturatedSub(int32_t a, int32_t b)
{
    return ClampToInt(static_cast<long long>(a) - b);
}

int32_t SaturatedMul(int32_t a, int32_t b)
{
    return ClampToInt(static_cast<long long>(a) * b);
}

uint32_t Crc32(const void* data, size_t size, uint32_t crc)
{
    // zlib inverts the register before and after; inverting around its call
    // leaves the plain register update.
    return ~static_cast<uint32_t>(crc32_z(~crc, static_cast<const Bytef*>(data), size));
}

bool CalcFileCRC(const std::wstring& path, int32_t& crc)
{
    uint32_t size = 0;
    const void* view = core::MapFileW(path, &size);
    if (!view)
        return false;
    crc = static_cast<int32_t>(Crc32(view, size));
    core::UnmapFile(view);
    return true;
}

long CalcFileCRC(const wchar_t* path)
{
    int32_t crc = -1;
    if (path)
        CalcFileCRC(std::wstring(path), crc);
    return crc;
}

bool Compress(const std::wstring& source, const std::wstring& destination)
{
    core::FilePtr in(core::OpenFileW(source, "rb"));
    if (!in)
        return false;
    gzFile out = gzopen(core::ToSystemPath(destination).c_str(), "wb6");
    if (!out)
        return false;
    std::vector<char> block(GzipBlockSize);
    bool ok = true;
    for (;;)
    {
        const size_t read = std::fread(block.data(), 1, block.size(), in.get());
        if (read == 0)
        {
            ok = !std::ferror(in.get());
            break;
        }
        if (gzwrite(out, block.data(), static_cast<unsigned>(read)) != static_cast<int>(read))
        {
            ok = false;
            break;
        }
    }
    // The last block reaches the disk only when the stream closes.
    if (gzclose(out) != Z_OK)
        ok = false;
    return ok;
}

bool Uncompress(const std::wstring& source, const std::wstring& destination)
{
    gzFile in = gzopen(core::ToSystemPath(source).c_str(), "rb");
    if (!in)
        return false;
    core::FilePtr out(core::OpenFileW(destination, "wb"));
    if (!out)
    {
        gzclose(in);
        return false;
    }
    std::vector<char> block(GzipBlockSize);
    bool ok = true;
    for (;;)
    {
        const int read = gzread(in, block.data(), static_cast<unsigned>(block.size()));
        if (read <= 0)
        {
            // A stream cut short ends quietly with Z_BUF_ERROR.
            int error = Z_OK;
            gzerror(in, &error);
            ok = read == 0 && error != Z_BUF_ERROR;
            break;
        }
        if (std::fwrite(block.data(), 1, static_cast<size_t>(read), out.get()) != static_cast<size_t>(read))
        {
            ok = false;
            break;
        }
    }
    gzclose(in);
    if (std::fclose(out.release()) != 0)
        ok = false;
    return ok;
}
namespace
{
const float CornerDistanceSqr = 0.01f;
const float FlatQuadratic = 0.001f;

float DistanceSqr(const Vector<float>& a, const Vector<float>& b)
{
    return (a - b).ModSqr();
}

float Distance(const Vector<float>& a, const Vector<float>& b)
{
    return CalculateFloatVectorModule(a - b);
}

// a-c parallel to b-d: the parameter is the distance from a along the
// perpendicular onto b-d, signed by the side of a.
float SolveTrapezoidParameter(const Vector<float>& a, const Vector<float>& b, const Vector<float>& d,
                              const Vector<float>& point)
{
    const Vector<float> foot = GetOrthogonalPos(b, d, a);
    const Vector<float> q = GetOrthogonalPos(a, foot, point);
    float t = Distance(a, q) / Distance(a, foot);
    const float beyond = DistanceSqr(foot, q);
    if (DistanceSqr(a, foot) < beyond && DistanceSqr(a, q) < beyond)
        t = -t;
    return t;
}

float DistanceToParameterSegment(const Vector<float>& a, const Vector<float>& b, const Vector<float>& c,
                                 const Vector<float>& d, const Vector<float>& point, float t)
{
    const Vector<float> from = a + (b - a) * t;
    const Vector<float> to = c + (d - c) * t;
    return DistanceSqr(point, GetNearestSegmentPos(from, to, point));
}
} // namespace

float CalculateFloatVectorModule(const Vector<float>& v)
{
    const double x = v.X, y = v.Y;
    return static_cast<float>(std::sqrt(x * x + y * y));
}

Poly4 Poly4FromPoints(const Vector<float>& a, const Vector<float>& b, const Vector<float>& c,
                      const Vector<float>& d)
{
    return Poly4(a, b, c, d);
}

Vector<float> Poly4ConvertToAbsPos(const Poly4& poly, const Vector<float>& uv)
{
    const Vector<float>* p = poly.Points;
    const Vector<float> a = p[0] + (p[1] - p[0]) * uv.X;
    const Vector<float> b = p[3] + (p[2] - p[3]) * uv.X;
    const Vector<float> c = p[0] + (p[3] - p[0]) * uv.Y;
    const Vector<float> d = p[1] + (p[2] - p[1]) * uv.Y;
    Vector<float> result = a;
    GetLinesIntersect(a, b, c, d, result);
    return result;
}

Vector<float> Poly4ConvertToLocalPos(const Poly4& poly, const Vector<float>& point)
{
    const Vector<float>* p = poly.Points;
    return Vector<float>(SolveQuadParameter(p[0], p[1], p[3], p[2], point),
                         SolveQuadParameter(p[0], p[3], p[1], p[2], point));
}

float SolveQuadParameter(const Vector<float>& a, const Vector<float>& b, const Vector<float>& c,
                         const Vector<float>& d, const Vector<float>& point)
{
    if (DistanceSqr(point, a) < CornerDistanceSqr || DistanceSqr(point, c) < CornerDistanceSqr)
        return 0;
    if (DistanceSqr(point, b) < CornerDistanceSqr || DistanceSqr(point, d) < CornerDistanceSqr)
        return 1;
    Vector<float> crossing;
    if (!GetLinesIntersect(a, c, b, d, crossing))
        return SolveTrapezoidParameter(a, b, d, point);

    // The bilinear map a + (b-a)t + e s + g t s = point gives k t² + m t + n = 0.
    const Vector<float> ab = b - a;
    const Vector<float> e = c - a;
    const Vector<float> g = d - c - b + a;
    const Vector<float> w = point - a;
    const float k = ab.Y * g.X - ab.X * g.Y;
    const float m = w.X * g.Y - ab.X * e.Y + ab.Y * e.X - w.Y * g.X;
    const float n = w.X * e.Y - w.Y * e.X;
    if (std::fabs(k) < FlatQuadratic)
    {
        // a-b parallel to c-d: the equation is linear.
        return std::fabs(m) < FlatQuadratic ? 0.5f : -n / m;
    }
    // A point outside every consistent mapping has no real root: take the
    // nearest (the parabola's vertex).
    const float s = std::sqrt(std::max(0.0f, m * m - 4 * k * n));
    const float t1 = (s - m) / (2 * k);
    const float t2 = (-m - s) / (2 * k);
    const float d1 = DistanceToParameterSegment(a, b, c, d, point, t1);
    const float d2 = DistanceToParameterSegment(a, b, c, d, point, t2);
    return d1 < d2 ? t1 : t2;
}
} // namespace misc
} // namespace bw
