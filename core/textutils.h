// Comparisons of text.
#pragma once

#include <cstddef>

namespace bw
{
namespace misc
{
// The first length bytes of text equal the whole of word, ASCII letters
// matching either case (tags and attribute names of the loaders).
bool EqualsIgnoringCase(const char* text, size_t length, const char* word);
// The whole of text equals word, ASCII letters matching either case; a null
// text equals nothing.
bool EqualsIgnoringCase(const char* text, const char* word);
} // namespace misc
} // namespace bw
