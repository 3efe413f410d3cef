// Text, path and file utilities shared by the engine, the game layer and the
// scripts: code-page conversions, XML escaping, path joining, the per-user
// folder, the CRC of a file, gzip copies and the quad mappings of scripts.
//
// Wide text holds one UTF-16 unit per wchar_t; "ANSI" text is UTF-8.
#pragma once

#include "core/geometry.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bw
{
namespace misc
{
// Every conversion result must fit this many units (characters for wide
// text, bytes for narrow text), terminator included; a longer result fails.
const size_t ConversionBufferUnits = 65535;

// A failed conversion gives an empty string. Malformed input (a broken UTF-8
// sequence, a lone surrogate) becomes U+FFFD.
std::wstring AnsiToWide(const std::string& text);
std::wstring Utf8ToWide(const std::string& text);
std::string WideToAnsi(const std::wstring& text);
std::string WideToUtf8(const std::wstring& text);
std::string Utf8ToAnsi(const std::string& text);
// One code point (at most U+10FFFF, no surrogate) as 1 to 4 bytes of UTF-8
// written from out on; returns the end of what was written.
char* PutUtf8(char* out, char32_t value);

// The first length bytes of text equal the whole of word, ASCII letters
// matching either case (tags and attribute names of the loaders).
bool EqualsIgnoringCase(const char* text, size_t length, const char* word);
// The whole of text equals word, ASCII letters matching either case; a null
// text equals nothing.
bool EqualsIgnoringCase(const char* text, const char* word);

// XML attribute and text escaping: & < > " ' as named entities, bytes below
// 0x20 as "&#x%02X;", every other byte unchanged (UTF-8 passes through).
std::string EscapeXml(const std::string& utf8);
std::string EscapeXmlW(const std::wstring& text);
std::string EscapeXmlAnsi(const std::string& ansi);

// Joins name onto dir with one separator ("\" unless dir already ends in a
// separator) and resolves "." and ".." components. The result is limited to
// MaxPath - 1 characters; a longer join gives an empty string.
std::wstring AppendPath(const std::wstring& dir, const std::wstring& name);
// A name from data that can become one folder name inside another folder:
// no "/" or "\", and neither "." nor "..". The empty name passes.
bool IsPlainFolderName(const std::wstring& name);
// A file or folder exists at the path.
bool CheckExistPath(const std::wstring& path);
// $XDG_DATA_HOME, else ~/.local/share; empty when neither can be told.
std::wstring GetAppDataPath();
// Appends the files matching a mask such as L"properties/particles/*.xml".
void ListFiles(std::vector<std::wstring>& list, const std::wstring& mask);
// Kept for callers; folders keep the user's default permissions.
void SetNamedFullAccess(const std::wstring& path, bool inherit);

// CRC of the whole file (see Crc32). False, crc untouched, when the file
// cannot be read (missing, empty, no mapping slot free).
bool CalcFileCRC(const std::wstring& path, int32_t& crc);
// The script form: the CRC as a signed 32-bit number, -1 when the file cannot
// be read (a file whose CRC is all bits set reads as -1 too).
long CalcFileCRC(const wchar_t* path);
// Reflected CRC-32 (polynomial 0xEDB88320) with the register starting at 0 and
// no final inversion: "123456789" gives 0x2DFD2D88.
uint32_t Crc32(const void* data, size_t size, uint32_t crc = 0);

// gzip copies of whole files (level 6). False on an open, read or write
// failure; a partly written destination is left as it is.
bool Compress(const std::wstring& source, const std::wstring& destination);
bool Uncompress(const std::wstring& source, const std::wstring& destination);

// Numbers from outside (data files, scripts, saved games) become ints here:
// every conversion, and every sum and product of the sizes, counts and times
// made from them, saturates at the 32-bit range instead of overflowing.
//
// Numbers of data files, read as atoi does (leading blanks, sign, decimal
// digits; 0 for text that is none) but saturated to the 32-bit range; with
// clamped, whether the text's number lay beyond it.
int32_t ParseSaturatedInt(const char* text);
int32_t ParseSaturatedInt(const char* text, bool* clamped);
// A double as an int, truncated toward zero and clamped to the 32-bit range;
// NaN gives 0.
int32_t SaturateToInt(double value);
// A wider integer clamped to the 32-bit range.
int32_t ClampToInt(long long value);
int32_t SaturatedAdd(int32_t a, int32_t b);
int32_t SaturatedSub(int32_t a, int32_t b);
int32_t SaturatedMul(int32_t a, int32_t b);

// Geometry helpers of the scripts (float values).

// sqrt(x² + y²), computed in double.
float CalculateFloatVectorModule(const Vector<float>& v);
Poly4 Poly4FromPoints(const Vector<float>& a, const Vector<float>& b, const Vector<float>& c,
                      const Vector<float>& d);
// The point at (u, v) of the quad: u runs along p0 -> p1 (and p3 -> p2), v
// along p0 -> p3 (and p1 -> p2).
Vector<float> Poly4ConvertToAbsPos(const Poly4& poly, const Vector<float>& uv);
// The (u, v) of a point of the quad; the inverse of Poly4ConvertToAbsPos.
Vector<float> Poly4ConvertToLocalPos(const Poly4& poly, const Vector<float>& point);
// The parameter along a -> b (and c -> d) of point in the quad whose opposite
// edges are a -> b and c -> d.
float SolveQuadParameter(const Vector<float>& a, const Vector<float>& b, const Vector<float>& c,
                         const Vector<float>& d, const Vector<float>& point);
} // namespace misc
} // namespace bw
