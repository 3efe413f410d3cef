/*
 * Cuts the format into pieces, formats each directive by its own call into one reused buffer and
 * joins the results in order, remembering which numbers are spent and whether the text is.
 */
#include "bindings/scriptformat.h"

#include "core/fsutils.h"

#include <algorithm>
#include <cwchar>
#include <vector>

namespace bw
{
namespace bindings
{
std::wstring FormatScriptText(const std::wstring& format, const std::wstring* text, const int* numbers,
                              int count, size_t capacity)
{
    // The limit below is capacity - 1, which would wrap round for 0.
    if (capacity == 0)
        return std::wstring();
    std::wstring result;
    std::vector<wchar_t> buffer(capacity);
    int next = 0;
    bool textUsed = false;
    for (size_t i = 0; i < format.size() && result.size() < capacity - 1;)
    {
        size_t end = i + 1;
        if (format[i] == L'%' && end < format.size())
        {
            if (format[end] == L'%')
                ++end;
            else
                while (end < format.size() && std::wcschr(L"-+ #0123456789.l", format[end]))
                    ++end;
            // Takes in the conversion letter: for "%-5d" end has stopped at 3 and becomes 4.
            end = std::min(end + 1, format.size());
        }
        const std::wstring piece = format.substr(i, end - i);
        i = end;
        if (piece.size() < 2 || piece[0] != L'%')
        {
            result += piece;
            continue;
        }
        switch (piece.back())
        {
        case L's':
            core::WideSprintf(buffer.data(), capacity, piece.c_str(),
                              text && !textUsed ? text->c_str() : L"");
            textUsed = true;
            break;
        case L'f':
            core::WideSprintf(buffer.data(), capacity, piece.c_str(), 0.0);
            break;
        case L'd':
        case L'i':
            // next moves only while it is below count, so surplus directives read nothing from
            // numbers.
            core::WideSprintf(buffer.data(), capacity, piece.c_str(), next < count ? numbers[next++] : 0);
            break;
        default:
            core::WideSprintf(buffer.data(), capacity, piece.c_str(), 0);
        }
        result += buffer.data();
    }
    // The loop tests the length only before a piece: with capacity 8, 6 characters and a piece of
    // 5 make 11, cut here to 7.
    if (result.size() > capacity - 1)
        result.resize(capacity - 1);
    return result;
}
} // namespace bindings
} // namespace bw
