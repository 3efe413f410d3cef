// gzip copies of whole files, as the scripts' Compress and Uncompress make
// them.
#pragma once

#include <string>

namespace bw
{
namespace bindings
{
// Level 6. False on an open, read or write failure; a partly written
// destination is left as it is.
bool Compress(const std::wstring& source, const std::wstring& destination);
bool Uncompress(const std::wstring& source, const std::wstring& destination);
} // namespace bindings
} // namespace bw
