// The script namespaces bw.misc and bw.misc.anim, the fixed-capacity strings
// under bw, the global text functions and, first of all, the table std.
// This file holds the registration and the small services: XML writing, the
// string table, file watching, files and folders, the clipboard, message
// boxes and bit operations.
//
// An XML element keeps its writer (or parent) alive and, collected while
// open, closes itself; attribute values are escaped; Write never reads
// beyond its text.
#include "bindings/bindmisc.h"
#include "bindings/bindings.h"
#include "bindings/gzipcopy.h"
#include "bindings/lifetimes.h"
#include "bindings/xmlelementtraits.h"

#include "core/crc.h"
#include "core/filewatcher.h"
#include "core/fsutils.h"
#include "core/messagebox.h"
#include "core/refcounted.h"
#include "core/stringtable.h"
#include "core/textconvert.h"
#include "core/xmlwriter.h"
#include "platform/window/clipboard.h"
#include "script/lua.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace bw
{
namespace bindings
{
namespace
{
using namespace raderero;
using bw::misc::CFileWatcher;
using bw::misc::CLocalString;
using bw::misc::CRefCountedObj;
using bw::misc::CStringTable;
using bw::misc::CXmlElement;
using bw::misc::CXmlWriter;

CXmlWriter* NewWriter()
{
    return new CXmlWriter(true);
}
// The second flag has never meant anything.
CXmlWriter* NewWriterWithFlags(bool header, bool)
{
    return new CXmlWriter(header);
}
bool SaveWriter(const CXmlWriter& writer, const std::wstring& path)
{
    return writer.SaveToFile(path.c_str());
}
// A negative length is the whole text; a longer one is cut to the text.
void WriteBytes(CXmlWriter& writer, TextSpan<char> text, int length)
{
    size_t n = length < 0 ? text.length : std::min(text.length, static_cast<size_t>(length));
    writer.Write(text.data, static_cast<int>(n));
}
void WriteWide(CXmlWriter& writer, const wchar_t* text)
{
    writer.Write(text);
}
void WriteAttribute(CXmlElement& element, const char* name, const char* value)
{
    element.Attr(name, bw::misc::EscapeXml(value).c_str());
}

typedef std::vector<std::wstring> FileNames;

bool StringCompare(const std::wstring& a, const std::wstring& b)
{
    return std::wcscmp(a.c_str(), b.c_str()) <= 0;
}
int BitwiseOr(int a, int b)
{
    return a | b;
}
int BitwiseAnd(int a, int b)
{
    return a & b;
}
int BitwiseXor(int a, int b)
{
    return a ^ b;
}
bool WriteClipboard(const std::wstring& text)
{
    return platform::WriteClipboardText(bw::misc::WideToUtf8(text.c_str()));
}
bool ReadClipboard(std::wstring& text)
{
    std::string utf8;
    bool read = platform::ReadClipboardText(utf8);
    text = bw::misc::Utf8ToWide(utf8);
    return read;
}
void SetCurrentDirectory(const wchar_t* path)
{
    core::SetWorkingDirectory(path);
}
std::wstring GetCurrentDirectory()
{
    std::wstring path;
    core::GetWorkingDirectory(path);
    return path;
}
void MessageBox(const char* text, const char* caption, unsigned)
{
    diag::message::ShowA(caption, text);
}
void MessageBoxW(const std::wstring& text, unsigned)
{
    diag::message::ShowW(text.c_str());
}

typedef long (*FileCrc)(const wchar_t*);
typedef std::wstring (CStringTable::*Expand)(const std::wstring&) const;
typedef std::wstring (CStringTable::*ExpandAnsi)(const std::string&) const;
typedef std::wstring (CStringTable::*ExpandText)(const char*) const;

void AddServices(NamespaceDeclaration& misc)
{
    misc.AddClass(Class<CFileWatcher>("CFileWatcher")
                      .Constructor<bool, unsigned>()
                      .Method("WatchFile", &CFileWatcher::WatchFile)
                      .Method("ClearWatches", &CFileWatcher::ClearWatches)
                      .Method("IsFilesChanged", &CFileWatcher::IsFilesChanged)
                      .Method("GetChangedFiles", &CFileWatcher::GetChangedFiles)
                      .Method("ResetChanges", &CFileWatcher::ResetChanges))
        .AddNamespace(
            NamespaceDeclaration::Create("CFileWatcher").AddNamespace(BindStlVector<FileNames>("FilesT")))
        .AddClass(Class<CStringTable>("CStringTable")
                      .Constructor<>()
                      .Method("GetString", &CStringTable::GetString)
                      .Method("FormatByStringsID", static_cast<Expand>(&CStringTable::FormatByStringsID))
                      .Method("FormatByStringsID", static_cast<ExpandAnsi>(&CStringTable::FormatByStringsID))
                      .Method("FormatByStringsID", static_cast<ExpandText>(&CStringTable::FormatByStringsID))
                      .Method("GetStringLen", &CStringTable::GetStringLen))
        .AddNamespace(NamespaceDeclaration::Create("g_StringTable")
                          .AddFunction(Function("Instance", &CStringTable::Instance)))
        .AddClass(Class<CLocalString>("CLocalString")
                      .Constructor<>()
                      .Constructor<const std::wstring&>()
                      .ExplicitConstructor<const CLocalString&>()
                      .Method("c_str", &CLocalString::c_str))
        .AddClass(Class<CRefCountedObj>("CRefCountedObj"))
        .AddClass(Class<CXmlWriter>("CXmlWriter")
                      .Creator<&NewWriter>()
                      .Constructor<bool>()
                      .Creator<&NewWriterWithFlags>()
                      .Method("SaveToFile", &SaveWriter)
                      .Method("Write", &WriteBytes)
                      .Method("Write", &WriteWide))
        .AddClass(Class<CXmlElement>("CXmlElement")
                      .Constructor<CXmlElement&, const char*>(KeepAlive(-1, 1))
                      .Constructor<CXmlWriter&, const char*>(KeepAlive(-1, 1))
                      .Method("Flush", &CXmlElement::Flush)
                      .Method("Attr", &WriteAttribute))
        .AddFunction(Function("StringCompare", &StringCompare))
        .AddFunction(Function("BitwiseOr", &BitwiseOr))
        .AddFunction(Function("BitwiseAnd", &BitwiseAnd))
        .AddFunction(Function("BitwiseXor", &BitwiseXor))
        .AddFunction(Function("WriteWindowsClipboardAsText", &WriteClipboard))
        .AddFunction(Function("ReadWindowsClipboardAsText", &ReadClipboard))
        .AddFunction(Function("AppendPath", &core::AppendPath))
        .AddFunction(Function("CheckExistPath", &core::IsPathExists))
        .AddFunction(Function("CalcFileCRC", static_cast<FileCrc>(&bw::misc::CalcFileCRC)))
        .AddFunction(Function("SetNamedFullAccess", &core::GrantFullAccess))
        .AddFunction(Function("Compress", &Compress))
        .AddFunction(Function("Uncompress", &Uncompress))
        .AddFunction(Function("SetCurrentDirectory", &SetCurrentDirectory))
        .AddFunction(Function("GetCurrentDirectory", &GetCurrentDirectory))
        .AddFunction(Function("MessageBox", &MessageBox))
        .AddFunction(Function("MessageBoxW", &MessageBoxW));
}
} // namespace

void BindMisc(lua::CLua& lua)
{
    Registration scope(lua);
    BindStd(lua);
    lua.Declare(misc::TextFunctions());
    NamespaceDeclaration& ns = NamespaceDeclaration::Create("misc");
    ns.AddNamespace(misc::AnimNamespace());
    misc::AddGeometryClasses(ns);
    AddServices(ns);
    misc::AddGeometryFunctions(ns);
    NamespaceDeclaration& bw = NamespaceDeclaration::Create("bw");
    misc::AddFixedStrings(bw);
    bw.AddNamespace(ns);
    lua.Declare(bw);
}
} // namespace bindings
} // namespace bw
