#include "core/numberreader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace bw
{
namespace diag
{
namespace
{
// What strtoll or strtod made of the text.
enum class Scanned
{
    Nothing,  // no number at its start
    Unusable, // NaN or an infinity spelt out
    Number    // a number, perhaps beyond the range
};

template <typename T> struct Scan
{
    Scanned scanned;
    const char* end; // behind what was read
    T value;         // clamped to the range
    bool beyond;     // the number lay outside the range
};

// Whether the text is no more than the number the rule allows.
bool StandsAlone(const char* text, const char* end, NumberRule rule)
{
    switch (rule)
    {
    case NumberRule::Exact:
        return !std::isspace(static_cast<unsigned char>(*text)) && *end == 0;
    case NumberRule::Whole:
        return *end == 0;
    case NumberRule::Leading:
        break;
    }
    return *SkipBlanks(end) == 0;
}

Scan<long long> ScanInt(const char* text, long long low, long long high, int base)
{
    char* end = nullptr;
    errno = 0;
    const long long read = std::strtoll(text, &end, base);
    const long long value = std::max(low, std::min(high, read));
    // strtoll stops at its own range: beyond it is beyond any range.
    return Scan<long long>{end == text ? Scanned::Nothing : Scanned::Number, end, value,
                           errno == ERANGE || value != read};
}

Scan<float> ScanFloat(const char* text, float low, float high)
{
    char* end = nullptr;
    errno = 0;
    const double read = std::strtod(text, &end);
    if (end == text)
        return Scan<float>{Scanned::Nothing, end, 0, false};
    // An infinity overflowed (a range error) or was spelt out (none).
    if (std::isnan(read) || (std::isinf(read) && errno != ERANGE))
        return Scan<float>{Scanned::Unusable, end, 0, false};
    const double value = std::max(double(low), std::min(double(high), read));
    return Scan<float>{Scanned::Number, end, float(value), value != read};
}

std::string Shown(long long value)
{
    return std::to_string(value);
}
std::string Shown(float value)
{
    return DataFloatText(value);
}

// alone: the text is no more than the number its rule allows.
template <typename T> NumberRead<T> Judge(const Scan<T>& scan, bool alone, bool leading, T fallback)
{
    NumberRead<T> read{fallback, nullptr, std::string()};
    const bool number = scan.scanned == Scanned::Number;
    if (!number || !alone)
    {
        read.problem = NotANumber;
        if (number && leading)
            read.value = scan.value;
    }
    else
    {
        read.value = scan.value;
        read.problem = scan.beyond ? OutOfRange : nullptr;
    }
    if (read.problem)
        read.used = Shown(read.value);
    return read;
}

template <typename T>
NumberRead<T> JudgeText(const char* text, NumberRule rule, const Scan<T>& scan, T fallback)
{
    return Judge(scan, StandsAlone(text, scan.end, rule), rule == NumberRule::Leading, fallback);
}

template <typename T> Scan<T> Empty(T low, T high, EmptyText empty)
{
    if (empty == EmptyText::NoNumber)
        return Scan<T>{Scanned::Nothing, "", T(0), false};
    const T value = std::max(low, std::min(high, T(0)));
    return Scan<T>{Scanned::Number, "", value, value != 0};
}
} // namespace

NumberRead<long long> ReadDataInt(const char* text, NumberRule rule, long long low, long long high,
                                  long long fallback, int base, EmptyText empty)
{
    const Scan<long long> scan = *text ? ScanInt(text, low, high, base) : Empty(low, high, empty);
    return JudgeText(text, rule, scan, fallback);
}

NumberRead<float> ReadDataFloat(const char* text, NumberRule rule, float low, float high, float fallback,
                                EmptyText empty)
{
    const Scan<float> scan = *text ? ScanFloat(text, low, high) : Empty(low, high, empty);
    return JudgeText(text, rule, scan, fallback);
}

NumberRead<uint32_t> ReadDataArgb(const char* text, EmptyText empty)
{
    const NumberRead<long long> read =
        ReadDataInt(text, NumberRule::Leading, LLONG_MIN, LLONG_MAX, 0, 10, empty);
    const uint32_t bits = static_cast<uint32_t>(static_cast<unsigned long long>(read.value));
    const bool inside = read.value >= INT32_MIN && read.value <= static_cast<long long>(UINT32_MAX);
    const char* problem = read.problem ? read.problem : inside ? nullptr : OutOfRange;
    return NumberRead<uint32_t>{bits, problem,
                                problem ? std::to_string(static_cast<int32_t>(bits)) : std::string()};
}

NumberRead<float> ReadDataFloatAt(const char* text, const char** end, float low, float high, float fallback)
{
    const Scan<float> scan = ScanFloat(text, low, high);
    *end = scan.end;
    // What follows the number is the rest of the list, the caller's.
    return Judge(scan, true, true, fallback);
}

const char* SkipBlanks(const char* text)
{
    while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n')
        ++text;
    return text;
}

std::string DataFloatText(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", double(value));
    return text;
}
} // namespace diag
} // namespace bw
