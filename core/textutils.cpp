/*
 * Compares text for equality with only A to Z folded, so the locale plays no part.
 */
#include "core/textutils.h"

#include <cstring>

namespace bw
{
namespace misc
{
bool EqualsIgnoringCase(const char* text, size_t length, const char* word)
{
    auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    // The terminator check stops before word is read past its end.
    for (size_t i = 0; i < length; ++i)
        if (!word[i] || fold(text[i]) != fold(word[i]))
            return false;
    return word[length] == 0;
}

bool EqualsIgnoringCase(const char* text, const char* word)
{
    return text && EqualsIgnoringCase(text, std::strlen(text), word);
}
} // namespace misc
} // namespace bw
