/*
 * Builds XML text in memory and saves it as one file. A CXmlWriter appends bytes to a list of
 * fixed-size chunks, and each CXmlElement borrows that writer and emits its markup in call order.
 * Nothing is held as a tree, so the caller has to give an element its attributes before its first
 * child and flush children before their parent. Narrow text passes through as given, while wide
 * text is converted and escaped on the way; the free functions prepare values for the narrow path.
 */
#include "core/xmlwriter.h"

#include "core/atomicfile.h"
#include "core/crc.h"
#include "core/fsutils.h"
#include "core/log.h"
#include "core/textconvert.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace bw
{
namespace misc
{
namespace
{
const char* const Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const char* const Channel = "xmlwriter";
// Wide text is converted in pieces of this many units, well inside the
// conversion buffer even at three UTF-8 bytes per unit.
const size_t WidePieceUnits = 16384;

// Large enough for the longest result, a vector of two values near the float maximum: about 40
// characters each, plus the blank and the terminator.
thread_local char g_FormatBuffer[128];

std::string EscapedUtf8(const wchar_t* text)
{
    std::string out;
    size_t length = std::wcslen(text);
    for (size_t start = 0; start < length;)
    {
        size_t n = std::min(WidePieceUnits, length - start);
        // Never split a surrogate pair between two pieces.
        wchar_t last = text[start + n - 1];
        // Steps back only when more text follows. With 20000 units and a high surrogate at index
        // 16383, the first piece takes 16383 units and the second starts with the whole pair.
        if (start + n < length && last >= 0xD800 && last <= 0xDBFF)
            --n;
        out += EscapeXmlW(std::wstring(text + start, n));
        start += n;
    }
    return out;
}

// Any fraction selects three decimals, even one that rounds away: 2.0 prints as "2", 2.5 as
// "2.500" and 0.0001 as "0.000".
int Decimals(float value)
{
    return (value - std::trunc(value)) * 1000.0f != 0.0f ? 3 : 0;
}
} // namespace

CXmlWriter::CXmlWriter(bool withDeclaration) : m_Used(0)
{
    // One chunk exists from the start, so Write can use back() without a check.
    m_Chunks.emplace_back(new char[ChunkBytes]);
    if (withDeclaration)
        Write(Declaration);
}

// Fills the last chunk before adding another, so every chunk but the last is full. TextCrc32 and
// SaveToFile rely on this to know how many bytes each chunk holds.
void CXmlWriter::Write(const char* text, int length)
{
    if (!text)
        return;
    size_t remaining = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    while (remaining > 0)
    {
        if (m_Used == ChunkBytes)
        {
            m_Chunks.emplace_back(new char[ChunkBytes]);
            m_Used = 0;
        }
        // With 4 bytes free and 10 to write, 4 go here and the next pass puts the other 6 at the
        // start of a new chunk.
        size_t n = std::min(remaining, ChunkBytes - m_Used);
        std::memcpy(m_Chunks.back().get() + m_Used, text, n);
        m_Used += n;
        text += n;
        remaining -= n;
    }
}

void CXmlWriter::Write(const wchar_t* text)
{
    if (!text)
        return;
    std::string utf8 = EscapedUtf8(text);
    Write(utf8.data(), static_cast<int>(utf8.size()));
}

uint32_t CXmlWriter::TextCrc32() const
{
    uint32_t crc = 0;
    // Each result seeds the next call, so the chunk borders leave no trace in the checksum.
    for (size_t i = 0; i < m_Chunks.size(); ++i)
        crc = Crc32(m_Chunks[i].get(), i + 1 < m_Chunks.size() ? ChunkBytes : m_Used, crc);
    return crc;
}

bool CXmlWriter::SaveToFile(const wchar_t* path) const
{
    // A wstring cannot be built from a null pointer, so a null path becomes an empty one.
    std::wstring widePath = path ? path : L"";
    core::CAtomicFile file;
    if (!file.Open(core::ToSystemPath(widePath)))
    {
        diag::CLog::GetInstance()->WriteW(Channel, diag::LogError, L"Cannot open file to save (\"%ls\")",
                                          core::DisplayPath(widePath).c_str());
        return false;
    }
    for (size_t i = 0; i < m_Chunks.size(); ++i)
        file.Write(m_Chunks[i].get(), i + 1 < m_Chunks.size() ? ChunkBytes : m_Used);
    if (!file.Commit())
    {
        diag::CLog::GetInstance()->WriteW(Channel, diag::LogError, L"Cannot save file (\"%ls\"): %s",
                                          core::DisplayPath(widePath).c_str(), file.LastError().c_str());
        return false;
    }
    return true;
}

// Keeps a plain pointer to the writer, which has to outlive the element. There is no destructor
// that ends the tag; Flush has to be called.
CXmlElement::CXmlElement(CXmlWriter& writer, const char* name)
    : m_Name(name ? name : ""), m_HasChildren(false), m_Closed(false), m_Writer(&writer)
{
    WriteStartTag();
}

CXmlElement::CXmlElement(CXmlElement& parent, const char* name)
    : m_Name(name ? name : ""), m_HasChildren(false), m_Closed(false), m_Writer(parent.m_Writer)
{
    if (!parent.m_HasChildren && !parent.m_Closed)
    {
        m_Writer->Write(">\n");
        // From here on the parent refuses attributes, and its Flush writes a full end tag instead
        // of "/>".
        parent.m_HasChildren = true;
    }
    WriteStartTag();
}

void CXmlElement::WriteStartTag()
{
    m_Writer->Write("<");
    m_Writer->Write(m_Name.c_str());
    m_Writer->Write(" ");
}

bool CXmlElement::CanTakeAttribute(const char* name) const
{
    if (!m_HasChildren && !m_Closed)
        return true;
    diag::CLog::GetInstance()->Write(Channel, diag::LogWarning,
                                     "attribute \"%s\" of <%s> after its start tag was closed is ignored",
                                     name ? name : "", m_Name.c_str());
    return false;
}

// The type of value picks the Write overload, and with it raw or escaped output. Both overloads
// skip a null pointer, so a null value gives name="".
template <typename Char> void CXmlElement::WriteAttribute(const char* name, const Char* value)
{
    if (!CanTakeAttribute(name))
        return;
    m_Writer->Write(name);
    m_Writer->Write("=\"");
    m_Writer->Write(value);
    m_Writer->Write("\" ");
}

void CXmlElement::Attr(const char* name, const char* value)
{
    WriteAttribute(name, value);
}

void CXmlElement::AttrW(const char* name, const wchar_t* value)
{
    WriteAttribute(name, value);
}

void CXmlElement::Flush()
{
    if (m_Closed)
        return;
    m_Closed = true;
    if (!m_HasChildren)
    {
        m_Writer->Write("/>\n");
        return;
    }
    m_Writer->Write("</");
    m_Writer->Write(m_Name.c_str());
    m_Writer->Write(">\n");
}

const char* XmlFormatInt(int value)
{
    snprintf(g_FormatBuffer, sizeof(g_FormatBuffer), "%d", value);
    return g_FormatBuffer;
}

const char* XmlFormatFloat(float value)
{
    snprintf(g_FormatBuffer, sizeof(g_FormatBuffer), "%.*f", Decimals(value), static_cast<double>(value));
    return g_FormatBuffer;
}

const char* XmlFormatVector(const Vector<float>& value)
{
    snprintf(g_FormatBuffer, sizeof(g_FormatBuffer), "%.*f %.*f", Decimals(value.X),
             static_cast<double>(value.X), Decimals(value.Y), static_cast<double>(value.Y));
    return g_FormatBuffer;
}

const char* XmlFormatColor(const graphics::Color& value)
{
    // The cast makes colors with a high alpha negative: opaque white, 0xFFFFFFFF, becomes "-1".
    snprintf(g_FormatBuffer, sizeof(g_FormatBuffer), "%d", static_cast<int32_t>(value.ToARGB()));
    return g_FormatBuffer;
}

const char* XmlFormatBool(bool value)
{
    std::strcpy(g_FormatBuffer, value ? "true" : "false");
    return g_FormatBuffer;
}

std::string EscapeXml(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8)
    {
        // Plain char may be signed. Without this cast the bytes of multi-byte UTF-8 characters
        // could be negative and be taken for control characters below.
        const unsigned char byte = static_cast<unsigned char>(c);
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            if (byte < 0x20)
            {
                // Room for the six characters of a reference such as "&#x09;" for a tab, plus the
                // terminator.
                char reference[8];
                std::snprintf(reference, sizeof reference, "&#x%02X;", byte);
                out += reference;
            }
            else
            {
                out.push_back(c);
            }
        }
    }
    return out;
}

std::string EscapeXmlW(const std::wstring& text)
{
    return EscapeXml(WideToUtf8(text));
}

std::string EscapeXmlAnsi(const std::string& ansi)
{
    return EscapeXmlW(AnsiToWide(ansi));
}
} // namespace misc
} // namespace bw
