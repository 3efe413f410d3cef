/*
 * Keeps what the player carries and the hint text, and draws both at the mouse. SetCursorObject
 * settles which object stands for the carried one, and Draw uses that choice on each call. Mouse
 * positions arrive in client pixels and are converted to game coordinates before anything is
 * placed; ChangeCursorPos makes the opposite conversion to move the system pointer. Hints pass
 * through several switches, some of which ClearCursor resets.
 */
#include "quest/cursor.h"

#include "core/numbers.h"
#include "core/stringtable.h"
#include "graphics/font.h"
#include "graphics/fontmanager.h"
#include "graphics/renderer.h"
#include "quest/scenegroup.h"

#include <algorithm>
#include <cmath>

namespace qe
{
using bw::misc::Vector;

namespace
{
float ClampTo(float value, float low, float high)
{
    return value < low ? low : value > high ? high : value;
}
} // namespace

CCursor* CCursor::Instance()
{
    // The singleton's own reference: scripts that hold and drop it never
    // bring its count back to 0.
    static const boost::intrusive_ptr<CCursor> cursor(new CCursor());
    return cursor.get();
}

CCursor::CCursor()
    : m_WorkAreaSize(1024, 768), m_HintOffset(10, 10), m_IsDrag(false), m_ShowHints(true),
      m_DisableHints(false), m_ShowCursorObjectHint(false), m_CursorObjectScale(1, 1), m_ObjectWidth(100)
{
}

void CCursor::SetCursorObject(CBaseSceneObject* object)
{
    // The carried object and the shown one are held separately, since a group is represented by
    // one of its states. That state is picked here once; a later change of visibility shows only
    // after another call. Null clears both.
    m_CursorObject = object;
    const CSceneGroup* group = dynamic_cast<const CSceneGroup*>(object);
    if (!group)
    {
        m_ShownObject = object;
        return;
    }
    if (group->GetChilds().empty())
        return;
    const MarkedStates states = FindMarkedStates(*group);
    m_ShownObject = FirstChoice({states.Cursor, states.Inventory, states.FirstVisible, states.First});
}

void CCursor::ClearCursor(bool resetHints)
{
    m_CursorObject.reset();
    m_ShownObject.reset();
    // With the carried object's hint switched on, the text belongs to that object, so it goes even
    // when resetHints is false. The switch itself keeps its value.
    if (!resetHints && !m_ShowCursorObjectHint)
        return;
    m_ShowHints = true;
    m_DisableHints = false;
    m_HintText.clear();
}

void CCursor::SetHintText(const std::wstring& text, bool)
{
    // The object's own hint must therefore be set before both conditions hold; from then on other
    // texts are dropped until the cursor is cleared.
    if (m_CursorObject && m_ShowCursorObjectHint)
        return;
    m_HintText = bw::misc::CStringTable::Instance()->FormatByStringsID(text);
}

void CCursor::SetHintFont(const ObjectId& fontId)
{
    m_HintFont = bw::core::CFontManager::Instance()->GetItem(fontId.c_str());
}

void CCursor::SetPreObject(const ObjectId& textureId)
{
    m_PreObject.SetTexture(textureId, true);
}

Vector<int> CCursor::GetMousePos(CRenderer* renderer) const
{
    IMousePointer* pointer = MousePointer::Get();
    const Vector<int> client = pointer ? pointer->GetClientPos() : Vector<int>();
    const bw::misc::Rect<float> rect = renderer->GetActiveRect();
    const FloatVector scale = renderer->GetScale();
    // A mouse outside the drawing area sticks to its edge. With the area from 100 to 900 and scale
    // 0.5, client x 300 becomes (300 - 100) / 0.5 = 400, and 50 is first raised to 100 and becomes
    // 0.
    const float x = ClampTo(float(client.X), rect.X, rect.X + rect.Width);
    const float y = ClampTo(float(client.Y), rect.Y, rect.Y + rect.Height);
    return Vector<int>(bw::misc::SaturateToInt((std::trunc(x) - std::trunc(rect.X)) / scale.X),
                       bw::misc::SaturateToInt((std::trunc(y) - std::trunc(rect.Y)) / scale.Y));
}

void CCursor::DrawShownObject(CRenderer* renderer, const Vector<int>& mouse) const
{
    // The image is drawn first so that the object covers it, and its state is popped before the
    // early return below, which keeps pushes and pops paired.
    renderer->PushState();
    renderer->ApplyMatrix(
        bw::misc::MatrixTranslation(mouse.X + m_PreObjectOffset.X, mouse.Y + m_PreObjectOffset.Y));
    m_PreObject.Draw(renderer);
    renderer->PopState();

    const FloatVector size = m_ShownObject->GetSize();
    // An object without extent has no scale that fits it: it is not drawn.
    if (size.X == 0 || size.Y == 0)
        return;
    // The smaller ratio makes the longer side equal to m_ObjectWidth: at width 100, a 200 by 50
    // object gets 0.5 and appears as 100 by 25.
    const float s = std::min(m_ObjectWidth / size.X, m_ObjectWidth / size.Y);
    const FloatVector anchor(std::trunc(mouse.X + m_ObjectOffset.X), std::trunc(mouse.Y + m_ObjectOffset.Y));
    renderer->PushState();
    // The rotation is about the anchor, not the origin, so a turned object stays at the mouse.
    renderer->ApplyMatrix(bw::misc::MatrixRotation(m_ShownObject->GetAngle(), anchor.X, anchor.Y));
    renderer->ApplyMatrix(bw::misc::MatrixTranslation(anchor.X, anchor.Y));
    renderer->ApplyMatrix(bw::misc::MatrixScale(s, s));
    m_ShownObject->Draw(renderer);
    renderer->PopState();
}

void CCursor::DrawHint(CRenderer* renderer, const Vector<int>& mouse) const
{
    const float width = float(HintFont()->GetStringWidth(m_HintText));
    float left = mouse.X + m_HintOffset.X;
    const float right = m_WorkAreaOffset.X + m_WorkAreaSize.X;
    // A hint that would cross the right edge is moved back to end there: with the edge at 1024, a
    // text 200 wide starting at 910 starts at 824 instead.
    if (left + width > right)
        left = right - width;
    renderer->RenderString(HintFont(), m_HintText, left, mouse.Y + m_HintOffset.Y, -1, -1, 0, Color(),
                           Color(0, 0, 0, 0));
}

void CCursor::Draw(CRenderer* renderer) const
{
    if (!renderer)
        return;
    const Vector<int> mouse = GetMousePos(renderer);
    if (m_ShownObject)
        DrawShownObject(renderer, mouse);
    // DrawHint uses the font without a check, so a missing font has to be caught here.
    if (m_ShowHints && HintFont() && !m_DisableHints)
        DrawHint(renderer, mouse);
}

void ChangeCursorPos(int x, int y)
{
    IMousePointer* pointer = MousePointer::Get();
    CRenderer* renderer = pointer ? pointer->GetRenderer() : nullptr;
    if (!renderer)
        return;
    const bw::misc::Rect<float> r = renderer->GetActiveRect();
    const Vector<int> source = renderer->GetSourceResolution();
    if (source.X == 0 || source.Y == 0)
        return;
    // Scales by the ratio of drawing area to source resolution, then adds the area's corner: an
    // area 800 wide at 100 with a source width of 1600 puts x 400 at client pixel 300.
    pointer->SetClientPos(Vector<int>(bw::misc::SaturateToInt(r.Width / source.X * x + r.X),
                                      bw::misc::SaturateToInt(r.Height / source.Y * y + r.Y)));
}
} // namespace qe
