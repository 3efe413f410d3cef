// File-system helpers: thin wrappers over the system's file and path services
// (so the rest of the engine never calls them), folder listings, the engine's
// bounded wide formatter, short-lived text conversions for script bindings,
// GUID texts, the per-user folder and the framework's version banner.
//
// Engine paths may use "\" or "/"; ToSystemPath turns them into the system's
// form (UTF-8, "/") at the point where they are handed over.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace bw
{
namespace core
{
// Room of a joined path, terminator included (the Windows shell's limit,
// which the engine's path texts keep).
const size_t MaxPath = 260;
// Room of GetWorkingDirectory's result, terminator included.
const size_t WorkingDirectoryCapacity = 255;

std::string ToSystemPath(const std::wstring& path);
std::string ToSystemPath(const std::string& path);
// A path as the log and the player see it: with the system's separator.
std::wstring DisplayPath(const std::wstring& path);
std::string DisplayPath(const std::string& path);
bool IsPathSeparator(wchar_t c);

// Access modes as the C library's: 0 exists, 2 write, 4 read, 6 both.
// 0 when the file is accessible in that mode.
int CheckFileAccess(const char* path, int mode);
int CheckFileAccessW(const std::wstring& path, int mode);
bool RemoveFile(const std::wstring& path);
// Renames a file within its file system; false, and nothing changes, when to
// exists already.
bool MoveFileNoReplace(const std::wstring& from, const std::wstring& to);
// C stdio modes; "t" (text) is accepted and writes plain LF line ends.
FILE* OpenFile(const char* path, const char* mode);
FILE* OpenFileW(const std::wstring& path, const char* mode);

// An open C stdio file, closed when the holder goes.
struct FileCloser
{
    void operator()(FILE* file) const { std::fclose(file); }
};
typedef std::unique_ptr<FILE, FileCloser> FilePtr;

// False, path unchanged, when the folder cannot be told or does not fit.
bool GetWorkingDirectory(std::wstring& path);
bool SetWorkingDirectory(const std::wstring& path);

// Joins name onto dir with one separator ("\" unless dir already ends in a
// separator; leading separators of name are dropped) and resolves "." and
// ".." components. The result is limited to MaxPath - 1 characters; a longer
// join gives an empty string.
std::wstring AppendPath(const std::wstring& dir, const std::wstring& name);
// A name from data that can become one folder name inside another folder:
// no "/" or "\", and neither "." nor "..". The empty name passes.
bool IsPlainFolderName(const std::wstring& name);
// file when it is absolute, else folder joined with file; false when the
// result would not fit MaxPath.
bool CombinePath(std::wstring& destination, const std::wstring& folder, const std::wstring& file);
// Creates the folder and its missing parents with the user's default
// permissions. True only when the folder was created (an existing one: false).
bool CreateDirectoryTree(const std::wstring& path);
// A file or folder exists at the path (the scripts' CheckExistPath).
bool IsPathExists(const std::wstring& path);
// A folder (or a link to one) exists at the path.
bool IsFolderPath(const std::wstring& path);
// Absolute paths start with a separator or a drive ("C:").
bool IsPathRelative(const std::wstring& path);
// A relative path joined onto the working folder; others unchanged.
std::wstring MakeAbsolutePath(const std::wstring& path);
// $XDG_DATA_HOME, else ~/.local/share; empty when neither can be told.
std::wstring GetAppDataPath();

// Appends every entry matching mask (a folder, a separator and a pattern of
// "*" and "?", matched without regard to ASCII case) as the folder with "\"
// separators, a "\" and the entry's name. Sorted by name; not recursive.
void ListFilesByMask(std::vector<std::wstring>& list, const std::wstring& mask);

typedef void (*EnumFilesCallback)(void* context, const char* path);
// Reports every file (not folder) of the folder as the folder, a "/" unless it
// already ends in a separator, and the file's name. Sorted by name; not
// recursive; an empty folder name reports nothing.
void EnumDiskFiles(const char* folder, EnumFilesCallback callback, void* context);

// The engine's bounded wide formatter: %d %i (optional 0 flag and width),
// %s (wide text, optional width, right-aligned), %f (as the C library), %%.
// The precision and an "l" are read and ignored for %d %i %s; any other
// letter is written as text and takes no argument. Writes at most
// capacity - 1 characters and a terminator; returns the characters written.
int WideSprintf(wchar_t* buffer, size_t capacity, const wchar_t* format, ...);
int WideVSprintf(wchar_t* buffer, size_t capacity, const wchar_t* format, va_list args);

// Conversions for short-lived script arguments: each result lives in one of
// TempBufferCount per-thread buffers of TempBufferUnits units used in turn, so
// the ninth call overwrites the first result. Longer texts are cut at a
// character boundary. Null gives null.
const size_t TempBufferCount = 8;
const size_t TempBufferUnits = 512;
const char* WideToAnsiTemp(const wchar_t* text);
const wchar_t* AnsiToWideTemp(const char* text);

// A new random GUID as lower-case hexadecimal: Data1, Data2, Data3 and the
// eight bytes of Data4, each at its full width ("%08x", "%04x", "%02x"), no
// separators: 32 characters.
// The text lives in a per-thread buffer overwritten by the next call.
const char* GenerateGuidString();

std::wstring GetEngineVersionString();

// Kept for callers that ask for access for every account (the scripts'
// SetNamedFullAccess): the engine grants none, so folders and files keep the
// user's default permissions.
void GrantFullAccess(const std::wstring& path, bool inherit);

// The script iterators over engine containers: {container, position}.
template <class Container> struct ContainerIterator
{
    Container* container;
    typename Container::iterator position;
};

template <class Container> bool IsEnd(const ContainerIterator<Container>& iterator)
{
    return !iterator.container || iterator.position == iterator.container->end();
}
} // namespace core
} // namespace bw
