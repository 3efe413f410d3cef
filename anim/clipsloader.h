// The clips table of the game: built once at start-up from the cache
// "properties/clips.bindump" or, without one (or when it is refused),
// compiled from "properties/clips.xml" or else from every "clips/*.xml" but
// "groups.xml".
// Clip instances keep pointers into the table, so it outlives them all.
// Messages go to the log channel "anim".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "anim/cliptable.h"
#include "core/tablefiles.h"

namespace bw
{
namespace misc
{
namespace anim
{
class CClipCompiler;

class CClipsLoader
{
public:
    // Created empty on first use, never destroyed.
    static CClipsLoader* GetInstance();

    CClipsLoader();
    CClipsLoader(const CClipsLoader&) = delete;
    CClipsLoader& operator=(const CClipsLoader&) = delete;

    // Builds the table: from the cache, or compiled from the XML files when
    // there is no cache or the cache is refused (a cache with the wrong magic
    // or one that does not hold together, reported in a message box). A
    // refused cache without an XML file to compile leaves no table: false.
    bool Load();
    // The cache and the XML, as the log names them.
    static const core::TableFiles& Files();
    // The table from an image in memory (copied), checked as a cache is;
    // false, and no table, when it is refused.
    bool LoadFromMemory(const void* image, uint32_t size);
    // Writes "properties/clips.bindump"; only for a table compiled from XML.
    bool SaveBindump() const;
    // Compiles one XML file (read from disk, never from the pack) into the
    // context; false when it cannot be read.
    bool LoadClipFile(const std::wstring& path, CClipCompiler& context) const;

    // The body of the clip with this id; a null view when there is none.
    ClipBody FindClip(const ClipId& id) const;

    bool IsLoaded() const { return m_Data != nullptr; }
    bool IsOwned() const { return m_Owned; }
    // Compiled from at least one XML file: not the empty table of a game
    // without clips, whose cache would hide XML added later.
    bool IsCompiledFromXml() const { return m_FromXml; }
    const uint8_t* GetData() const { return m_Data; }
    uint32_t GetSize() const { return m_Size; }
    uint32_t GetClipCount() const;

private:
    void Release();
    // The number of XML files compiled.
    int Compile();
    bool UseCache(const uint8_t* image, uint32_t size);

    const uint8_t* m_Data;
    uint32_t m_Size;
    bool m_Owned; // compiled (or copied) into m_Compiled; else the pack's
    bool m_FromXml;
    std::vector<uint8_t> m_Compiled;
};
} // namespace anim
} // namespace misc
} // namespace bw
