// Minimal streaming XML writer: CXmlWriter collects the text in memory and
// saves it in one go; CXmlElement writes one element's start tag, attributes
// and end tag onto a writer. No tree and no indentation: every tag ends its
// own line ("\n").
#pragma once

#include "core/color.h"
#include "core/geometry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bw
{
namespace misc
{
class CXmlWriter
{
public:
    static const size_t ChunkBytes = 262144;

    // With the flag, starts with <?xml version="1.0" encoding="UTF-8"?>.
    explicit CXmlWriter(bool withDeclaration);
    CXmlWriter(const CXmlWriter&) = delete;
    CXmlWriter& operator=(const CXmlWriter&) = delete;

    // The bytes unchanged; a negative length means up to the terminator.
    void Write(const char* text, int length = -1);
    // As UTF-8, XML-escaped (& < > " ' as entities, controls as &#x%02X;).
    void Write(const wchar_t* text);

    // The CRC-32 (misc::Crc32) of the text written so far: what CalcFileCRC
    // gives for the saved file.
    uint32_t TextCrc32() const;

    // Replaces the file as a whole (see CAtomicFile). A failure is logged on
    // channel "xmlwriter" at level 3 and returns false; the old file is then
    // left as it was.
    bool SaveToFile(const wchar_t* path) const;

private:
    std::vector<std::unique_ptr<char[]>> m_Chunks;
    size_t m_Used; // bytes of the last chunk in use
};

class CXmlElement
{
public:
    // A top-level element: writes "<name " (the element keeps a copy of name).
    CXmlElement(CXmlWriter& writer, const char* name);
    // A child: closes the parent's start tag first when this is its first
    // child.
    CXmlElement(CXmlElement& parent, const char* name);

    // name="value" and a blank; the value is written as given (the caller
    // escapes it). Ignored, with a warning in the log, once the start tag is
    // closed: it would land in the element's content.
    void Attr(const char* name, const char* value);
    // The same with the value converted to UTF-8 and escaped.
    void AttrW(const char* name, const wchar_t* value);
    // Closes the element once: "/>" without children, else "</name>". Later
    // calls do nothing. Children are flushed before their parent.
    void Flush();

private:
    // "<name ".
    void WriteStartTag();
    bool CanTakeAttribute(const char* name) const;
    // The bytes as given (char) or converted and escaped (wchar_t).
    template <typename Char> void WriteAttribute(const char* name, const Char* value);

    std::string m_Name;
    bool m_HasChildren;
    bool m_Closed;
    CXmlWriter* m_Writer;
};

// XML attribute and text escaping: & < > " ' as named entities, bytes below
// 0x20 as "&#x%02X;", every other byte unchanged (UTF-8 passes through).
std::string EscapeXml(const std::string& utf8);
std::string EscapeXmlW(const std::wstring& text);
std::string EscapeXmlAnsi(const std::string& ansi);

// Attribute texts in the forms the readers expect. Each returns one buffer
// (per thread) that the next call of any of them overwrites.
const char* XmlFormatInt(int value);
// 3 decimals when the value has a fractional part (in thousandths), else 0.
const char* XmlFormatFloat(float value);
const char* XmlFormatVector(const Vector<float>& value);
// The signed decimal of 0xAARRGGBB, as Color::FromString reads it.
const char* XmlFormatColor(const graphics::Color& value);
const char* XmlFormatBool(bool value);
} // namespace misc
} // namespace bw
