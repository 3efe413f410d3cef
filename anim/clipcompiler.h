// Compiles clip XML into clip bodies and the bodies into a table image (the
// layout of cliptable.h).
//
// A file holds top-level "Clip" elements (id, x, y, w, h: the view); their
// object elements are "path" (direct children only), "image", "particle",
// "clip" and "text" at any depth, each with "kp" key points, "sd" sound points
// and, in a path, "p" path points. A later clip with an id replaces an
// earlier one. A value not stored as written (a number that is not one or is
// beyond its range, a flag that is not "true" or "false", a text cut to its
// room), a duplicate clip or object id, a "path" that names no path of the
// clip and a "clip_id" that names no clip of the table are reported once with
// file, element and attribute. Input outside the format is skipped with a log
// line on
// channel "anim": an object with more than 255 key, sound or path points, an
// id longer than 87 characters (the whole clip when it is the clip's), an
// object inside an object, a "Clip" inside a clip, points outside an object
// and path points outside a path. A text longer than 55 bytes is cut at a
// character boundary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "anim/cliptable.h"
#include "core/xml.h"
#include "core/xmlplace.h"

namespace bw
{
namespace misc
{
namespace anim
{
class CClipCompiler
{
public:
    CClipCompiler();

    // Compiles the clips of one XML document; false when the reader stopped
    // at an error (the clips finished before it stay). source names the
    // document in log lines.
    bool Compile(const void* data, size_t size, const char* source);

    size_t GetClipCount() const { return m_Bodies.size(); }
    // The table image of every clip compiled so far.
    std::vector<uint8_t> BuildTable() const;

    // The reader's callbacks; context is the compiler.
    static void OnElementStart(void* context, core::XmlLevel* levels, int depth);
    static void OnAttribute(void* context, core::XmlLevel* levels, int depth, const core::XmlSpan& name,
                            const core::XmlSpan& value, bool utf8);
    static void OnStartTagEnd(void* context, core::XmlLevel* levels, int depth);
    static void OnElementEnd(void* context, core::XmlLevel* levels, int depth);

private:
    enum Role
    {
        RoleNone,
        RoleClip,
        RoleObject,
        RoleKey,
        RoleSound,
        RolePathPoint
    };

    // The open object: its fixed part (header and type data) and its points.
    struct Draft
    {
        uint32_t type = 0;
        int depth = -1;
        std::vector<uint8_t> fixed;
        std::vector<uint8_t> pathPoints, keys, sounds;
    };

    // The open clip's object ids by kind, and the paths its objects follow
    // and the clips they show, with the objects' places.
    struct ClipRefs
    {
        std::set<std::string> paths, objects;
        std::vector<std::pair<std::string, std::string>> followed;
        std::vector<std::pair<ClipId, std::string>> shown;
    };

    void StartElement(const std::string& name, int depth);
    void Attribute(const std::string& name, const std::string& value, int depth);
    void StartTagEnd(int depth);
    void NoteRefs(const Draft& d);
    void EndElement(int depth);

    Role StartPoint(const std::string& name, int depth);
    void StartClip(int depth);
    void StartObject(uint32_t type, int depth);
    void FinishObject();
    void FinishClip();
    // Drops the open object (or, with no object open, the clip) and skips
    // the element's subtree.
    void Reject(int depth, const char* why);
    void Skip(int depth, const char* why);
    std::string Where() const;
    uint8_t* FieldBase(Role role);

    std::string m_Source;
    core::CXmlPlaces m_Places;
    // The attributes of the start tag being read.
    std::vector<std::pair<std::string, std::string>> m_Attributes;
    ClipRefs m_Refs;
    // The clips that the finished clips' objects show.
    std::vector<std::pair<ClipId, std::string>> m_Shown;
    bool m_ClipOpen;
    std::vector<uint8_t> m_Body;
    Draft m_Object;
    bool m_ObjectOpen;
    Role m_Roles[core::XmlMaxDepth + 1];
    // Elements deeper than this are skipped; -1: none.
    int m_SkipDepth;
    std::map<ClipId, std::vector<uint8_t>, StringLess> m_Bodies;
};
} // namespace anim
} // namespace misc
} // namespace bw
