/*
 * Keeps the screen options in one shared object and hands them to the application on request.
 * SetDefaultResolution only stores the size; ApplyOptionsChanges puts it into effect.
 */
#include "game/gameoptions.h"

#include "core/app/application.h"
#include "gui/cursor.h"

namespace game
{
CGameOptions* CGameOptions::Instance()
{
    static CGameOptions* options = new CGameOptions();
    return options;
}

void CGameOptions::SetDefaultResolution(int width, int height)
{
    m_Width = width;
    m_Height = height;
}

void CGameOptions::Load() {}

void CGameOptions::ApplyOptionsChanges()
{
    // Without an application the screen mode is skipped, but the cursors are still enabled.
    if (bw::core::g_Application)
        bw::core::g_Application->ChangeScreenMode(m_Fullscreen, true, m_Width, m_Height);
    bw::gui::CCursor::Instance()->EnableCustomCursors(true);
}

void CGameOptions::ApplyMusicChanges() {}
} // namespace game
