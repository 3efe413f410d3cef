/*
 * Gives key points and segments their press handling, position and look. A press marks the part
 * selected and sends "selected" to the parent; a frame change can send "value_changed". On each
 * DoUpdate a segment takes its geometry from its two key points and its assigned state from the
 * left one, so it follows when they move or change.
 */
#include "gui/timelinekeypoints.h"

#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "graphics/texturemanager.h"

namespace bw
{
namespace gui
{
using misc::Vector;

CTimeLineWidget::CSelectable::CSelectable(const Identifier& id, const graphics::CTexture* image)
    : CButtonWidget(graphics::CImage(image), LabelWidgetPtr(), id, 0, 0), m_Selected(false),
      m_PressModifiers(0)
{
}

CTimeLineWidget::CSelectable::~CSelectable() = default;

bool CTimeLineWidget::CSelectable::OnMouseDown(const Vector<int>& point, MouseButtons button, int modifiers,
                                               bool broadcast)
{
    const bool handled = CButtonWidget::OnMouseDown(point, button, modifiers, broadcast);
    if (!handled || GetButtonState() != StatePressed)
        return handled;
    // Stored before the notification, since the parent may act on the press at once; the bar reads
    // them during the drag to tell a group move from a single one.
    m_PressModifiers = modifiers;
    m_Selected = true;
    SetStates(StatePressed, StatePressed);
    NotifySelected();
    return true;
}

// The base class is not called, so a release leaves the pressed look that marks the selection in
// place.
bool CTimeLineWidget::CSelectable::OnMouseUp(const Vector<int>&, MouseButtons, int, bool)
{
    return true;
}

void CTimeLineWidget::CSelectable::NotifySelected()
{
    SendAction("selected");
}

// One look at both ends of the fade: the button fades back toward its first
// state whenever the pointer moves off, which would undo the selection's look.
void CTimeLineWidget::CSelectable::ShowSelected(bool selected)
{
    const int look = selected ? StatePressed : StateNormal;
    SetStates(look, look);
}

CTimeLineWidget::CKeyPointWidget::CKeyPointWidget(const graphics::CTexture* image)
    : CSelectable(Identifier("keypoint"), image), m_Value(0), m_Interpolate(false), m_Frame(0), m_Lock(false),
      m_State(-1)
{
}

CTimeLineWidget::CKeyPointWidget::~CKeyPointWidget() = default;

// Here x is the middle of the key point: for x 100 and width 16 the left edge goes to 92. The
// given y is ignored.
void CTimeLineWidget::CKeyPointWidget::SetOffset(float x, float)
{
    CSelectable::SetOffset(x - GetSize().X / 2, 0);
}

void CTimeLineWidget::CKeyPointWidget::SetFrame(int frame, bool notify)
{
    // A locked key point keeps its frame and sends nothing, even with notify set.
    if (m_Lock)
        return;
    m_Frame = frame;
    if (notify)
        SendAction("value_changed");
}

void CTimeLineWidget::CKeyPointWidget::AddStateImage(int state, const char* textureName)
{
    AddStateImage(state, core::CTextureManager::Instance()->GetItem(textureName));
}

void CTimeLineWidget::CKeyPointWidget::AddStateImage(int state, const graphics::CTexture* texture)
{
    if (texture)
        m_StateImages[state] = texture;
}

void CTimeLineWidget::CKeyPointWidget::DoDraw(graphics::CRenderer* renderer)
{
    CSelectable::DoDraw(renderer);
    auto found = m_StateImages.find(m_State);
    if (found == m_StateImages.end())
        return;
    const graphics::CTexture* texture = found->second.Get();
    if (!texture)
        return;
    // Centres the image on the key point: a texture 10 wide on a key point 16 wide starts at 3,
    // and a larger one starts below zero and sticks out evenly.
    const float x = (GetSize().X - float(texture->GetWidth())) / 2;
    const float y = (GetSize().Y - float(texture->GetHeight())) / 2;
    renderer->RenderTexture(texture,
                            misc::Rect<float>(x, y, float(texture->GetWidth()), float(texture->GetHeight())),
                            0u, Color(255, 255, 255, 255));
}

CTimeLineWidget::CAnimationWidget::CAnimationWidget(const KeyPointPtr& left, const KeyPointPtr& right,
                                                    const graphics::CTexture* normal,
                                                    const graphics::CTexture* assigned)
    : CSelectable(Identifier("animation"), nullptr), m_Left(left), m_Right(right), m_Assigned(false),
      m_NormalImage(normal), m_AssignedImage(assigned)
{
}

CTimeLineWidget::CAnimationWidget::~CAnimationWidget() = default;

bool CTimeLineWidget::CAnimationWidget::IsComplete() const
{
    return m_Left && m_Right && m_NormalImage.GetTexture() && m_AssignedImage.GetTexture();
}

void CTimeLineWidget::CAnimationWidget::SetAssigned(bool assigned)
{
    m_Assigned = assigned;
    // The left key point holds the lasting value; without this write the next DoUpdate would see a
    // difference and turn m_Assigned back.
    if (m_Left)
        m_Left->SetInterpolate(assigned);
    UpdateAnimationLook();
}

void CTimeLineWidget::CAnimationWidget::DoUpdate()
{
    CSelectable::DoUpdate();
    UpdateAnimationLayout();
    if (m_Left && m_Left->IsInterpolate() != m_Assigned)
    {
        m_Assigned = m_Left->IsInterpolate();
        UpdateAnimationLook();
    }
}

void CTimeLineWidget::CAnimationWidget::UpdateAnimationLayout()
{
    if (!IsComplete())
        return;
    const float left = m_Left->GetOffset().X;
    const float width = m_Right->GetOffset().X - left;
    // Offsets are left edges, so half a key point's width leads to its middle. Offsets 92 and 192
    // with key points 16 wide give a segment that starts at 100 and is 100 wide. The tiny width
    // below stands in when the ends meet or cross.
    CSelectable::SetOffset(left + m_Left->GetSize().X / 2, 0);
    SetSize(width > 0 ? width : 0.001f, float(ChosenImage().GetTexture()->GetHeight()));
}

void CTimeLineWidget::CAnimationWidget::UpdateAnimationLook()
{
    if (!IsComplete())
        return;
    SetStateImages(ChosenImage());
    ShowSelected(IsSelected());
}
} // namespace gui
} // namespace bw
