/*
 * Checks the ground rules of scene objects and scenes: flags, script slots, ids, the rectangle
 * with its point test, colour fading, drawing, and the handles that name tree nodes. The flag,
 * script and geometry cases run on a minimal object without a renderer. The drawing cases use a
 * fixture that draws one object between BeginScene and Present and then reads pixels back.
 * Expected numbers follow from an object's centre and size.
 */
#include "quest/sceneobject.h"

#include <gtest/gtest.h>

#include "quest/quest.h"
#include "tests/graphics/rendertestsupport.h"
#include "tests/quest/questtest.h"

using namespace qe;
using questtest::MakeImage;

namespace
{
// A CObject with a rectangle and nothing to draw.
class CPlainObject : public CObject
{
public:
    CBaseSceneObject* Clone() const override { return new CPlainObject(*this); }
};
} // namespace

TEST(SceneObject, FlagsAnswerWhatTheyWereBefore)
{
    CPlainObject object;
    EXPECT_FALSE(object.RaiseObjectFlag(CBaseSceneObject::ObjectFlagHidden));
    EXPECT_TRUE(object.ReadObjectFlag(CBaseSceneObject::ObjectFlagHidden));
    EXPECT_TRUE(object.RaiseObjectFlag(CBaseSceneObject::ObjectFlagHidden));
    EXPECT_EQ(object.GetObjectFlags(), CBaseSceneObject::ObjectFlagHidden);
    EXPECT_TRUE(object.ClearObjectFlag(CBaseSceneObject::ObjectFlagHidden));
    EXPECT_FALSE(object.ClearObjectFlag(CBaseSceneObject::ObjectFlagHidden));
    object.SetFlags(CBaseSceneObject::FlagNoDrag);
    // Mask 3 spans two bits of which one is set, and ReadFlag still answers true: a single shared
    // bit is enough.
    EXPECT_TRUE(object.ReadFlag(3));
    EXPECT_FALSE(object.ReadFlag(CBaseSceneObject::FlagSelected));
    object.SetSelected(true);
    EXPECT_TRUE(object.IsSelected());
    // Selecting adds its own bit to the no-drag bit instead of replacing it, so the two together
    // give 3.
    EXPECT_EQ(object.GetFlags(), 3);
}

TEST(SceneObject, ScriptsOutsideTheFourAreIgnored)
{
    CPlainObject object;
    object.SetUserData("data");
    EXPECT_FALSE(object.HasScript());
    // Slots run from 0 to 3, so 4 and -1 lie just past either end. Both writes are dropped,
    // reading slot 4 gives an empty string, and the user data keeps its value.
    object.SetLuaScript("x", 4);
    object.SetLuaScript("y", -1);
    EXPECT_EQ(object.GetLuaScript(4), "");
    EXPECT_EQ(object.GetUserData(), "data");
    EXPECT_FALSE(object.HasScript());
    object.SetLuaScript("click()", CBaseSceneObject::ScriptInventoryClick);
    EXPECT_TRUE(object.HasScript());
    EXPECT_EQ(object.GetLuaScript(CBaseSceneObject::ScriptInventoryClick), "click()");
}

TEST(SceneObject, FullIdNamesTheSceneWhenThereIsOne)
{
    CPlainObject object;
    object.SetId(ObjectId("key"));
    EXPECT_EQ(object.GetFullId(), "key");
    boost::intrusive_ptr<CScene> scene(new CScene());
    scene->SetId(ObjectId("room"));
    object.SetParentScene(scene.get());
    EXPECT_EQ(object.GetFullId(), "room/key");
}

TEST(SceneObject, RectangleAndPointTest)
{
    CPlainObject object;
    object.SetPos(FloatVector(100, 50));
    object.SetSize(FloatVector(20, 10));
    // The position is the centre: 100 less and plus 10, 50 less and plus 5 give the corners.
    const bw::misc::Poly4 poly = object.GetPoly();
    const FloatVector corners[] = {{90, 45}, {110, 45}, {110, 55}, {90, 55}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(poly.Points[i], corners[i]) << i;
    // A negative size spans the same rectangle, with the corners in the same order.
    object.SetSize(FloatVector(-20, -10));
    EXPECT_TRUE(object.GetPoly() == poly);
    const struct
    {
        FloatVector point;
        bool inside;
    } cases[] = {
        {{100, 50}, true}, {{110, 50}, false}, {{91, 46}, true}, {{89, 50}, false}, {{100, 56}, false},
    };
    // The right edge is exclusive: x = 110 is already outside, while (91, 46) lies one unit in
    // from the first corner.
    for (const auto& c : cases)
        EXPECT_EQ(object.IsContains(c.point), c.inside) << c.point.X << "," << c.point.Y;
    // A quarter turn makes the rectangle 10 wide and 20 high.
    object.SetAngle(1.5707963f);
    EXPECT_TRUE(object.IsContains(FloatVector(100, 58)));
    EXPECT_FALSE(object.IsContains(FloatVector(108, 50)));
    // An eighth turn puts a corner 10.6 to the right, beyond half the width:
    // of the two points by it, the one on the corner's side is inside.
    object.SetAngle(0.7853982f);
    // The corner is at x = 100 + (10 + 5) * 0.7071 = 110.6 and 3.5 above or below the centre,
    // depending on the sense of rotation. Comparing the two answers holds for either sense.
    const bool above = object.IsContains(FloatVector(110.3f, 46.6f)),
               below = object.IsContains(FloatVector(110.3f, 53.4f));
    EXPECT_NE(above, below);
    EXPECT_FALSE(object.IsContains(FloatVector(111, 50)));
    object.SetSize(FloatVector(0, 10));
    EXPECT_FALSE(object.IsContains(FloatVector(100, 50)));
}

TEST(SceneObject, FadedColourHalvesTheAlpha)
{
    // 255 * 0.5 = 127.5 is cut to 127.
    EXPECT_EQ(FadedColor(Color(), 0.5f, Color()), Color(255, 255, 255, 127));
    EXPECT_EQ(FadedColor(Color(), -1, Color()), Color());
    // The last colour multiplies channel by channel: 100 * 0 / 255 = 0 and 255 * 51 / 255 = 51. A
    // fade of -1 leaves the alpha out of it.
    EXPECT_EQ(FadedColor(Color(200, 100, 50, 255), -1, Color(255, 0, 255, 51)), Color(200, 0, 50, 51));
}

class SceneObjectDrawTest : public questtest::DrawTest
{
protected:
    bwtest::Frame DrawEditor(CBaseSceneObject& object)
    {
        EXPECT_TRUE(m_Renderer->BeginScene());
        object.DoDrawForEditor(m_Renderer.get());
        return Present();
    }
};

TEST_F(SceneObjectDrawTest, TransparencyFadesTheObject)
{
    auto image = MakeImage("a", "red", FloatVector(32, 32), FloatVector(16, 16));
    bwtest::Frame frame = DrawGame(*image);
    EXPECT_EQ(frame.Count(questtest::Red, 24, 24, 16, 16), 256u);
    image->SetTransparency(0.5f);
    frame = DrawGame(*image);
    // Alpha 127 over black.
    EXPECT_EQ(frame.At(32, 32), 0xFF7F0000u);
}

TEST_F(SceneObjectDrawTest, EditorViewOfInvisibleObjects)
{
    auto image = MakeImage("a", "red", FloatVector(32, 32), FloatVector(16, 16));
    image->RaiseFlag(CBaseSceneObject::FlagInvisible);
    bwtest::Frame frame = DrawEditor(*image);
    EXPECT_EQ(frame.Count(questtest::Black, 0, 0, 64, 64), 64u * 64u);
    image->RaiseFlag(CBaseSceneObject::FlagSelected);
    frame = DrawEditor(*image);
    // Drawn with alpha 100 and framed in white.
    EXPECT_EQ(frame.At(32, 32), 0xFF640000u);
    // The left side of the frame: one white pixel in each row.
    EXPECT_EQ(frame.Count(0xFFFFFFFFu, 22, 26, 4, 12), 12u);
}

TEST(TreeNodeHandles, NameTheirNodeWhileItLives)
{
    EXPECT_EQ(0, GetTreeNodeHandle(nullptr));
    EXPECT_EQ(nullptr, FindTreeNodeByHandle(0));
    CLevel* level = new CLevel();
    boost::intrusive_ptr<CLevel> held(level);
    const int handle = GetTreeNodeHandle(level);
    EXPECT_NE(0, handle);
    EXPECT_EQ(handle, GetTreeNodeHandle(level));
    EXPECT_EQ(level, FindTreeNodeByHandle(handle));
    boost::intrusive_ptr<CScene> scene(new CScene());
    EXPECT_NE(handle, GetTreeNodeHandle(scene.get()));
    // Any other number, and the handle of a node that is gone, name nothing.
    EXPECT_EQ(nullptr, FindTreeNodeByHandle(handle + 1000));
    // held has the one reference, so this destroys the level: a handle does not keep its node
    // alive.
    held.reset();
    EXPECT_EQ(nullptr, FindTreeNodeByHandle(handle));
}

TEST(SceneFlags, ChangeOnlyWhenTheirTestHolds)
{
    CScene scene;
    scene.SetFlags(CScene::FlagMainScene);
    // One bit of mask 3 is already set, so the raise does nothing and the second bit is not added.
    scene.RaiseFlag(3);
    EXPECT_EQ(1, scene.GetFlags());
    // One matching bit is also enough for a clear to go ahead, and it takes out the whole mask.
    scene.ClearFlag(3);
    EXPECT_EQ(0, scene.GetFlags());
    scene.RaiseFlag(CScene::FlagSceneInNewWindow);
    EXPECT_EQ(2, scene.GetFlags());
}
