// The fonts: one CFont per font declaration, loaded once at start-up and kept
// for the life of the program. The glyph table of a font file comes from its
// cache (the file's path followed by ".bindump") when there is one, else from
// the XML (also when the cache is refused), and is shared by every
// declaration naming that file.
#pragma once

#include "core/gamepack.h"
#include "graphics/font.h"
#include "graphics/fontdata.h"
#include "graphics/fontxml.h"
#include "graphics/resourcemanager.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace bw
{
namespace graphics
{
class CTexture;
}

namespace core
{
class CFontManager : public CResourceManager<graphics::CFont, FontDeclaration>
{
public:
    // Finds a texture by image id.
    typedef const graphics::CTexture* (*TextureLookup)(const char* id);

    // Created on first use over the process's pack and the texture manager;
    // never destroyed.
    static CFontManager* Instance();

    // A manager reading through pack and finding textures with lookup.
    CFontManager(const CGamePack& pack, TextureLookup lookup);
    CFontManager(const CFontManager&) = delete;
    CFontManager& operator=(const CFontManager&) = delete;

    // Name, colour and texture from the declaration, then the glyph table of
    // its file; false (logged) without texture or table.
    bool LoadItem(const FontDeclaration& declaration, graphics::CFont& font) override;
    // LoadItem, reported as true.
    bool ReloadItem(const FontDeclaration& declaration, graphics::CFont& font) override;

    // Writes the cache of every table built from XML in this run, on disk
    // next to its XML. False (logged) when any could not be written; the
    // others are written all the same.
    bool SaveBindumps() const;
    // The same for the table of one font file; false (logged when the write
    // failed) unless it was built from XML and written.
    bool SaveBindump(const std::string& file) const;

    // Where the glyph table of each font file LoadItem met came from.
    struct FileOrigin
    {
        enum Kind
        {
            Cache,
            Xml,
            Unread // neither its cache nor its XML could be read
        };
        std::string file;  // as declared
        std::string cache; // the file's path followed by ".bindump"
        Kind kind;
    };
    std::vector<FileOrigin> GetFileOrigins() const;

private:
    struct FontFile
    {
        bool built; // from XML in this run: SaveBindumps writes it
        graphics::FontData data;
        std::vector<unsigned char> block;
    };

    bool CheckTexture(const FontDeclaration& declaration, const graphics::CTexture* texture) const;
    enum class CacheRead
    {
        Missing,
        Read,
        Refused
    };
    CacheRead LoadCache(const std::string& file);
    // LoadXml, its outcome logged and noted.
    bool CompileLogged(const FontDeclaration& declaration, const graphics::CFont& font, bool cacheRefused);
    bool LoadXml(const FontDeclaration& declaration, const graphics::CFont& font);
    bool CheckSource(const FontDeclaration& declaration, const graphics::FontSource& source) const;

    const CGamePack& m_Pack;
    TextureLookup m_Lookup;
    // By the file path as declared.
    std::map<std::string, FontFile> m_Files;
    // Files whose table could be read neither from the cache nor the XML.
    std::set<std::string> m_Unread;
};
} // namespace core
} // namespace bw
