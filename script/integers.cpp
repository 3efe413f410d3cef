/*
 * Turns a number that has no integer of the wanted width into the text of a thrown range error.
 */
#include "script/integers.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace raderero
{
namespace detail
{
void RefuseScriptNumber(double value, int bits, bool isFloat)
{
    char text[64];
    if (value != value)
        std::snprintf(text, sizeof(text), "nan"); // of either sign
    else if (!isFloat)
        std::snprintf(text, sizeof(text), "%.14g", value); // as Lua shows it
    else
        for (int digits = 1; digits <= 9; ++digits)
        {
            // Digits are added until the text reads back as the same float: 1.5e10f fails as one
            // digit and stops at 1.5e+10.
            std::snprintf(text, sizeof(text), "%.*g", digits, value);
            if (std::strtof(text, nullptr) == static_cast<float>(value))
                break;
        }
    throw std::range_error(std::string("the number ") + text + " has no " + std::to_string(bits) +
                           "-bit integer value");
}
} // namespace detail
} // namespace raderero
