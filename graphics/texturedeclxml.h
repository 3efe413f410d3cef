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
// declaration or the table would exceed its 16 MB limit. Declarations that
// do not fit the table's records are left out, values it cannot take as they
// stand are clamped or replaced, duplicate ids, unknown attributes and
// elements ignored: each is told once (core/datareport.h), naming the file,
// the element by its path and ids, and the attribute. The attributes of an
// element the table does not read are not read either.
bool BuildTextureTable(const char* xml, size_t size, std::vector<uint8_t>& table);
} // namespace graphics
} // namespace bw
