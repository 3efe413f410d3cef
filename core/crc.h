// The CRC-32 of bytes and of whole files (the game stores it beside its saves).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace bw
{
namespace misc
{
// Reflected CRC-32 (polynomial 0xEDB88320) with the register starting at 0 and
// no final inversion: "123456789" gives 0x2DFD2D88.
uint32_t Crc32(const void* data, size_t size, uint32_t crc = 0);
// CRC of the whole file (see Crc32). False, crc untouched, when the file
// cannot be read (missing, empty, no mapping slot free).
bool CalcFileCRC(const std::wstring& path, int32_t& crc);
// The script form: the CRC as a signed 32-bit number, -1 when the file cannot
// be read (a file whose CRC is all bits set reads as -1 too).
long CalcFileCRC(const wchar_t* path);
} // namespace misc
} // namespace bw
