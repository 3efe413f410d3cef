// Where the graphics tables' XML loaders stand while they read, for their
// reports (core/datareport.h): the file, then the open elements from the
// root down, each with its key when it has one,
//   properties/resources.xml: resources/group[menu]/image[title]
// and the numbers of their attributes read as the data write them, with what
// was wrong with the text.
#pragma once

#include "core/xml.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bw
{
namespace graphics
{
class CXmlPlace
{
public:
    CXmlPlace(const char* channel, std::string file);

    // At an element's begin: its name at that depth, with no key yet.
    void Enter(const core::XmlLevel* levels, int depth);
    // The text that names the element at depth among its kind (its "id").
    void SetKey(int depth, const char* text, size_t length);
    // "file: root/element[key]/..." down to depth.
    std::string Where(int depth) const;

    // Told at once, for the element at depth.
    void Report(int depth, const char* attribute, const char* problem, const std::string& found,
                const std::string& used);
    // Told when the element's start tag ends, so that the place names the
    // key of an element whose id comes after the attribute.
    void Hold(int depth, const char* attribute, const char* problem, const std::string& found,
              const std::string& used);
    void Flush(int depth);
    // While deferred, what is told is kept instead, until Tell (which
    // tells it) or Drop: for a loader that learns only at the end whether
    // its file is the kind it reads.
    void Defer() { m_Deferred = true; }
    void Tell();
    void Drop();

private:
    struct Level
    {
        std::string name, key;
    };
    struct Held
    {
        int depth;
        std::string attribute, problem, found, used;
    };
    const char* m_Channel;
    std::string m_File;
    std::vector<Level> m_Levels;
    std::vector<Held> m_Held;
    bool m_Deferred = false;
    std::vector<std::pair<std::string, Held>> m_Kept; // where, and what
};

// How the text of a number stood.
enum class NumberText
{
    Whole,      // a number and nothing else, inside the range (or empty: 0)
    NotANumber, // not all of it a number: what the C library reads of it
    OutOfRange  // clamped to the range
};

// An integer as atoi reads it (leading blanks, sign, digits; 0 for none),
// clamped to [low, high] (at most the 32-bit range on either side, or the
// unsigned 32-bit range above); base 0 reads as scanf's %i does (a leading
// 0x hexadecimal, a leading 0 octal).
NumberText ReadIntText(const char* text, long long low, long long high, long long* value, int base = 10);
NumberText ReadIntText(const char* text, long long low, long long high, int32_t* value);
// A decimal number as atof reads it, clamped to [low, high]; text that is
// none, NaN and the infinities read as 0 (clamped into the range).
NumberText ReadFloatText(const char* text, float low, float high, float* value);
// The problem of the report for a text that was not whole.
const char* ProblemOf(NumberText read);
// A float as the reports show it.
std::string FloatText(float value);
} // namespace graphics
} // namespace bw
