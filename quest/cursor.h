// The quest engine's in-game cursor: the object the player carries (a taken
// inventory item) drawn at the mouse scaled to a fixed width, an optional
// image under it, and the hint text naming what the mouse points at.
#pragma once

#include "core/installed.h"
#include "core/liveobject.h"
#include "graphics/image.h"
#include "quest/sceneobject.h"

#include <string>

namespace bw
{
namespace graphics
{
class CFont;
}
} // namespace bw

namespace qe
{
// The system mouse pointer in the main window's client pixels and the
// renderer that maps them to game coordinates; the application provides it.
class IMousePointer
{
public:
    virtual ~IMousePointer() {}
    virtual bw::misc::Vector<int> GetClientPos() = 0;
    virtual void SetClientPos(const bw::misc::Vector<int>& pos) = 0;
    virtual CRenderer* GetRenderer() = 0;
};
// The pointer that CCursor's Draw and ChangeCursorPos read and move; null for
// none.
typedef bw::core::Installed<IMousePointer> MousePointer;

class CCursor : public bw::misc::CRefCountedObj
{
public:
    static CCursor* Instance();

    CCursor();

    void Draw(CRenderer* renderer) const;
    // A group is shown by its "__cur" state, else "__inv", else its first
    // visible state, else its first state.
    void SetCursorObject(CBaseSceneObject* object);
    CBaseSceneObject* GetCursorObject() const { return m_CursorObject.get(); }
    CBaseSceneObject* GetShownObject() const { return m_ShownObject.get(); }
    void ClearCursor(bool resetHints);
    // Ignored while an object is carried and its hint is shown.
    void SetHintText(const std::wstring& text, bool unused = false);
    std::wstring GetHintText() const { return m_HintText; }
    void SetHintFont(const ObjectId& fontId);
    void SetShowHints(bool show) { m_ShowHints = show; }
    bool GetShowHints() const { return m_ShowHints; }
    void SetDisableHints(bool disable) { m_DisableHints = disable; }
    bool GetDisableHints() const { return m_DisableHints; }
    void ShowCursorObjectHint(bool show) { m_ShowCursorObjectHint = show; }
    void SetHintOffset(FloatVector offset) { m_HintOffset = offset; }
    FloatVector GetHintOffset() const { return m_HintOffset; }
    void SetWorkAreaSize(const FloatVector& size) { m_WorkAreaSize = size; }
    void SetWorkAreaOffset(const FloatVector& offset) { m_WorkAreaOffset = offset; }
    void SetIsDrag(bool drag) { m_IsDrag = drag; }
    bool GetIsDrag() const { return m_IsDrag; }
    void SetObjectOffset(FloatVector offset) { m_ObjectOffset = offset; }
    void SetPreObjectOffset(FloatVector offset) { m_PreObjectOffset = offset; }
    void SetPreObject(const ObjectId& textureId);
    void SetObjectWidth(float width) { m_ObjectWidth = width; }
    void SetCursorObjectScale(FloatVector scale) { m_CursorObjectScale = scale; }
    FloatVector GetCursorObjectScale() const { return m_CursorObjectScale; }

private:
    // The mouse in game coordinates, clamped into the drawing area.
    bw::misc::Vector<int> GetMousePos(CRenderer* renderer) const;
    void DrawShownObject(CRenderer* renderer, const bw::misc::Vector<int>& mouse) const;
    void DrawHint(CRenderer* renderer, const bw::misc::Vector<int>& mouse) const;

    SceneObjectPtrT m_CursorObject;
    SceneObjectPtrT m_ShownObject;
    FloatVector m_WorkAreaSize;
    FloatVector m_WorkAreaOffset;
    FloatVector m_HintOffset;
    bool m_IsDrag;
    bool m_ShowHints;
    bool m_DisableHints;
    bool m_ShowCursorObjectHint;
    std::wstring m_HintText;
    const bw::graphics::CFont* HintFont() const { return m_HintFont.Get(); }
    bw::misc::CLiveRef<const bw::graphics::CFont> m_HintFont;
    FloatVector m_CursorObjectScale;
    FloatVector m_ObjectOffset;
    FloatVector m_PreObjectOffset;
    bw::graphics::CImage m_PreObject;
    float m_ObjectWidth;
};

// Moves the system pointer to (x, y) of the game's coordinates.
void ChangeCursorPos(int x, int y);
} // namespace qe
