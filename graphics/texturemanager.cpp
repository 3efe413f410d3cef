#include "graphics/texturemanager.h"

#include <cstring>

#include "core/datareport.h"
#include "core/gamepack.h"
#include "core/log.h"
#include "core/timemanager.h"
#include "graphics/imagedecoder.h"
#include "graphics/texturedecl.h"

namespace bw
{
namespace core
{
using namespace graphics;
using namespace graphics::texlayout;

namespace
{
const char* const kChannel = "texman";
const float kPreloadBudgetMs = 10;

bool IsPvr(const char* path)
{
    return std::strstr(path, ".pvr") != nullptr;
}

// The one frame of an image whose picture comes from the language folder:
// the whole surface, at half size for "_2!" pictures.
uint8_t* LocalizedRecord(const ImageRecord& declared, const CSurface& surface)
{
    const UVRect whole = {0, 0, 1, 1};
    const unsigned divisor = std::strstr(surface.GetPath(), "_2!") ? 2 : 1;
    uint8_t* record = NewStillRecord(&whole, 1, uint16_t(surface.GetWidth() / divisor),
                                     uint16_t(surface.GetHeight() / divisor));
    ImageRecordWriter(record).SetId(declared.Id(), StringImageLength(declared.Bytes()),
                                    ReadU16LE(declared.Bytes() + 4));
    return record;
}

struct PreloadSearch
{
    CSurfacePool* pool;
    std::vector<CSurface*>* found;
};

void CollectSurface(void* context, const char* name)
{
    PreloadSearch* search = static_cast<PreloadSearch*>(context);
    if (CSurface* surface = search->pool->FindSurfaceByPath(name))
        search->found->push_back(surface);
}
} // namespace

CTextureManager* CTextureManager::Instance()
{
    static CTextureManager* s_Instance = new CTextureManager();
    return s_Instance;
}

void CTextureManager::CreateTextureInfo(CTexturesBindump* table)
{
    if (m_Built || !table || table->IsEmpty())
        return;
    m_Table = table;
    m_Table->MarkInUse();
    m_Built = true;
    const float start = GetTimeMs();
    CreateSurfaces();
    CreateTextures();
    diag::CLog::GetInstance()->Write(kChannel, diag::LogTrace, "Texture information created in %dms",
                                     int(GetTimeMs() - start));
}

void CTextureManager::DestroyTextureInfo()
{
    StopSurfacesPreloading();
    m_Textures.clear();
    m_Surfaces.clear();
    m_Localized.clear();
    m_Pool.PurgeUnusedSurfaces();
    if (m_Table)
        m_Table->MarkUnused();
    m_Table = nullptr;
    m_Built = false;
}

void CTextureManager::CreateSurfaces()
{
    const CGamePack* pack = CGamePack::GetInstance();
    const uint8_t allFlags = m_AllOnDemand ? uint8_t(SurfaceOnDemand | SurfaceUnloaded) : 0;
    for (uint32_t i = 0; i < m_Table->GetSurfaceCount(); ++i)
    {
        const uint8_t* record = m_Table->GetSurface(i);
        const char* path = StringImageChars(record);
        const uint8_t flags = uint8_t(ReadU16LE(record + SurfaceRecordFlags) | allFlags);
        const bool localized = pack->IsLocalizedFile(path);
        unsigned width = ReadU16LE(record + SurfaceRecordWidth),
                 height = ReadU16LE(record + SurfaceRecordHeight);
        uint8_t format = uint8_t(ReadU16LE(record + SurfaceRecordFormat));
        if (localized)
            MeasurePicture(path, &width, &height, &format);
        CSurface* surface = m_Pool.CreateSurface(width, height, flags);
        surface->SetFormat(format);
        surface->SetPath(path);
        m_Surfaces.push_back(surface);
        m_Localized.push_back(localized);
    }
}

void CTextureManager::CreateTextures()
{
    m_Textures.resize(m_Table->GetImageCount());
    for (uint32_t i = 0; i < m_Table->GetImageCount(); ++i)
    {
        const ImageRecord image = m_Table->GetImage(m_Table->GetIndex(i));
        const long number = m_Table->SurfaceNumber(image.SurfaceOffset());
        CTexture& texture = m_Textures[i];
        if (number < 0)
        {
            // Its path named no declared surface: a texture without surface
            // draws nothing. A table built from XML in this process told it
            // with the element; one read from its cache tells it here.
            if (!m_Table->IsOwned())
                diag::ReportData(kChannel, CTexturesBindump::Files().cache, "",
                                 "has an image that names no declared surface", image.Id(), "no surface");
            texture.SetTableRecord(image.Bytes());
            continue;
        }
        CSurface* surface = m_Surfaces[size_t(number)];
        texture.SetSurface(surface);
        if (m_Localized[size_t(number)])
            texture.SetPrivateRecord(LocalizedRecord(image, *surface));
        else
            texture.SetTableRecord(image.Bytes());
    }
}

CTexture* CTextureManager::GetItem(const char* id)
{
    if (!id || !*id || !m_Built)
        return nullptr;
    ImageId key;
    // An id longer than the table's 87 characters names no image.
    if (!key.Assign(id))
        return nullptr;
    const uint8_t* index = m_Table->FindImage(key);
    if (!index)
        return nullptr;
    return &m_Textures[size_t(index - m_Table->GetIndex(0)) / IndexSize];
}

const char* CTextureManager::GetItemId(const CTexture& texture) const
{
    return texture.HasRecord() ? texture.GetInfo().Id() : "";
}

namespace
{
// Without a device (an invalid surface) there is nothing to upload into:
// the upload would ask for this load again. What is wrong with a picture is
// reported once for the file, however often it is asked for.
bool LoadPictureIntoSurface(const char* path, CSurface* surface)
{
    if (IsPvr(path))
        return surface->IsValid() && LoadPvrIntoSurface(path, surface);
    misc::imagelib::CImageBuffer picture;
    if (!misc::imagelib::LoadImage(path, &picture))
    {
        misc::imagelib::ReportIfMissing(path);
        return false;
    }
    // The upload reads the surface's size of pixels.
    if (!PictureFitsSurface(path, unsigned(picture.m_Width), unsigned(picture.m_Height), *surface))
        return false;
    return surface->IsValid() && surface->UploadPixels(picture.m_Pixels);
}
} // namespace

// A surface that cannot be loaded is asked for again on every frame that
// draws it: a device failure is logged once, until it loads; a picture
// failure once for the file.
void CTextureManager::LoadSurfaceData(CSurface* surface)
{
    const char* path = surface->GetPath();
    if (*path && !surface->GetBuffer() && (surface->GetWidth() == 0 || surface->GetHeight() == 0))
    {
        // No texture can be made for a surface without size: its picture
        // could not be measured when the table was built, or was declared
        // without a size. The picture says which.
        unsigned width, height;
        uint8_t format;
        if (MeasurePicture(path, &width, &height, &format))
            PictureFitsSurface(path, width, height, *surface);
        return;
    }
    const bool report = !surface->IsLoadFailureReported();
    bool loaded = m_Pool.RestoreSurface(surface, report);
    if (!surface->GetBuffer() && *path)
        loaded = LoadPictureIntoSurface(path, surface) && loaded;
    surface->SetLoadFailureReported(!loaded);
}

void CTextureManager::AddMemoryUse(uint32_t bytes)
{
    m_MemoryUse += bytes;
    if (m_MemoryUse <= MemoryLimit)
        return;
    for (CSurface* surface = CSurface::GetLeastRecent(); surface && m_MemoryUse > MemoryTarget;)
    {
        CSurface* next = surface->GetNextRecent();
        if (surface->GetFlags() & SurfaceOnDemand)
            surface->Unload();
        surface = next;
    }
}

void CTextureManager::SubtractMemoryUse(uint32_t bytes)
{
    m_MemoryUse -= bytes;
}

void CTextureManager::PreloadSurfacesByPrefix(const char* prefix)
{
    StopSurfacesPreloading();
    PreloadSearch search = {&m_Pool, &m_Preload};
    CGamePack::GetInstance()->EnumFiles(prefix, CollectSurface, &search);
}

void CTextureManager::StopSurfacesPreloading()
{
    m_Preload.clear();
    m_PreloadNext = 0;
}

void CTextureManager::Update()
{
    if (m_Preload.empty())
        return;
    const float start = GetTimeMs();
    do
        m_Preload[m_PreloadNext++]->GetD3DTexture();
    while (m_PreloadNext < m_Preload.size() && GetTimeMs() - start < kPreloadBudgetMs);
    if (m_PreloadNext == m_Preload.size())
        StopSurfacesPreloading();
}

CSurface* CTextureManager::CreateRunTimeSurface(unsigned width, unsigned height, uint8_t flags)
{
    CSurface* surface = m_Pool.CreateSurface(width, height, flags);
    surface->SetFormat(FormatARGB8888);
    return CreateD3DTexture(surface) ? surface : nullptr;
}

CSurface* CTextureManager::CreateSurface(unsigned width, unsigned height)
{
    return CreateRunTimeSurface(width, height, 0);
}

CSurface* CTextureManager::CreateRenderTargetSurface(unsigned width, unsigned height)
{
    return CreateRunTimeSurface(width, height, SurfaceRenderTarget);
}
} // namespace core
} // namespace bw
