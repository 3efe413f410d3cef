/*
 * Takes a text only if at least one digit follows the optional sign, and leaves *value untouched
 * otherwise.
 */
#include "game/numbers.h"

#include "core/numbers.h"

namespace game
{
bool ReadWholeNumber(const std::string& text, int* value)
{
    size_t digits = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (digits == text.size() || text.find_first_not_of("0123456789", digits) != std::string::npos)
        return false;
    *value = bw::misc::ParseSaturatedInt(text.c_str());
    return true;
}
} // namespace game
