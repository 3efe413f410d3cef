// The engine's one XML reader: event-driven, in place over a memory buffer.
//
// Names, attribute values and texts are handed to the callbacks as pointers
// into the buffer (not terminated); only values and texts holding "&" are
// decoded, into a scratch buffer that lives for the callback. The dialect:
// the XML declaration comes first; text is delivered only for elements
// without child elements or comments; end tags are not matched against their
// start tags; names are XML names (letters, digits, "_", ":", "-", ".", and
// non-ASCII bytes); known references are &lt; &gt; &amp; &quot; &apos; and the
// numeric &#xH..; and &#D..; of any length (below 0x80 one byte, above as
// UTF-8). Processing instructions and a document type declaration are skipped.
//
// Errors (a truncated tag, comment or value, a malformed start tag, an
// unknown entity, a malformed character reference or one naming no character,
// a 65th nesting level, an end tag with no open element, elements left open at
// the end, CDATA sections) stop the parse: the error is logged on channel
// "xml" at level 3 as
//   parse error in "<source>" at line <n>: <what>
// and ParseXml returns false. The callbacks have seen everything before it.
// Two slips are read on, with a warning at level 2 ("warning in "<source>" at
// line <n>: <what>"): an "&" that starts no reference ("Tom & Jerry") is the
// character itself, and a reference to U+0000 is left out.
#pragma once

#include <cstddef>

namespace bw
{
namespace core
{
const int XmlMaxDepth = 64;

// One open element. The reader passes the callbacks the array of all levels
// with the element's depth (0 for the root).
struct XmlLevel
{
    const char* Name; // inside the buffer
    int NameLength;
    // Free for the callbacks: zero at the start of the parse, never touched by
    // the reader afterwards.
    void* User[3];
    // Character data behind the start tag's ">"; null once a child element,
    // comment or processing instruction has begun inside it.
    const char* Text;
    int TextLength; // set when the end tag is reached
};

struct XmlSpan
{
    const char* Ptr;
    int Length;
};

typedef void (*XmlElementCallback)(void* context, XmlLevel* levels, int depth);
typedef void (*XmlAttributeCallback)(void* context, XmlLevel* levels, int depth, const XmlSpan& name,
                                     const XmlSpan& value, bool utf8);
typedef void (*XmlTextCallback)(void* context, XmlLevel* levels, int depth, bool utf8);

// Parses size bytes. Any callback may be null. utf8 is true when the
// declaration names "utf-8" or "UTF-8".
//   onElementBegin: the name is read, before the attributes;
//   onAttribute:    once per attribute, in document order;
//   onStartTagEnd:  at the start tag's "/>" or ">";
//   onElementEnd:   for "<x/>" right after onStartTagEnd, else at the end tag
//                   after onText;
//   onText:         at the end tag of an element whose Text is still set;
//                   the text is the level's Text/TextLength: in the buffer
//                   when it holds no "&", else decoded, zero-terminated and
//                   TextLength counting the terminator.
// source names the data in error messages (null: "(memory)"). False on an
// error, and without an XML declaration ("xml" within the first 255 bytes up
// to the first ">"): that is logged as the error "no XML declaration" at line
// 1 and no callback is made.
bool ParseXml(const void* data, size_t size, void* context, XmlElementCallback onElementBegin,
              XmlAttributeCallback onAttribute, XmlElementCallback onStartTagEnd,
              XmlElementCallback onElementEnd, XmlTextCallback onText, const char* source = nullptr);
} // namespace core
} // namespace bw
