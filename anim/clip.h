// One playable instance of a clip of the clips table: it makes the clip's
// objects from the table's records, owns them, drives their timelines and
// draws them with its own position, size, rotation, colour and mirroring.
// Instances of one clip share the read-only records; everything else is
// their own.
#pragma once

#include <vector>

#include "anim/cliptable.h"
#include "anim/pathobject.h"
#include "core/color.h"
#include "core/geometry.h"
#include "core/liveobject.h"

namespace bw
{
namespace graphics
{
class CRenderer;
}

namespace misc
{
namespace anim
{
class CClipObject;
class CClipViewObject;

class CClip : public CLiveObject
{
public:
    enum FlipFlags
    {
        FlipHorizontal = 1,
        FlipVertical = 2
    };

    CClip();
    // Clones the objects and copies the paths; the clones follow the copy's
    // own paths.
    CClip(const CClip& other);
    CClip& operator=(const CClip& other);
    ~CClip();

    // Makes the clip's objects and plays them; false (and no objects) for an
    // unknown id. reset puts size, position, angle, colour and flags back to
    // those of a fresh clip of the view's size.
    bool Load(const ClipId& id, bool reset = true);
    void Clear();
    // The first object with this id; paths are not searched.
    const CClipObject* FindObject(const char* id) const;

    void Play();
    void Pause();
    void Stop();
    void SetTime(int ms);
    void MoveTime(int ms);
    // Once per frame: each object's Update, then its timeline step.
    void Update();
    // The view rectangle drawn centred on the position, scaled to the size;
    // nothing for a view of no width or height.
    void Draw(graphics::CRenderer* renderer) const;
    void DisableSounds(bool disable);
    // The sound switch: true once DisableSounds(true) switched them off.
    bool AreSoundsDisabled() const { return m_SoundsDisabled; }
    void StopAllSounds();
    void Reload();

    const Vector<float>& GetPos() const { return m_Position; }
    void SetPos(const Vector<float>& pos) { m_Position = pos; }
    Vector<float>& GetSize() { return m_Size; }
    const Vector<float>& GetSize() const { return m_Size; }
    void SetSize(const Vector<float>& size) { m_Size = size; }
    Vector<float> GetViewSize() const { return Vector<float>(m_View.Width, m_View.Height); }
    float GetAngle() const { return m_Angle; }
    void SetAngle(float angle) { m_Angle = angle; }
    graphics::Color& GetColor() { return m_Color; }
    const graphics::Color& GetColor() const { return m_Color; }
    void SetColor(const graphics::Color& color) { m_Color = color; }
    int GetFlipFlags() const { return m_FlipFlags; }
    bool IsAdditiveBlend() const { return m_Additive; }

    const ClipId& GetId() const { return m_Id; }
    const Rect<float>& GetView() const { return m_View; }
    const std::vector<CClipObject*>& GetObjects() const { return m_Objects; }
    const std::vector<CPathObject>& GetPaths() const { return m_Paths; }

    // When off, Load leaves out records that are not visible (paths are
    // always made). On at program start.
    static void SetLoadInvisibleObjects(bool load);
    static bool IsLoadInvisibleObjects();

private:
    friend class CClipViewObject;

    void LoadPaths(const ClipBody& body);
    void LoadObjects(const ClipBody& body);
    void Swap(CClip& other);
    // The copied path of the same id as the source's path, or null.
    CPathObject* CopiedPath(const CPathObject* source);

    std::vector<CClipObject*> m_Objects;
    // Never resized between loads: objects keep pointers into it.
    std::vector<CPathObject> m_Paths;
    Rect<float> m_View;
    ClipId m_Id;
    Vector<float> m_Position; // where the view's centre is drawn
    Vector<float> m_Size;     // drawn size
    float m_Angle;
    graphics::Color m_Color;
    int m_FlipFlags;
    bool m_Additive;
    bool m_SoundsDisabled;
};
} // namespace anim
} // namespace misc
} // namespace bw
