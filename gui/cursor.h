// The GUI cursor: its position in GUI coordinates and its kind. With custom
// cursors off (the only mode here) the kind selects the system cursor.
#pragma once

#include "core/geometry.h"

#include <functional>

namespace bw
{
namespace graphics
{
class CRenderer;
}

namespace gui
{
class CCursor
{
public:
    // Kinds 0-3 are the system's arrow, hand, I-beam and wait cursors.
    enum Kind
    {
        KindArrow = 0,
        KindHand = 1,
        KindBeam = 2,
        KindWait = 3,
        KindCustom = 4,
        KindNone = 5
    };
    // Sets the platform's system cursor type (type, apply).
    typedef std::function<void(int, bool)> SystemCursorSetter;

    static CCursor* Instance();

    CCursor() : m_Kind(KindArrow), m_Hidden(false) {}

    void SetSystemCursorSetter(SystemCursorSetter setter) { m_SetSystemCursor = setter; }
    void SetKind(int kind) { m_Kind = kind; }
    int GetKind() const { return m_Kind; }
    void SetPosition(const misc::Vector<int>& position) { m_Position = position; }
    const misc::Vector<int>& GetPosition() const { return m_Position; }
    void Hide(bool hidden) { m_Hidden = hidden; }

    void Update();
    void Refresh() { Update(); }
    // No custom cursor image exists, so nothing is drawn.
    void Draw(graphics::CRenderer* renderer) { (void)renderer; }

private:
    int m_Kind;
    bool m_Hidden;
    misc::Vector<int> m_Position;
    SystemCursorSetter m_SetSystemCursor;
};
} // namespace gui
} // namespace bw
