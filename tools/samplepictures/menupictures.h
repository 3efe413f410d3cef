// The pictures of the sample game's menus: the main menu's picture of the
// design resolution, the two button strips (normal, over, pressed and
// disabled side by side; a mark at each end, the caption's room between)
// and the pause window's panel.
//
// Where the buttons and the labels lie on the menu's picture is
// properties/gui.xml's business as much as this picture's.
#pragma once

#include "tools/samplepictures/picturefile.h"

namespace bw
{
namespace tools
{
// 1024 x 768: the hall, dimmed, behind a board with the title's plate, the
// buttons' row and the slate that tells the player's progress.
Canvas DrawMenuPicture();
// 896 x 48: four plaques of 224 x 48.
Canvas DrawMenuButton();
// 448 x 32: four plaques of 112 x 32.
Canvas DrawDialogButton();
// 320 x 272.
Canvas DrawPausePanel();
} // namespace tools
} // namespace bw
