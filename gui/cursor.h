// The GUI's one mouse cursor: its kind (pointer, hand, text, hourglass, a
// custom image or none), shown as the system's shapes or, with custom cursors
// on, as images drawn over each frame while the system cursor is hidden. Every
// mouse move resets the kind to the pointer; the widget under the mouse then
// chooses its own.
#pragma once

#include "core/geometry.h"
#include "core/liveobject.h"

#include <map>
#include <memory>

namespace bw
{
namespace graphics
{
class CImage;
class CRenderer;
class CTexture;
} // namespace graphics

namespace gui
{
class CCursor
{
public:
    enum Kind
    {
        CursorPointer = 0,
        CursorHand = 1,
        CursorText = 2,
        CursorHourglass = 3,
        CursorCustom = 4,
        CursorNone = 5
    };

    static CCursor* Instance();

    CCursor();
    ~CCursor();
    CCursor(const CCursor&) = delete;
    CCursor& operator=(const CCursor&) = delete;

    void SetCursor(int kind) { m_Kind = kind; }
    int GetCursor() const { return m_Kind; }
    // The texture is its owner's: a checked handle, so one that goes leaves
    // the custom cursor without picture.
    void SetCustomCursor(misc::CLiveRef<const graphics::CTexture> texture);
    void HideCursor(bool hidden) { m_Hidden = hidden; }
    bool IsHidden() const { return m_Hidden; }
    void EnableCustomCursors(bool enable);
    bool IsCustomCursorsEnabled() const { return m_CustomCursors; }
    const misc::Vector<int>& GetPosition() const { return m_Position; }
    // The image chosen at the last update (custom cursors only), or null.
    const graphics::CImage* GetCurrentImage() const { return m_CurrentImage; }

    // Builds the images still missing from the "gui_cursors_*" textures.
    void LoadCursors();
    // A new GUI position; the kind goes back to the pointer unless hidden.
    void SetPosition(const misc::Vector<int>& position);
    // Applies the kind: the system shape, or the image to draw.
    void Update();
    void Refresh() { Update(); }
    void Draw(graphics::CRenderer* renderer);

private:
    int m_Kind;
    graphics::CImage* m_CurrentImage;
    bool m_Hidden;
    bool m_CustomCursors;
    std::map<int, std::unique_ptr<graphics::CImage>> m_Images;
    misc::CLiveRef<const graphics::CTexture> m_CustomTexture;
    misc::Vector<int> m_Position;
};
} // namespace gui
} // namespace bw
