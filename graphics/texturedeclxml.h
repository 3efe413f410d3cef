// Builds the texture declaration table from the XML declarations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bw
{
namespace graphics
{
// Parses "properties/resources.xml" bytes into a table laid out as
// texturedecl.h describes. False (with a log line) when the XML has no
// declaration or the table would exceed its 16 MB limit; declarations that
// do not fit the table's records are left out and logged.
bool BuildTextureTable(const char* xml, size_t size, std::vector<uint8_t>& table);
} // namespace graphics
} // namespace bw
