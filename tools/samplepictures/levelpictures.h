// The pictures of the sample game's level: the two scenes painted whole with
// what hides the objects (the hall, the garden), the objects to find and the
// parts of the scenes that cover them, cut out to lie over the objects (an
// atlas), the level's bottom bar, the chest's lock and the score table's
// panel.
//
// Where the objects and the covers lie in the scenes is properties/quest.xml's
// business as much as these pictures': both place them at the same centres,
// and properties/resources.xml declares the atlas's rectangles below.
#pragma once

#include "tools/samplepictures/picturefile.h"

namespace bw
{
namespace tools
{
Canvas DrawHall();
Canvas DrawGarden();
// 512 x 256: the objects along the top, the covers under them.
Canvas DrawHiddenObjects();
// 1024 x 88: the bar under the scene, with the inventory's six cells, and
// the strike-through line of the list (a 16 x 4 part at its right end).
Canvas DrawLevelBar();
// 320 x 224: the lock's plate, its three dials' frames and the marks above them.
Canvas DrawLockPanel();
// 384 x 432: the score table's panel.
Canvas DrawScoresPanel();
} // namespace tools
} // namespace bw
