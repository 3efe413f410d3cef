/*
 * Builds a clip's paths and objects from the table's records, steps their timelines and draws them
 * through one transform. Load empties the instance, finds the body, makes the paths and then the
 * objects, since objects are handed pointers into the path list, and last starts them playing.
 * Copying clones the objects and turns those pointers to the copy's own paths; assignment copies
 * and then swaps. One chain of the ids being loaded, shared by all clips, stops a clip from
 * loading itself without end.
 */
#include "anim/clip.h"

#include <utility>

#include "anim/clipobject.h"
#include "anim/clipsloader.h"
#include "anim/clipviewobject.h"
#include "anim/colormodulate.h"
#include "anim/imageobject.h"
#include "anim/particleobject.h"
#include "anim/textobject.h"
#include "core/log.h"
#include "graphics/renderer.h"

namespace bw
{
namespace misc
{
namespace anim
{
namespace
{
// Shared by all clips. LoadObjects reads it during each load, so a change leaves the clips already
// loaded as they are.
bool g_LoadInvisibleObjects = true;

// The clips being loaded, outermost first: a clip that shows itself, at any
// depth, is not loaded again.
std::vector<ClipId>& LoadingClips()
{
    // Made on first use and never deleted, so the chain is still there for static objects
    // destroyed at program end.
    static std::vector<ClipId>* chain = new std::vector<ClipId>();
    return *chain;
}

// Keeps an id on the chain while one Load runs, whichever way that Load ends. Loads nest, so the
// id popped is the one this object pushed.
class CLoadingClip
{
public:
    explicit CLoadingClip(const ClipId& id) { LoadingClips().push_back(id); }
    ~CLoadingClip() { LoadingClips().pop_back(); }
    // A copy would pop the chain a second time.
    CLoadingClip(const CLoadingClip&) = delete;
    CLoadingClip& operator=(const CLoadingClip&) = delete;
};

bool IsLoading(const ClipId& id)
{
    for (const ClipId& loading : LoadingClips())
        if (loading.CompareChars(id.c_str()) == 0)
            return true;
    return false;
}

// Refers to the list and does not copy it: LoadPaths makes its finder over an empty list, and the
// finder then sees each path as it is added.
class CPathFinder : public CClipObject::LoadPathHelper
{
public:
    explicit CPathFinder(std::vector<CPathObject>& paths) : m_Paths(paths) {}
    CPathObject* FindPath(const ClipId& id) const override
    {
        // An empty id means that no path is followed; it must not match a path that has no id
        // itself.
        if (id.empty())
            return nullptr;
        for (CPathObject& path : m_Paths)
            if (path.GetId() == id)
                return &path;
        return nullptr;
    }

private:
    std::vector<CPathObject>& m_Paths;
};

// Gives null for paths, which LoadPaths makes, and for unknown types; LoadObjects passes over
// both. The caller owns the object.
CClipObject* CreateObject(uint32_t type)
{
    switch (type)
    {
    case ClipObjectImage:
        return new CImageObject();
    case ClipObjectParticle:
        return new CParticleObject();
    case ClipObjectClip:
        return new CClipViewObject();
    case ClipObjectText:
        return new CTextObject();
    default:
        return nullptr;
    }
}
} // namespace

void CClip::SetLoadInvisibleObjects(bool load)
{
    g_LoadInvisibleObjects = load;
}

bool CClip::IsLoadInvisibleObjects()
{
    return g_LoadInvisibleObjects;
}

CClip::CClip() : m_Angle(0), m_FlipFlags(0), m_Additive(false), m_SoundsDisabled(false) {}

CClip::CClip(const CClip& other)
    : CLiveObject(other), m_Paths(other.m_Paths), m_View(other.m_View), m_Id(other.m_Id),
      m_Position(other.m_Position), m_Size(other.m_Size), m_Angle(other.m_Angle), m_Color(other.m_Color),
      m_FlipFlags(other.m_FlipFlags), m_Additive(other.m_Additive), m_SoundsDisabled(other.m_SoundsDisabled)
{
    m_Objects.reserve(other.m_Objects.size());
    for (const CClipObject* object : other.m_Objects)
        m_Objects.push_back(object->Clone());
    // A clone may still point to a path of the other clip, which can be destroyed before this one.
    // The path of the same id in m_Paths takes its place; paths that follow paths are treated
    // alike below.
    for (CClipObject* object : m_Objects)
        if (object->GetPath())
            object->SetPath(CopiedPath(object->GetPath()));
    for (CPathObject& path : m_Paths)
        if (path.GetPath())
            path.SetPath(CopiedPath(path.GetPath()));
}

CClip& CClip::operator=(const CClip& other)
{
    if (this != &other)
    {
        // The copy is whole before anything here changes; after the swap its destructor deletes
        // the objects this clip had.
        CClip copy(other);
        Swap(copy);
    }
    return *this;
}

CClip::~CClip()
{
    Clear();
}

// Swapping vectors does not move their elements, so the objects' pointers into m_Paths stay valid.
// A new field has to go in here and in the copy constructor, or assignment loses it.
void CClip::Swap(CClip& other)
{
    std::swap(m_Objects, other.m_Objects);
    std::swap(m_Paths, other.m_Paths);
    std::swap(m_View, other.m_View);
    std::swap(m_Id, other.m_Id);
    std::swap(m_Position, other.m_Position);
    std::swap(m_Size, other.m_Size);
    std::swap(m_Angle, other.m_Angle);
    std::swap(m_Color, other.m_Color);
    std::swap(m_FlipFlags, other.m_FlipFlags);
    std::swap(m_Additive, other.m_Additive);
    std::swap(m_SoundsDisabled, other.m_SoundsDisabled);
}

CPathObject* CClip::CopiedPath(const CPathObject* source)
{
    const ClipId id = source->GetId();
    for (CPathObject& path : m_Paths)
        if (path.GetId().CompareChars(id.c_str()) == 0)
            return &path;
    return nullptr;
}

// Deletes the owned objects before the paths they may point to. Id, view and placement stay as
// they were.
void CClip::Clear()
{
    for (CClipObject* object : m_Objects)
        delete object;
    m_Objects.clear();
    m_Paths.clear();
}

bool CClip::Load(const ClipId& id, bool reset)
{
    Clear();
    const ClipBody body = CClipsLoader::GetInstance()->FindClip(id);
    if (body.IsNull())
        return false;
    // Tested before the id joins the chain, or every load would find itself. If A shows B and B
    // shows A, the chain holds A, B when A is asked for again, and that inner Load fails.
    if (IsLoading(id))
    {
        diag::CLog::GetInstance()->Write("anim", diag::LogError, "Clip '%s' shows itself: not loaded again",
                                         id.c_str());
        return false;
    }
    CLoadingClip loading(id);
    m_Id = body.Id();
    m_View = body.View();
    LoadPaths(body);
    LoadObjects(body);
    // Without reset the clip keeps the placement and size it had, even if the new view has other
    // proportions.
    if (reset)
    {
        m_Size = Vector<float>(m_View.Width, m_View.Height);
        m_Position = Vector<float>();
        m_Angle = 0;
        m_Color = graphics::Color();
        m_FlipFlags = 0;
        m_Additive = false;
        m_SoundsDisabled = false;
    }
    Play();
    return true;
}

void CClip::LoadPaths(const ClipBody& body)
{
    size_t count = 0;
    for (ClipObjectBase r = body.FirstRecord(); !r.IsNull(); r = body.NextRecord(r))
        count += r.Type() == ClipObjectPath ? 1 : 0;
    // Paths may follow the paths before them: the storage must not move.
    m_Paths.reserve(count);
    const CPathFinder finder(m_Paths);
    for (ClipObjectBase r = body.FirstRecord(); !r.IsNull(); r = body.NextRecord(r))
        if (r.Type() == ClipObjectPath)
        {
            // The path is added first and loaded in place, so its address is already final when a
            // later path or object is pointed to it.
            m_Paths.emplace_back();
            m_Paths.back().Load(r, finder);
        }
}

void CClip::LoadObjects(const ClipBody& body)
{
    const CPathFinder finder(m_Paths);
    for (ClipObjectBase r = body.FirstRecord(); !r.IsNull(); r = body.NextRecord(r))
    {
        if (!r.IsVisible() && !g_LoadInvisibleObjects)
            continue;
        CClipObject* object = CreateObject(r.Type());
        if (!object)
            continue;
        object->Load(r, finder);
        m_Objects.push_back(object);
    }
}

const CClipObject* CClip::FindObject(const char* id) const
{
    for (const CClipObject* object : m_Objects)
        if (object->GetId().CompareChars(id) == 0)
            return object;
    return nullptr;
}

void CClip::Play()
{
    // Runs from the last object to the first, as do the other timeline calls; Update and Draw go
    // forward.
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        (*it)->Play();
}

void CClip::Pause()
{
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        (*it)->Pause();
}

void CClip::Stop()
{
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        (*it)->Stop();
}

void CClip::SetTime(int ms)
{
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        (*it)->SetTime(ms, true);
}

void CClip::MoveTime(int ms)
{
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        (*it)->MoveTime(ms, true);
}

void CClip::Update()
{
    for (CClipObject* object : m_Objects)
    {
        object->Update();
        object->UpdateAnimation();
    }
}

void CClip::DisableSounds(bool disable)
{
    m_SoundsDisabled = disable;
    for (CClipObject* object : m_Objects)
        object->DisableSounds(disable);
}

void CClip::StopAllSounds()
{
    for (CClipObject* object : m_Objects)
        object->StopAllSounds();
}

void CClip::Reload()
{
    for (CClipObject* object : m_Objects)
        object->Reload();
    for (CPathObject& path : m_Paths)
        path.Reload();
}

void CClip::Draw(graphics::CRenderer* renderer) const
{
    // Both values divide the size below.
    if (m_View.Width == 0 || m_View.Height == 0)
        return;
    renderer->PushState();
    graphics::CRenderStateScope restore(renderer);
    const float sx = (m_FlipFlags & FlipHorizontal) ? -1.0f : 1.0f;
    const float sy = (m_FlipFlags & FlipVertical) ? -1.0f : 1.0f;
    // Applied left to right: the view's centre goes to the origin, then scale and mirroring,
    // rotation, and the move to the position. With view (0, 0, 100, 50), size (200, 50), angle 0
    // and position (10, 20), the point (100, 25) becomes (50, 0), then (100, 0), then (110, 20).
    const FloatMatrix m = MatrixTranslation(-(m_View.X + m_View.Width / 2), -(m_View.Y + m_View.Height / 2)) *
                          MatrixScale(m_Size.X / m_View.Width * sx, m_Size.Y / m_View.Height * sy) *
                          MatrixRotation(m_Angle) * MatrixTranslation(m_Position.X, m_Position.Y);
    renderer->ApplyMatrix(m);
    renderer->SetClipPoly(Poly4FromRect(m_View));
    // Combined with the colour already set in the renderer, so a tint set by the caller carries
    // through to the objects.
    renderer->SetColor(ModulateColor(m_Color, renderer->GetColor()));
    if (m_Additive)
        renderer->SetBlendMode(graphics::BlendAdditive);
    // List order is drawing order: a later object is drawn over an earlier one.
    for (const CClipObject* object : m_Objects)
        object->Draw(renderer);
}
} // namespace anim
} // namespace misc
} // namespace bw
