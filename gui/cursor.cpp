/*
 * Keeps the wanted kind of mouse cursor and makes it visible. Without custom cursors, Update
 * passes a system shape to the GUI host; with them it hides the system cursor and picks an image,
 * which Draw then paints where the host says the pointer is. The images belong to m_Images and
 * m_CurrentImage only points into it, so an entry must not be removed while it is current.
 */
#include "gui/cursor.h"

#include "core/numbers.h"
#include "graphics/image.h"
#include "graphics/renderer.h"
#include "graphics/texturemanager.h"
#include "gui/guihost.h"

#include <algorithm>
#include <cmath>

namespace bw
{
namespace gui
{
namespace
{
using misc::Vector;

const char* const g_TextureNames[] = {"gui_cursors_pointer", "gui_cursors_hand", "gui_cursors_text",
                                      "gui_cursors_hourglass"};

// The system shapes of the kinds: pointer, hand, I-beam, wait; arrow for the rest.
int SystemShape(int kind)
{
    return kind >= CCursor::CursorPointer && kind <= CCursor::CursorHourglass ? kind : 0;
}

// Centres the image on the pointer.
void Centre(graphics::CImage& image)
{
    const Vector<int> size = image.GetTextureSize();
    image.SetTransformationMatrix(misc::MatrixTranslation(-size.X / 2.0f, -size.Y / 2.0f));
}
} // namespace

CCursor* CCursor::Instance()
{
    static CCursor cursor;
    return &cursor;
}

CCursor::CCursor() : m_Kind(CursorPointer), m_CurrentImage(nullptr), m_Hidden(false), m_CustomCursors(false)
{
}

CCursor::~CCursor() = default;

void CCursor::SetCustomCursor(misc::CLiveRef<const graphics::CTexture> texture)
{
    m_Kind = CursorCustom;
    m_CustomTexture = texture;
}

void CCursor::EnableCustomCursors(bool enable)
{
    m_CustomCursors = enable;
    if (enable)
        LoadCursors();
}

void CCursor::LoadCursors()
{
    for (int kind = CursorPointer; kind <= CursorHourglass; ++kind)
    {
        if (m_Images.count(kind))
            continue;
        const graphics::CTexture* texture = core::CTextureManager::Instance()->GetItem(g_TextureNames[kind]);
        // A kind without a texture gets no entry, so the next call tries it again.
        if (!texture)
            continue;
        std::unique_ptr<graphics::CImage> image(new graphics::CImage(texture));
        Centre(*image);
        m_Images[kind] = std::move(image);
    }
    // The custom kind starts with an empty image, which Update fills with the texture that was
    // set.
    if (!m_Images.count(CursorCustom))
        m_Images[CursorCustom].reset(new graphics::CImage());
}

void CCursor::SetPosition(const Vector<int>& position)
{
    if (!m_Hidden)
        m_Kind = CursorPointer;
    m_Position = position;
}

void CCursor::Update()
{
    IGuiHost* host = GuiHost::Get();
    if (!m_CustomCursors)
    {
        if (host)
            host->SetCursorType(SystemShape(m_Kind), true);
        return;
    }
    if (!host || !host->IsActive())
        return;
    host->ShowSystemCursor(false);
    auto found = m_Images.find(m_Kind);
    // A kind without an image, such as CursorNone, gives null here, and Draw then paints nothing.
    m_CurrentImage = found != m_Images.end() ? found->second.get() : nullptr;
    // The texture is swapped only when it has changed, and the image is centred again because the
    // new one may have another size.
    if (m_Kind == CursorCustom && m_CurrentImage && m_CurrentImage->GetTexture() != m_CustomTexture.Get())
    {
        m_CurrentImage->SetTexture(m_CustomTexture, false);
        Centre(*m_CurrentImage);
    }
}

void CCursor::Draw(graphics::CRenderer* renderer)
{
    IGuiHost* host = GuiHost::Get();
    if (!m_CustomCursors || !m_CurrentImage || m_Hidden || !host || !renderer)
        return;
    Vector<int> point;
    host->GetCursorPos(&point);
    host->ScreenToClient(&point);
    const misc::Rect<float> active = renderer->GetActiveRect();
    const Vector<float>& scale = renderer->GetScale();
    const float x = static_cast<float>(point.X), y = static_cast<float>(point.Y);
    const bool outside =
        x < active.X || y < active.Y || x > active.X + active.Width || y > active.Y + active.Height;
    // In a window, a pointer outside the active rectangle is not drawn; in fullscreen it is held
    // at the nearest edge instead.
    if (!renderer->IsFullscreen() && outside)
        return;
    const float cx = std::min(std::max(x, active.X), active.X + active.Width);
    const float cy = std::min(std::max(y, active.Y), active.Y + active.Height);
    // From client pixels to GUI units: a pointer at 410 with the active rectangle starting at 10
    // and a scale of 2 gives 200.
    const int gx = misc::SaturateToInt((std::trunc(cx) - std::trunc(active.X)) / scale.X);
    const int gy = misc::SaturateToInt((std::trunc(cy) - std::trunc(active.Y)) / scale.Y);
    const Vector<int> size = m_CurrentImage->GetTextureSize();
    m_CurrentImage->Draw(renderer, misc::Rect<float>(static_cast<float>(gx), static_cast<float>(gy),
                                                     static_cast<float>(size.X), static_cast<float>(size.Y)));
}
} // namespace gui
} // namespace bw
