/*
 * Gives each font its texture and glyph table, and writes tables built from XML back to disk as
 * caches. LoadItem sets name, colour and texture first, then looks the font file up in m_Files; on
 * a miss it tries LoadCache and then CompileLogged, which runs LoadXml. Both routes store the
 * table in m_Files under the declared path, so later declarations of that file share it without
 * reading anything. Files whose XML route failed are noted in m_Unread. SaveBindumps and
 * GetFileOrigins work from what these loads left behind.
 */
#include "graphics/fontmanager.h"

#include "core/atomicfile.h"
#include "core/datareport.h"
#include "core/fsutils.h"
#include "core/log.h"
#include "core/messagebox.h"
#include "core/tablefiles.h"
#include "graphics/fontxml.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "graphics/texturemanager.h"

namespace bw
{
namespace core
{
namespace
{
const char* const LogChannel = "font";
const char* const CacheSuffix = ".bindump";

// TextureLookup is a plain function pointer, so this free function stands between it and the
// texture manager's member function.
const graphics::CTexture* FindTexture(const char* id)
{
    return CTextureManager::Instance()->GetItem(id);
}

diag::CLog& Log()
{
    return *diag::CLog::GetInstance();
}

TableFiles Files(const std::string& file, const std::string& cache)
{
    return TableFiles{LogChannel, "font glyphs", cache.c_str(), file.c_str()};
}
} // namespace

// The pack pointer is dereferenced on the first call, so the game pack must exist by then.
CFontManager* CFontManager::Instance()
{
    static CFontManager* instance = new CFontManager(*CGamePack::GetInstance(), &FindTexture);
    return instance;
}

CFontManager::CFontManager(const CGamePack& pack, TextureLookup lookup) : m_Pack(pack), m_Lookup(lookup) {}

// Glyph rectangles are in pixels of the texture's surface: a texture of
// several frames would leave it open which frame they mean.
bool CFontManager::CheckTexture(const FontDeclaration& declaration, const graphics::CTexture* texture) const
{
    const char* id = declaration.GetId().c_str();
    const char* image = declaration.GetImage().c_str();
    if (!texture)
    {
        Log().Write(LogChannel, diag::LogError, "Cannot find '%s' font's texture '%s'", id, image);
        return false;
    }
    if (texture->GetFrameCount() > 1)
    {
        Log().Write(LogChannel, diag::LogError, "Font '%s' texture '%s' has more than one frame", id, image);
        return false;
    }
    return true;
}

// On failure the font keeps the name, colour and texture already set, but SetData is not called.
// The texture has to be set before the table is loaded, because LoadXml takes the surface size
// from the font.
bool CFontManager::LoadItem(const FontDeclaration& declaration, graphics::CFont& font)
{
    font.SetName(declaration.GetId());
    font.SetColor(declaration.GetColor());
    const graphics::CTexture* texture = m_Lookup(declaration.GetImage().c_str());
    font.SetTexture(texture);
    if (!CheckTexture(declaration, texture))
        return false;
    const std::string& file = declaration.GetFile();
    if (!m_Files.count(file))
    {
        const CacheRead cache = LoadCache(file);
        // The XML is compiled both when there is no cache and when the cache was refused; the
        // refusal is passed on only for the log.
        if (cache != CacheRead::Read && !CompileLogged(declaration, font, cache == CacheRead::Refused))
            return false;
    }
    // The font gets a pointer into m_Files. Map nodes stay put when other files are added and no
    // entry is erased here, so the pointer stays valid as long as the manager lives.
    font.SetData(&m_Files.at(file).data);
    return true;
}

// A failed file gets no entry in m_Files, so the next declaration naming it tries the cache and
// the XML again; a later success takes it out of m_Unread.
bool CFontManager::CompileLogged(const FontDeclaration& declaration, const graphics::CFont& font,
                                 bool cacheRefused)
{
    const std::string& file = declaration.GetFile();
    const bool compiled = LoadXml(declaration, font);
    if (compiled)
        m_Unread.erase(file);
    else
        m_Unread.insert(file);
    const std::string cache = file + CacheSuffix;
    LogCompiled(Files(file, cache), cacheRefused, compiled);
    return compiled;
}

// A table already in m_Files is not read again: name, colour and texture are renewed, the glyphs
// stay as first loaded.
bool CFontManager::ReloadItem(const FontDeclaration& declaration, graphics::CFont& font)
{
    LoadItem(declaration, font);
    return true;
}

// A language overlay's XML wins over a cache of the same path.
CFontManager::CacheRead CFontManager::LoadCache(const std::string& file)
{
    const std::string path = file + CacheSuffix;
    // The localization test is made on the XML's path, not on the cache's: a cache would otherwise
    // hide the glyphs of the current language.
    if (!m_Pack.IsFileExist(path.c_str()) || m_Pack.IsLocalizedFile(file.c_str()))
        return CacheRead::Missing;
    uint32_t size = 0;
    const void* bytes = m_Pack.LoadFile(path.c_str(), &size);
    if (!bytes)
        return CacheRead::Missing;
    graphics::FontData data;
    const bool read = data.Read(static_cast<const unsigned char*>(bytes), size);
    // Read has put what it needs into the table's own vectors, so the bytes can go back to the
    // pack before the result is looked at.
    m_Pack.FreeFile(bytes);
    if (!read)
    {
        diag::message::ShowFormatted("Error", "'%s' has wrong format version or is corrupted.", path.c_str());
        return CacheRead::Refused;
    }
    // Not built and with an empty block: SaveBindumps passes over a table that came from its
    // cache.
    m_Files[file] = FontFile{false, std::move(data), {}};
    LogReadFromCache(Files(file, path));
    return CacheRead::Read;
}

// Leaves m_Files untouched until every check has passed, so a failure adds no half-filled entry.
bool CFontManager::LoadXml(const FontDeclaration& declaration, const graphics::CFont& font)
{
    const char* id = declaration.GetId().c_str();
    const std::string& file = declaration.GetFile();
    uint32_t size = 0;
    const void* bytes = m_Pack.LoadFile(file.c_str(), &size);
    if (!bytes)
    {
        Log().Write(LogChannel, diag::LogError, "Cannot find '%s' font's properties file '%s'", id,
                    file.c_str());
        return false;
    }
    graphics::FontSource source;
    const bool parsed = graphics::ParseFontXml(bytes, size, source, file.c_str());
    m_Pack.FreeFile(bytes);
    if (!parsed)
    {
        Log().Write(LogChannel, diag::LogError, "Cannot read '%s' font's properties file '%s'", id,
                    file.c_str());
        return false;
    }
    if (!CheckSource(declaration, source))
        return false;
    const graphics::CSurface* surface = font.GetTexture() ? font.GetTexture()->GetSurface() : nullptr;
    if (!surface)
    {
        Log().Write(LogChannel, diag::LogError, "Font '%s' has no texture", id);
        return false;
    }
    // The texture coordinates in the block come from the surface of the font that caused this
    // load, and the other declarations of the file share them. The table is then read from the
    // block just as from a cache, and the block is kept for SaveBindump.
    FontFile& entry = m_Files[file];
    entry.built = true;
    entry.block = graphics::BuildFontBlock(source, surface->GetWidth(), surface->GetHeight());
    entry.data.Read(entry.block.data(), entry.block.size());
    return true;
}

// A file that gives the font no glyph is refused: a font drawing nothing
// from it is a mistake, most often a declaration naming the declarations'
// own file.
bool CFontManager::CheckSource(const FontDeclaration& declaration, const graphics::FontSource& source) const
{
    const std::string& file = declaration.GetFile();
    const char* id = declaration.GetId().c_str();
    // Id and file must both match: this is the declaration being loaded, found again inside the
    // very file it names.
    for (const graphics::FontDeclared& declared : source.Declared)
        if (declared.Id == id && declared.File == file)
        {
            diag::ReportData(LogChannel, declared.Where, "file",
                             "names the declarations' own file as the glyphs'", file, "no font");
            return false;
        }
    if (!source.Glyphs.empty())
        return true;
    diag::ReportData(LogChannel, source.Root.empty() ? file : source.Root, "",
                     source.Declared.empty() ? "holds no Char for font"
                                             : "holds font declarations, no Char, for font",
                     id, "no font");
    return false;
}

// A failed write does not end the loop; it only turns the result to false.
bool CFontManager::SaveBindumps() const
{
    bool saved = true;
    for (const auto& entry : m_Files)
        if (entry.second.built && !SaveBindump(entry.first))
            saved = false;
    return saved;
}

bool CFontManager::SaveBindump(const std::string& file) const
{
    // The key is the path as declared; only the path written to goes through ToSystemPath.
    const auto found = m_Files.find(file);
    if (found == m_Files.end() || !found->second.built)
        return false;
    const std::string path = ToSystemPath(file + CacheSuffix);
    CAtomicFile cache;
    const std::vector<unsigned char>& block = found->second.block;
    if (cache.Save(path, block.data(), block.size()))
        return true;
    Log().Write(LogChannel, diag::LogError, "Cannot write font cache '%s': %s", path.c_str(),
                cache.LastError().c_str());
    return false;
}

std::vector<CFontManager::FileOrigin> CFontManager::GetFileOrigins() const
{
    std::vector<FileOrigin> origins;
    for (const auto& entry : m_Files)
        origins.push_back(FileOrigin{entry.first, entry.first + CacheSuffix,
                                     entry.second.built ? FileOrigin::Xml : FileOrigin::Cache});
    for (const std::string& file : m_Unread)
        origins.push_back(FileOrigin{file, file + CacheSuffix, FileOrigin::Unread});
    return origins;
}
} // namespace core
} // namespace bw
