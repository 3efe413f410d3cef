// Where the graphics tables' XML loaders stand while they read, for their
// reports (core/datareport.h): the file, then the open elements from the
// root down, each with its key when it has one,
//   properties/resources.xml: resources/group[menu]/image[title]
#pragma once

#include "core/xml.h"

#include <cstddef>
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
} // namespace graphics
} // namespace bw
