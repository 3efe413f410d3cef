/*
 * Paints the sample level's pictures in code: two scenes of 1024 x 768, an atlas with the objects
 * to find, and the panels of the interface. Each scene is built from back to front, so the order
 * of the painting calls decides what hides what. The shapes that hide objects go onto separate
 * clear layers, which are pasted over the scene last. The atlas painter runs both scenes again
 * just to get these layers and cuts the covers out of them, so a cover and its scene share the
 * same painting code.
 */
#include "tools/samplepictures/levelpictures.h"

#include "tools/samplepictures/painting.h"

#include <cmath>
#include <vector>

namespace bw
{
namespace tools
{
namespace
{
const Rgba kClear = {0, 0, 0, 0};
const int kSceneWidth = 1024, kSceneHeight = 768;

// A picture of the atlas: where it lies there and, for a cover, where it is
// cut out of its scene.
struct AtlasPart
{
    // Both rectangles of a part need the same width and height, because CutCover copies the pixels
    // without scaling them.
    Rect atlas;
    Rect scene;
};

// The objects to find. In quest.xml they lie centred at: the donut (218, 588),
// the blue gem (716, 270), the pink gem (862, 474) and the chest (560, 556)
// in the hall; the ball and the yellow gem below in the garden.
const Rect kChestClosed = {0, 0, 112, 104}, kChestOpen = {112, 0, 112, 104}, kDonut = {224, 0, 64, 64},
           kBall = {288, 0, 48, 48}, kGemBlue = {336, 0, 36, 36}, kGemPink = {372, 0, 32, 32},
           kGemYellow = {404, 0, 40, 40};
// PaintTulips and PaintBush measure from these points to keep their random flowers off the ball
// and the yellow gem. When an object moves in quest.xml, its point here has to move too.
const Point kBallAt = {302, 610}, kGemYellowAt = {776, 424};
// The covers: the parts of the scenes painted over the objects, placed in
// quest.xml at the centres of their scene rectangles.
const AtlasPart kLeg = {{0, 128, 14, 66}, {196, 555, 14, 66}},
                kBook = {{16, 128, 40, 78}, {704, 212, 40, 78}},
                kPetals = {{60, 128, 26, 28}, {840, 472, 26, 28}},
                kTulips = {{90, 128, 50, 42}, {280, 598, 50, 42}},
                kLeaf = {{144, 128, 32, 30}, {774, 398, 32, 30}};

// ---- The hall.

void PaintWall(Canvas& c)
{
    const Rgba paper = Rgb(44, 74, 60), motif = Rgb(60, 98, 78);
    c.ShadeRect(0, 0, kSceneWidth, 476,
                [&](int x, int y, Rgba& p)
                {
                    // The pattern repeats every 48 pixels, with cx and cy running from -24 to 23.
                    // The diamond thus sits in the middle of its tile and reaches 8 pixels from
                    // the centre; the first one is centred at (24, 24).
                    const int cx = (x % 48) - 24, cy = (y % 48) - 24;
                    const bool diamond = std::abs(cx) + std::abs(cy) < 9;
                    const bool stripe = x % 96 < 3;
                    p = Vary(diamond || stripe ? motif : paper, SmoothNoise(x, y, 40, 3), 0.06);
                });
    Wood(c, {0, 58, kSceneWidth, 8}, Rgb(96, 60, 32), 5);
    Wood(c, {0, 372, kSceneWidth, 104}, Rgb(84, 52, 30), 6);
    // Panels are 100 wide with gaps of 20 between them. The last starts at 972 and runs 48 pixels
    // past the right edge.
    for (int x = 12; x < kSceneWidth; x += 120)
        Frame(c, {x, 384, 100, 72}, 4, Rgb(104, 66, 38));
    c.FillRect(0, 372, kSceneWidth, 4, Rgb(120, 80, 46));
    c.FillRect(0, 466, kSceneWidth, 10, Rgb(60, 36, 20));
}

// Boards across the floor, wider towards the viewer.
void PaintFloor(Canvas& c)
{
    const Rgba board = Rgb(158, 94, 46), seam = Rgb(96, 56, 26);
    std::vector<int> rows = {476};
    // Each row is 6 pixels higher than the one behind it, giving the edges 476, 494, 518, 548,
    // 584, 626, 674, 728 and 788. The last edge lies below the picture, so the floor leaves no
    // strip open at the bottom.
    for (int height = 18; rows.back() < kSceneHeight; height += 6)
        rows.push_back(rows.back() + height);
    for (size_t i = 0; i + 1 < rows.size(); ++i)
    {
        const int top = rows[i], height = rows[i + 1] - rows[i];
        // Boards grow longer towards the viewer as well, and each row is shifted by its own amount
        // so that the joints do not line up. With length 160 and a shift of 50, a joint falls on x
        // = 110 and 111.
        const int length = 160 + int(i) * 30, shift = int(CellNoise(int(i), 0, 11) * length);
        c.ShadeRect(0, top, kSceneWidth, height,
                    [&](int x, int y, Rgba& p)
                    {
                        const int plank = (x + shift) / length;
                        const double tone = CellNoise(plank, int(i), 12);
                        // The noise runs 15 times slower along x than along y, which draws it out
                        // into streaks along the boards.
                        const double grain = SmoothNoise(x * 0.2, y * 3.0, 4, 13);
                        p = Vary(board, 0.6 * tone + 0.4 * grain, 0.14);
                        if (y == top || (x + shift) % length < 2)
                            p = seam;
                    });
    }
}

void PaintWindow(Canvas& c)
{
    const Rect glass = {74, 102, 164, 216};
    // The 102 and 216 in the fraction repeat the top and height of glass; they have to change
    // together for the sky to run from its upper to its lower colour.
    c.ShadeRect(glass.x, glass.y, glass.w, glass.h,
                [&](int, int y, Rgba& p)
                { p = Lerp(Rgb(98, 150, 210), Rgb(190, 214, 236), (y - 102) / 216.0); });
    c.FillEllipse(130, 170, 40, 14, Rgb(236, 240, 246));
    c.FillEllipse(160, 160, 30, 16, Rgb(244, 246, 250));
    c.FillPolygon({{74, 318}, {74, 270}, {140, 240}, {238, 280}, {238, 318}}, Rgb(70, 120, 76));
    // This is the glass rectangle grown by the frame's thickness of 10 on each side.
    Frame(c, {64, 92, 184, 236}, 10, Rgb(214, 204, 184));
    // The two bars cross in the middle of the glass: 151 + 5 = 74 + 82 = 156 across and 205 + 5 =
    // 102 + 108 = 210 down.
    c.FillRect(151, 92, 10, 236, Rgb(214, 204, 184));
    c.FillRect(64, 205, 184, 10, Rgb(214, 204, 184));
    // The curtains come after the frame because they hang over its sides. Folds are counted from
    // each curtain's own left edge, so both look the same; one fold is about 14 pixels wide, and
    // the brightness swings between 0.5 and 1.1.
    for (int side : {40, 228})
        c.ShadeRect(side, 84, 44, 280,
                    [&](int x, int, Rgba& p)
                    { p = Scale(Rgb(132, 28, 38), 0.8 + 0.3 * std::sin((x - side) * 0.45)); });
    Wood(c, {30, 78, 252, 10}, Rgb(120, 80, 46), 21);
}

// The leaning blue book of the second shelf is the book layer (it covers the
// blue gem); the others are painted straight onto the shelf.
void PaintBookshelf(Canvas& c, Canvas& bookLayer)
{
    Wood(c, {640, 110, 240, 366}, Rgb(70, 42, 24), 31);
    c.FillRect(652, 122, 216, 344, Rgb(36, 22, 14));
    for (int board : {200, 290, 380})
        Wood(c, {652, board, 216, 10}, Rgb(92, 58, 32), 32 + uint32_t(board));
    const Rgba colours[] = {Rgb(56, 76, 150),  Rgb(150, 42, 40), Rgb(44, 110, 62),
                            Rgb(178, 138, 60), Rgb(98, 60, 120), Rgb(40, 58, 118)};
    // The open space of each shelf. A board is 10 high, so the board at 200 ends the first space
    // at 200 and starts the second at 210; a moved board needs its entries changed here too.
    const int tops[] = {122, 210, 300, 390}, bottoms[] = {200, 290, 380, 466};
    for (int row = 0; row < 4; ++row)
    {
        int x = 654;
        for (int book = 0; x < 864; ++book)
        {
            const int width = 12 + int(CellNoise(book, row, 41) * 14);
            const int height = 52 + int(CellNoise(book, row, 42) * 24);
            // The gem's place on the second shelf.
            if (row == 1 && x + width > 690 && x < 760)
            {
                // The first book that would reach past 690 opens the gap: at x = 680 a width of 16
                // gives 696, so x jumps to 760. There the condition no longer holds, and the next
                // book is placed normally.
                x = 760;
                continue;
            }
            // The noise has to stay below 1, or the index would run past the six colours.
            const Rgba colour = colours[int(CellNoise(book, row, 43) * 6)];
            // The clamp keeps 4 pixels free under the board above. On the lowest shelf a book 75
            // high would start at 466 - 75 = 391 and is cut to start at 394.
            const int bottom = bottoms[row], top = std::max(tops[row] + 4, bottom - height);
            // The last book on a shelf is narrowed to end at 866, inside the case, whose back ends
            // at 868.
            c.FillRect(x, top, std::min(width, 866 - x), bottom - top, colour);
            c.FillRect(x, top + 8, std::min(width, 866 - x), 3, Scale(colour, 1.4));
            c.FillRect(x, top, 1, bottom - top, Scale(colour, 0.6));
            x += width + 1;
        }
    }
    // The corners span 704 to 744 and 214 to 290, inside kBook.scene. Anything painted outside
    // that rectangle would show in the hall but be absent from the cover in the atlas.
    const std::vector<Point> leaning = {{726, 290}, {744, 290}, {722, 214}, {704, 218}};
    bookLayer.FillPolygon(leaning, Rgb(56, 76, 150));
    bookLayer.FillLine({711, 240}, {729, 237}, 3, Rgb(90, 112, 196));
    bookLayer.FillLine({705, 219}, {727, 290}, 1.5, Rgb(36, 48, 100));
}

void PaintTable(Canvas& c, Canvas& legLayer)
{
    // The two back legs come before the table top, in a darker tone.
    for (int x : {170, 380})
        Wood(c, {x, 448, 10, 112}, Rgb(82, 48, 24), 51);
    Wood(c, {150, 418, 260, 18}, Rgb(122, 72, 36), 52);
    Wood(c, {156, 436, 248, 12}, Rgb(100, 60, 30), 53);
    Wood(c, {352, 448, 14, 156}, Rgb(112, 66, 32), 54);
    // The left front leg is the cover of the donut, so it goes to its own layer. The donut, 64
    // high and centred at y = 588, begins at 556; kLeg.scene therefore starts at 555 and takes
    // only the lower part of the leg.
    Wood(legLayer, {196, 448, 14, 156}, Rgb(112, 66, 32), 54);
    // A teapot on the table.
    c.FillEllipse(300, 396, 34, 24, Rgb(206, 212, 228));
    c.FillEllipse(300, 404, 30, 12, Rgb(176, 184, 206));
    c.FillLine({330, 398}, {352, 380}, 7, Rgb(206, 212, 228));
    c.FillEllipse(262, 396, 10, 13, Rgb(60, 74, 130));
    c.FillEllipse(262, 396, 5, 8, Rgb(44, 74, 60));
    c.FillEllipse(300, 372, 14, 6, Rgb(60, 74, 130));
    c.FillDisc(300, 364, 4, Rgb(60, 74, 130));
    c.FillRect(276, 390, 48, 4, Rgb(60, 74, 130));
}

void PaintRug(Canvas& c)
{
    // The ellipses go from large to small, each leaving a ring of the one before: the first two
    // leave a border 14 pixels wide at the sides.
    c.FillEllipse(520, 640, 330, 76, Rgb(176, 132, 64));
    c.FillEllipse(520, 640, 316, 68, Rgb(122, 34, 40));
    c.FillEllipse(520, 640, 250, 50, Rgb(150, 60, 50));
    c.FillEllipse(520, 640, 236, 44, Rgb(122, 34, 40));
    for (int i = 0; i < 16; ++i)
    {
        // Sixteen dots, an eighth of pi apart. Their radii 283 and 59 are the means of 316 and 250
        // and of 68 and 50, which puts the dots in the middle of the dark ring.
        const double a = i * M_PI / 8;
        c.FillDisc(520 + 283 * std::cos(a), 640 + 59 * std::sin(a), 5, Rgb(190, 150, 80));
    }
    c.FillEllipse(520, 640, 70, 16, Rgb(176, 132, 64));
}

void PaintDoorway(Canvas& c)
{
    // The sky's fraction passes 1 below y = 368, but the grass painted next covers everything from
    // 360 down.
    c.ShadeRect(928, 228, 74, 248,
                [&](int, int y, Rgba& p)
                { p = Lerp(Rgb(110, 170, 228), Rgb(196, 222, 246), (y - 228) / 140.0); });
    c.FillRect(928, 360, 74, 116, Rgb(74, 140, 56));
    c.FillPolygon({{950, 476}, {982, 476}, {968, 380}, {962, 380}}, Rgb(196, 176, 130));
    c.FillDisc(948, 330, 26, Rgb(50, 110, 46));
    // The posts come after the view. The bush reaches left to x = 922, beyond the opening's edge
    // at 928, and the post from 918 to 928 covers that overhang.
    Wood(c, {918, 218, 10, 258}, Rgb(110, 70, 40), 61);
    Wood(c, {1002, 218, 10, 258}, Rgb(110, 70, 40), 62);
    Wood(c, {918, 210, 94, 12}, Rgb(120, 78, 44), 63);
}

// The vase and its flowers; the front blossom is the petal layer (it covers
// the pink gem).
void PaintVase(Canvas& c, Canvas& petalLayer)
{
    const Rgba stem = Rgb(52, 110, 48), pink = Rgb(208, 108, 150), heart = Rgb(236, 200, 96);
    // The stems all start at (860, 530), inside the outline of the vase, and are painted before it
    // so that it hides their lower ends.
    for (const Point& top : std::vector<Point>{{846, 452}, {872, 446}, {890, 470}, {834, 480}, {862, 500}})
        c.FillLine({860, 530}, top, 3, stem);
    c.FillPolygon({{852, 510}, {834, 490}, {846, 500}}, stem);
    c.FillPolygon({{866, 508}, {896, 486}, {880, 504}}, stem);
    for (const Point& bloom : std::vector<Point>{{846, 452}, {872, 446}, {890, 470}, {834, 480}, {880, 496}})
    {
        // 1.2566 is a fifth of a full turn, which spaces the five petals evenly round the heart.
        for (int i = 0; i < 5; ++i)
            c.FillDisc(bloom.x + 7 * std::cos(i * 1.2566), bloom.y + 7 * std::sin(i * 1.2566), 6, pink);
        c.FillDisc(bloom.x, bloom.y, 4, heart);
    }
    const Point front = {852, 486};
    // The extra 0.3 turns this blossom against those behind it. It reaches up to 13 pixels from
    // its centre, 7 to a petal's centre and 6 for the petal's radius; moving or enlarging it calls
    // for a new kPetals.scene.
    for (int i = 0; i < 5; ++i)
        petalLayer.FillDisc(front.x + 7 * std::cos(i * 1.2566 + 0.3),
                            front.y + 7 * std::sin(i * 1.2566 + 0.3), 6, Scale(pink, 1.08));
    petalLayer.FillDisc(front.x, front.y, 4, heart);
    c.FillEllipse(860, 566, 26, 44, Rgb(60, 90, 120));
    c.FillEllipse(860, 526, 14, 8, Rgb(44, 68, 94));
    c.FillEllipse(852, 560, 6, 26, Rgb(84, 116, 148));
    c.FillRect(846, 520, 28, 8, Rgb(60, 90, 120));
}

// The spinning ornament hangs on a thread from the rail, beside a painting
// and under a clock.
void PaintWallThings(Canvas& c)
{
    c.FillLine({596, 66}, {596, 150}, 2, Rgb(200, 190, 160));
    const Rect painting = {318, 118, 240, 170};
    c.ShadeRect(painting.x, painting.y, painting.w, painting.h,
                [&](int x, int y, Rgba& p)
                {
                    // The hill's edge swings between y = 196 and 244; pixels below it become hill
                    // and those above it sky.
                    const double hill = 220 + 24 * std::sin((x - 318) / 40.0);
                    p = y > hill ? Vary(Rgb(120, 110, 50), SmoothNoise(x, y, 8, 171), 0.1)
                                 : Lerp(Rgb(200, 150, 90), Rgb(236, 206, 150), (y - 118) / 100.0);
                });
    c.FillDisc(500, 170, 18, Rgb(246, 226, 170));
    Frame(c, {painting.x - 10, painting.y - 10, painting.w + 20, painting.h + 20}, 12, Rgb(176, 132, 64));
    Frame(c, {painting.x - 2, painting.y - 2, painting.w + 4, painting.h + 4}, 2, Rgb(96, 70, 30));
    c.FillDisc(965, 140, 32, Rgb(176, 132, 64));
    c.FillDisc(965, 140, 27, Rgb(232, 224, 200));
    c.FillLine({965, 140}, {965, 120}, 3, Rgb(40, 30, 20));
    c.FillLine({965, 140}, {980, 148}, 3, Rgb(40, 30, 20));
}

// A basket of yarn balls, round and of the donut's colours, beside the table.
void PaintBasket(Canvas& c)
{
    const Rgba yarns[] = {Rgb(190, 110, 56), Rgb(150, 48, 40), Rgb(200, 150, 80), Rgb(168, 96, 60)};
    const Point balls[] = {{78, 552}, {112, 548}, {96, 534}, {128, 560}};
    for (int i = 0; i < 4; ++i)
    {
        // The balls are painted before the basket, whose front starts at y = 560 and hides their
        // lower parts.
        c.FillDisc(balls[i].x, balls[i].y, 17, yarns[i]);
        for (int turn = -2; turn <= 2; ++turn)
            c.FillLine({balls[i].x - 14, balls[i].y + turn * 6}, {balls[i].x + 14, balls[i].y + turn * 6 - 8},
                       1.2, Scale(yarns[i], 0.75));
    }
    c.FillPolygon({{50, 560}, {160, 560}, {148, 616}, {62, 616}}, Rgb(150, 110, 60));
    for (int y = 566; y < 616; y += 8)
        c.FillRect(56, y, 98, 2, Rgb(110, 78, 40));
}

// ---- The garden.

void PaintSky(Canvas& c)
{
    c.ShadeRect(0, 0, kSceneWidth, 400,
                [&](int, int y, Rgba& p) { p = Lerp(Rgb(96, 160, 226), Rgb(196, 222, 246), y / 340.0); });
    c.FillDisc(880, 90, 40, Rgb(250, 232, 150));
    for (const Point& cloud : std::vector<Point>{{240, 80}, {620, 130}})
    {
        c.FillEllipse(cloud.x, cloud.y, 70, 20, Rgb(244, 246, 250));
        c.FillEllipse(cloud.x + 30, cloud.y - 12, 40, 18, Rgb(250, 250, 252));
    }
    c.ShadeRect(0, 280, kSceneWidth, 120,
                [&](int x, int y, Rgba& p)
                {
                    // Pixels above the line are left as they are, so the sky and clouds stay. The
                    // line lies between 286 and 350, within the strip from 280 to 400 that is
                    // shaded here.
                    if (y > 318 + 22 * std::sin(x / 90.0) + 10 * std::sin(x / 31.0))
                        p = Rgb(112, 164, 104);
                });
}

void PaintLawn(Canvas& c)
{
    // The lawn starts at 360, below the lowest point of the hills' edge at 350, so no sky shows
    // between them.
    c.ShadeRect(
        0, 360, kSceneWidth, kSceneHeight - 360,
        [&](int x, int y, Rgba& p)
        { p = Vary(Rgb(74, 140, 56), 0.5 * SmoothNoise(x, y, 18, 71) + 0.5 * CellNoise(x, y, 72), 0.10); });
    for (int i = 0; i < 260; ++i)
    {
        // The index i picks the tuft and the second argument tells its x from its y. With noise
        // from 0 to 1 the tufts stand between y = 380 and 768.
        const double x = CellNoise(i, 0, 73) * kSceneWidth, y = 380 + CellNoise(i, 1, 73) * 388;
        c.FillLine({x, y}, {x - 3, y - 10}, 1.5, Rgb(52, 112, 40));
        c.FillLine({x + 3, y}, {x + 5, y - 9}, 1.5, Rgb(60, 124, 46));
        // One tuft in nine gets a flower, and as 9 is odd, the two colours take turns: i = 0 is
        // bluish, i = 9 white, i = 18 bluish.
        if (i % 9 == 0)
            c.FillDisc(x + 8, y - 4, 3, i % 2 ? Rgb(240, 240, 236) : Rgb(170, 170, 230));
    }
    c.FillPolygon({{96, 560}, {150, 540}, {560, 768}, {330, 768}}, Rgb(196, 176, 130));
    for (int x = 140; x < kSceneWidth; x += 60)
        c.FillRect(x, 318, 8, 66, Rgb(222, 216, 202));
    c.FillRect(124, 332, kSceneWidth - 124, 6, Rgb(222, 216, 202));
    c.FillRect(124, 360, kSceneWidth - 124, 6, Rgb(222, 216, 202));
}

void PaintHouse(Canvas& c)
{
    c.ShadeRect(0, 100, 124, 480,
                [&](int x, int y, Rgba& p)
                {
                    // Bricks are 40 by 20, and odd rows are shifted by half a brick: a joint falls
                    // on x = 40 in row 0 but on x = 20 in row 1. The mortar test below uses the
                    // same shift, so that it follows the edges of the coloured bricks.
                    const int row = y / 20, brick = (x + (row % 2) * 20) / 40;
                    p = Vary(Rgb(168, 150, 128), CellNoise(brick, row, 81), 0.1);
                    if (y % 20 < 2 || (x + (row % 2) * 20) % 40 < 2)
                        p = Rgb(120, 108, 94);
                });
    c.FillPolygon({{0, 60}, {150, 110}, {0, 130}}, Rgb(120, 50, 40));
    Wood(c, {10, 290, 84, 270}, Rgb(96, 60, 34), 82);
    Frame(c, {10, 290, 84, 270}, 6, Rgb(70, 42, 24));
    c.FillDisc(80, 430, 5, Rgb(200, 170, 60));
}

void PaintTree(Canvas& c)
{
    // The trunk and its two branches come first; the crown's discs then cover the branch tips at y
    // = 250.
    c.FillPolygon({{452, 540}, {506, 540}, {494, 300}, {520, 250}, {470, 280}, {440, 250}, {464, 300}},
                  Rgb(96, 64, 40));
    const Point leaves[] = {{480, 190}, {400, 230}, {560, 230}, {440, 140}, {530, 140}, {480, 260}};
    for (size_t i = 0; i < sizeof leaves / sizeof leaves[0]; ++i)
        c.FillDisc(leaves[i].x, leaves[i].y, 76, i % 2 ? Rgb(60, 126, 52) : Rgb(48, 108, 44));
    for (int i = 0; i < 22; ++i)
    {
        const double x = 360 + CellNoise(i, 0, 91) * 240, y = 100 + CellNoise(i, 1, 91) * 200;
        c.FillDisc(x, y, 8, Rgb(184, 36, 34));
        c.FillDisc(x - 2, y - 3, 2.5, Rgb(230, 120, 110));
    }
}

void Tulip(Canvas& c, Point head, Rgba colour)
{
    // The head is the centre of the blossom. The stalk starts 6 pixels under it, inside the
    // ellipse painted next, and ends 44 under it; the petals' tips reach 16 above it.
    c.FillLine({head.x, head.y + 6}, {head.x + 2, head.y + 44}, 3, Rgb(52, 120, 40));
    c.FillEllipse(head.x, head.y, 8, 10, colour);
    c.FillPolygon({{head.x - 8, head.y - 2}, {head.x - 6, head.y - 14}, {head.x - 2, head.y - 4}}, colour);
    c.FillPolygon({{head.x + 8, head.y - 2}, {head.x + 6, head.y - 14}, {head.x + 2, head.y - 4}}, colour);
    c.FillPolygon({{head.x - 2, head.y - 4}, {head.x, head.y - 16}, {head.x + 2, head.y - 4}},
                  Scale(colour, 1.15));
}

// The bed of red tulips; the leaves and stalks in front of the ball are the
// tulip layer.
void PaintTulips(Canvas& c, Canvas& frontLayer)
{
    c.FillEllipse(310, 640, 150, 46, Rgb(92, 62, 40));
    const Rgba red = Rgb(196, 32, 44);
    for (int i = 0; i < 26; ++i)
    {
        const Point head = {176 + CellNoise(i, 0, 101) * 270, 570 + CellNoise(i, 1, 101) * 60};
        // Tulips too close to the ball are left out, so the bed may hold fewer than 26. A head at
        // (310, 620) is about 13 pixels away and is skipped. The noise depends on i, so a skipped
        // tulip does not shift the others.
        if (std::hypot(head.x - kBallAt.x, head.y - kBallAt.y) < 30)
            continue;
        Tulip(c, head, Vary(red, CellNoise(i, 2, 101), 0.12));
    }
    const Rgba leaf = Rgb(58, 130, 44);
    frontLayer.FillPolygon({{284, 640}, {292, 612}, {304, 600}, {300, 616}, {296, 640}}, leaf);
    frontLayer.FillPolygon({{306, 640}, {316, 616}, {328, 604}, {322, 622}, {318, 640}}, Scale(leaf, 0.85));
    Tulip(frontLayer, {312, 608}, red);
}

// The bush of yellow flowers; the leaf over the yellow gem is the leaf layer.
void PaintBush(Canvas& c, Canvas& leafLayer)
{
    c.FillEllipse(770, 450, 112, 66, Rgb(58, 120, 48));
    c.FillEllipse(730, 430, 60, 44, Rgb(66, 132, 54));
    c.FillEllipse(820, 436, 56, 40, Rgb(52, 112, 44));
    for (int i = 0; i < 34; ++i)
    {
        const double x = 672 + CellNoise(i, 0, 111) * 196, y = 398 + CellNoise(i, 1, 111) * 96;
        // The same rule as for the tulips, with 24 pixels: blossoms centred nearer to the yellow
        // gem are left out so that they do not crowd its place.
        if (std::hypot(x - kGemYellowAt.x, y - kGemYellowAt.y) < 24)
            continue;
        c.FillDisc(x, y, 7 + 3 * CellNoise(i, 2, 111), Rgb(232, 196, 44));
        c.FillDisc(x, y, 3, Rgb(200, 120, 30));
    }
    // The leaf spans 776 to 804 and 400 to 426, which lies inside kLeaf.scene; a changed outline
    // has to stay within that rectangle to be cut whole.
    leafLayer.FillPolygon({{804, 400}, {794, 414}, {780, 426}, {776, 422}, {786, 406}}, Rgb(66, 136, 50));
    leafLayer.FillLine({803, 401}, {778, 424}, 1.5, Rgb(44, 96, 36));
}

void PaintWateringCan(Canvas& c)
{
    const Rgba tin = Rgb(96, 120, 140);
    c.FillPolygon({{560, 620}, {610, 620}, {604, 570}, {566, 570}}, tin);
    // The spout starts inside the can's body, so no gap opens between them.
    c.FillLine({606, 600}, {646, 566}, 6, tin);
    c.FillEllipse(648, 564, 7, 4, Scale(tin, 0.8));
    c.FillLine({570, 572}, {585, 548}, 4, Scale(tin, 0.8));
    c.FillLine({585, 548}, {600, 572}, 4, Scale(tin, 0.8));
    c.FillRect(566, 590, 38, 4, Scale(tin, 1.2));
}

// A cover: the layer's pixels in the part's scene rectangle, pasted into the
// atlas; the layer goes onto the scene as well.
void CutCover(Canvas& atlas, const Canvas& layer, const AtlasPart& part)
{
    // The cut is made from the layer and not from the finished scene, which would bring the
    // background along. Where nothing was painted the layer is clear, and the object behind the
    // cover stays visible there.
    atlas.Paste(layer.Cut(part.scene.x, part.scene.y, part.scene.w, part.scene.h), part.atlas.x,
                part.atlas.y);
}

Canvas SceneCanvas()
{
    return Canvas(kSceneWidth, kSceneHeight, Rgb(0, 0, 0));
}

Canvas Layer()
{
    // A layer has the full size of the scene, so covers are painted with scene coordinates and
    // pasted back at (0, 0).
    return Canvas(kSceneWidth, kSceneHeight, kClear);
}

struct HallLayers
{
    // The painters add to these layers without clearing them, so each painting of the hall needs a
    // fresh set.
    Canvas book = Layer(), leg = Layer(), petals = Layer();
};

Canvas PaintHall(HallLayers& layers)
{
    Canvas c = SceneCanvas();
    // Wall and floor fill the background and have to come first; the later calls paint over them.
    PaintWall(c);
    PaintFloor(c);
    PaintWindow(c);
    PaintWallThings(c);
    PaintBookshelf(c, layers.book);
    PaintDoorway(c);
    PaintRug(c);
    PaintBasket(c);
    PaintTable(c, layers.leg);
    PaintVase(c, layers.petals);
    // The covers go on last, over all the furniture. The layers themselves are left unchanged for
    // CutCover.
    for (const Canvas* layer : {&layers.book, &layers.leg, &layers.petals})
        c.Paste(*layer, 0, 0);
    return c;
}

struct GardenLayers
{
    Canvas tulips = Layer(), leaf = Layer();
};

Canvas PaintGarden(GardenLayers& layers)
{
    Canvas c = SceneCanvas();
    // The order matters here as well: the lawn overlaps the foot of the hills, and the house
    // covers the left end of the lawn.
    PaintSky(c);
    PaintLawn(c);
    PaintHouse(c);
    PaintTree(c);
    PaintTulips(c, layers.tulips);
    PaintBush(c, layers.leaf);
    PaintWateringCan(c);
    for (const Canvas* layer : {&layers.tulips, &layers.leaf})
        c.Paste(*layer, 0, 0);
    return c;
}

// ---- The objects.

void PaintDonut(Canvas& atlas, Rect r)
{
    Canvas d(r.w, r.h, kClear);
    d.FillDisc(32, 32, 29, Rgb(140, 80, 40));
    d.FillDisc(32, 32, 27, Rgb(176, 104, 54));
    d.FillDisc(30, 29, 20, Rgb(190, 116, 60));
    // A dark disc of radius 13 and then a clear one of 11 make the hole with a rim 2 pixels wide.
    d.FillDisc(32, 32, 13, Rgb(140, 80, 40));
    d.FillDisc(32, 32, 11, kClear);
    const Rgba sprinkles[] = {Rgb(150, 60, 60), Rgb(200, 170, 90), Rgb(110, 70, 50)};
    for (int i = 0; i < 10; ++i)
    {
        // Ten steps of 0.63 make about one full turn. With noise from 0 to 1 the sprinkles start
        // 18 to 23 pixels from the centre and, being 3 long, stay between the rim of the hole at
        // 13 and the edge at 27.
        const double a = i * 0.63, radius = 18 + 5 * CellNoise(i, 0, 121);
        const Point p = {32 + radius * std::cos(a), 32 + radius * std::sin(a)};
        d.FillLine(p, {p.x + 3 * std::cos(a * 3), p.y + 3 * std::sin(a * 3)}, 2, sprinkles[i % 3]);
    }
    atlas.Paste(d, r.x, r.y);
}

void PaintBall(Canvas& atlas, Rect r)
{
    Canvas b(r.w, r.h, kClear);
    b.FillDisc(24, 24, 22, Rgb(150, 30, 30));
    b.FillDisc(22, 22, 19, Rgb(188, 42, 40));
    b.ShadeRect(0, 0, 48, 48,
                [&](int x, int y, Rgba& p)
                {
                    // The stripe is a piece of a large ring, of radius 46 round (60, -10). Pixel
                    // (27, 23) lies about 46.7 from that point, so its band is 0.7 and it is
                    // coloured.
                    const double band = std::abs(std::hypot(x + 0.5 - 60, y + 0.5 + 10) - 46);
                    // The alpha test keeps the stripe on the ball; without it the ring would also
                    // colour the clear corners.
                    if (p.a && band < 3)
                        p = Rgb(214, 180, 150);
                });
    b.FillDisc(16, 14, 4, Rgb(240, 170, 160));
    atlas.Paste(b, r.x, r.y);
}

void PaintGem(Canvas& atlas, Rect r, Rgba colour)
{
    Canvas g(r.w, r.h, kClear);
    Gem(g, 0, 0, r.w, colour);
    atlas.Paste(g, r.x, r.y);
}

// The chest's body with its bands and lock; the closed lid carries the three
// studs whose colours open the lock (the lock script knows them too).
void ChestBody(Canvas& c)
{
    // Both chest pictures use this body at the same place in cells of equal size, so it does not
    // shift when one replaces the other.
    Wood(c, {6, 50, 100, 50}, Rgb(128, 78, 38), 131);
    Frame(c, {6, 50, 100, 50}, 3, Rgb(84, 50, 24));
    for (int x : {20, 84})
        c.FillRect(x, 50, 8, 50, Rgb(96, 96, 108));
}

void PaintChestClosed(Canvas& atlas, Rect r)
{
    Canvas c(r.w, r.h, kClear);
    // The lid is a whole ellipse whose lower half disappears behind the body painted next.
    c.FillEllipse(56, 50, 52, 28, Rgb(138, 86, 42));
    ChestBody(c);
    c.FillRect(4, 36, 104, 16, Rgb(138, 86, 42));
    c.FillRect(4, 48, 104, 4, Rgb(84, 50, 24));
    for (int x : {20, 84})
        c.FillPolygon({{double(x), 50}, {double(x + 8), 50}, {double(x + 8), 26}, {double(x), 28}},
                      Rgb(96, 96, 108));
    c.FillRect(46, 46, 20, 24, Rgb(190, 162, 72));
    c.FillDisc(56, 56, 3, Rgb(40, 30, 20));
    c.FillRect(55, 56, 2, 8, Rgb(40, 30, 20));
    const Rgba studs[] = {Rgb(40, 200, 80), Rgb(60, 90, 230), Rgb(220, 60, 160)};
    // The studs sit at x = 40, 56 and 72, evenly round the middle of the lid. Changing their
    // colours or order means changing the lock script as well.
    for (int i = 0; i < 3; ++i)
        c.FillDisc(40 + 16 * i, 36, 5, studs[i]);
    atlas.Paste(c, r.x, r.y);
}

void PaintChestOpen(Canvas& atlas, Rect r)
{
    Canvas c(r.w, r.h, kClear);
    c.FillPolygon({{4, 50}, {108, 50}, {100, 4}, {12, 4}}, Rgb(80, 48, 24));
    Frame(c, {12, 4, 88, 8}, 2, Rgb(138, 86, 42));
    ChestBody(c);
    // The gold comes after the body so that it swells over the front edge; the lock plate further
    // down is painted over the gold.
    c.FillEllipse(56, 50, 48, 12, Rgb(232, 196, 64));
    for (int i = 0; i < 7; ++i)
        c.FillDisc(20 + 12 * i, 46 - 4 * std::sin(i * 0.9), 5, i % 2 ? Rgb(250, 220, 90) : Rgb(214, 170, 50));
    Gem(c, 44, 24, 24, Rgb(200, 40, 60));
    c.FillRect(46, 60, 20, 24, Rgb(190, 162, 72));
    atlas.Paste(c, r.x, r.y);
}
} // namespace

Canvas DrawHall()
{
    // The covers are already pasted into the returned picture, so the layers can be dropped here.
    HallLayers layers;
    return PaintHall(layers);
}

Canvas DrawGarden()
{
    GardenLayers layers;
    return PaintGarden(layers);
}

Canvas DrawHiddenObjects()
{
    // The objects fill the top 104 rows and the covers start at row 128. The rectangles near the
    // top of the file fix these places, and new ones must not overlap them.
    Canvas atlas(512, 256, kClear);
    PaintChestClosed(atlas, kChestClosed);
    PaintChestOpen(atlas, kChestOpen);
    PaintDonut(atlas, kDonut);
    PaintBall(atlas, kBall);
    PaintGem(atlas, kGemBlue, Rgb(70, 100, 190));
    PaintGem(atlas, kGemPink, Rgb(214, 104, 156));
    PaintGem(atlas, kGemYellow, Rgb(236, 200, 52));
    HallLayers hall;
    // The returned scene is not needed; the call is made for the layers it fills, and has to come
    // before the cuts.
    PaintHall(hall);
    CutCover(atlas, hall.leg, kLeg);
    CutCover(atlas, hall.book, kBook);
    CutCover(atlas, hall.petals, kPetals);
    GardenLayers garden;
    PaintGarden(garden);
    CutCover(atlas, garden.tulips, kTulips);
    CutCover(atlas, garden.leaf, kLeaf);
    return atlas;
}

Canvas DrawLevelBar()
{
    Canvas c(1024, 96, kClear);
    Panel(c, {0, 0, 1024, 88}, Rgb(84, 54, 32), Rgb(52, 32, 18), {0.2, 3}, 4, 141, 0.1);
    c.FillRect(0, 0, 1024, 3, Rgb(150, 110, 64));
    // Six cells of 72 pixels, 80 apart, run from x = 276 to 748 and fit between the side panels,
    // which end at 264 and start again at 760.
    for (int cell = 0; cell < 6; ++cell)
    {
        const Rect r = {272 + 80 * cell + 4, 10, 72, 72};
        c.FillRect(r.x, r.y, r.w, r.h, Rgb(34, 22, 14));
        Frame(c, r, 2, Rgb(120, 84, 48));
    }
    for (Rect panel : {Rect{8, 8, 256, 76}, Rect{760, 8, 256, 76}})
    {
        c.FillRect(panel.x, panel.y, panel.w, panel.h, Rgb(44, 28, 16));
        Frame(c, panel, 2, Rgb(120, 84, 48));
    }
    // This strip lies under the bar, two clear rows below its end at 88, which is why the canvas
    // is 96 high.
    c.FillRect(0, 90, 16, 4, Rgb(224, 84, 44));
    return c;
}

Canvas DrawLockPanel()
{
    Canvas c(320, 224, kClear);
    Panel(c, {0, 0, 320, 224}, Rgb(92, 98, 110), Rgb(58, 62, 72), {4, 0.3}, 6, 151, 0.05);
    Frame(c, {0, 0, 320, 224}, 6, Rgb(130, 136, 148));
    Frame(c, {6, 6, 308, 212}, 2, Rgb(40, 44, 52));
    // The rivets sit 16 pixels in from the edges: 320 - 16 = 304 and 224 - 16 = 208.
    for (Point rivet : {Point{16, 16}, Point{304, 16}, Point{16, 208}, Point{304, 208}})
    {
        c.FillDisc(rivet.x, rivet.y, 5, Rgb(150, 156, 168));
        c.FillDisc(rivet.x - 1, rivet.y - 1, 2, Rgb(200, 204, 212));
    }
    // The columns stand at x = 80, 160 and 240, with the second in the middle of the panel. The
    // large discs are 76 wide, which leaves 4 pixels between neighbours.
    for (int i = 0; i < 3; ++i)
    {
        const double x = 80 + 80 * i;
        c.FillDisc(x, 52, 15, Rgb(36, 38, 46));
        c.FillDisc(x, 112, 38, Rgb(150, 156, 168));
        c.FillDisc(x, 112, 35, Rgb(30, 32, 40));
    }
    return c;
}

Canvas DrawScoresPanel()
{
    Canvas c(384, 432, kClear);
    FramedPanel(c, 161);
    // Bands of 24 pixels lie on every second row, and the panel shows through on the others. The
    // ten rows run from y = 96 to 336.
    for (int row = 0; row < 10; ++row)
        if (row % 2 == 0)
            c.FillRect(24, 96 + 24 * row, 336, 24, Rgb(44, 52, 80));
    return c;
}
} // namespace tools
} // namespace bw
