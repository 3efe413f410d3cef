// Whole numbers of the game's settings: the whole text must be one.
#pragma once

#include <string>

namespace game
{
// True, with the value (saturated to the 32-bit range), when the text is an
// optional sign followed by decimal digits and nothing else.
bool ReadWholeNumber(const std::string& text, int* value);
} // namespace game
