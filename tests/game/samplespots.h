// Where a player clicks in the sample game (1024 x 768): the buttons and
// options of its windows (properties/gui.xml, each window centred), the
// objects of its level where their pictures are opaque (properties/quest.xml;
// the donut's ring), the dials of the chest's lock and the inventory's six cells
// (properties/level.xml).
#pragma once

namespace bwtest
{
struct Spot
{
    int x, y;
};

// The main menu fills the screen: its buttons of 224 x 48 in a column at x
// 400; the options, 256 x 192, lie in the middle of the screen at (384, 288)
// over the menu or the pause window; the level's done window, 384 x 432 at
// (320, 168), has its "menu" button at the bottom. The smaller buttons are
// 112 x 32.
const Spot kMenuPlay{400 + 112, 208 + 24}, kMenuOptions{400 + 112, 272 + 24}, kMenuExit{400 + 112, 336 + 24},
    kOptionsBack{384 + 192, 288 + 152}, kDoneMenu{320 + 192, 168 + 384};

// The level's bar has "pause" in its right panel; the pause window, 320 x 272
// at (352, 248), has a column of three buttons of 224 x 48.
const Spot kLevelPause{892 + 56, 710 + 16}, kPauseResume{352 + 160, 248 + 92},
    kPauseOptions{352 + 160, 248 + 156}, kPauseMenu{352 + 160, 248 + 220};

const Spot kDonut{238, 588}, kBlueGem{712, 270}, kPinkGem{866, 470}, kChest{560, 556}, kNothing{600, 60},
    kToGarden{970, 400}, kYellowGem{770, 430}, kBall{302, 606}, kToHall{45, 430};

// The chest's lock, 320 x 224 at (352, 272): three dials, each one click
// from its mark at the start, and "leave".
const Spot kLockDials[] = {{352 + 80, 272 + 112}, {352 + 160, 272 + 112}, {352 + 240, 272 + 112}};
const Spot kLockLeave{352 + 160, 272 + 200};

// The clicks that find every object: the chest's first click opens its lock
// (whose window takes its opening time), the three dials open it and the
// chest is taken at the next click; the doorway leads to the garden.
const Spot kEveryFind[] = {kDonut,        kBlueGem, kPinkGem,  kChest,     kLockDials[0], kLockDials[1],
                           kLockDials[2], kChest,   kToGarden, kYellowGem, kBall};

// The options window over the main menu: a volume slider's bar (music 0,
// sound 1, voice 2; 128 wide, its thumb 16) where it sets the value 0..1,
// the check boxes (24 x 24) and the second button of the difficulty.
inline Spot OptionsSlider(int row, double value)
{
    return {384 + 104 + 8 + int(112 * value), 288 + 14 + 26 * row + 4};
}
const Spot kOptionsFullScreen{384 + 28, 288 + 96}, kOptionsProportions{384 + 28, 288 + 122},
    kOptionsCursors{384 + 28, 288 + 148};

// The notice's "ok".
const Spot kNoticeOk{384 + 128, 288 + 152};

inline Spot InventoryCell(int index)
{
    return {272 + 40 + 80 * index, 728};
}
} // namespace bwtest
