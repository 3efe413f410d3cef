/*
 * Checks the functions that adapt a loaded clip: replacing its texts and images by id, finding
 * clips nested in it, and laying it over the box of a scene object, group or area. The fixture
 * loads the same clip before each test, and the functions then change it in place. A box shows up
 * in two parts, the clip's position at the centre and a contour around that centre on its objects,
 * so the tests check both after each call.
 */
#include "quest/clipfunctions.h"

#include <gtest/gtest.h>

#include "anim/clip.h"
#include "anim/clipobject.h"
#include "anim/imageobject.h"
#include "anim/textobject.h"
#include "graphics/texturemanager.h"
#include "quest/area.h"
#include "quest/scenegroup.h"
#include "tests/quest/questtest.h"

using namespace qe;
using bw::misc::Poly4;
using bw::misc::anim::CClipObject;

namespace
{
// The framework builds a new fixture for each test, so replaced texts and contours do not leak
// between tests. Within one test the changes to m_Clip add up.
class ClipFunctionsTest : public ::testing::Test
{
protected:
    // A failed load is fatal here, so the test body does not run on an empty clip.
    void SetUp() override { ASSERT_TRUE(m_Clip.Load(ObjectId("effectclip"))); }
    // The objects of that type, in clip order.
    template <class T> std::vector<T*> Objects(const char* type)
    {
        // The cast below is unchecked, so T has to match the type name or be the base class, as in
        // ExpectContour.
        std::vector<T*> found;
        for (CClipObject* object : m_Clip.GetObjects())
            if (std::string(object->GetType()) == type)
                found.push_back(static_cast<T*>(object));
        return found;
    }
    // Corners run from (x0, y0) along x first and then around, the order the contours are expected
    // to have.
    static Poly4 Box(float x0, float y0, float x1, float y1)
    {
        return Poly4(FloatVector(x0, y0), FloatVector(x1, y0), FloatVector(x1, y1), FloatVector(x0, y1));
    }
    // The contour is relative to the clip's position, so a 40 x 20 object gives -20 to 20 and -10
    // to 10 wherever it stands.
    void ExpectContour(const Poly4& contour)
    {
        for (CClipObject* object : m_Clip.GetObjects())
            EXPECT_EQ(object->GetPoly(), contour) << object->GetId().c_str();
        // The start of the clip takes the contour too.
        CClipObject* pic = Objects<CClipObject>("image")[1];
        // A fatal check in a helper leaves only the helper; the calling test goes on.
        ASSERT_NE(pic->GetKeyPointByTime(0), nullptr);
        EXPECT_EQ(pic->GetKeyPointByTime(0)->Poly, contour);
        // The key point at 400 must keep its own shape, so only the start is fitted to the object.
        EXPECT_FALSE(pic->GetKeyPointByTime(400)->Poly == contour);
    }

    CClip m_Clip;
};
} // namespace

TEST_F(ClipFunctionsTest, TextsAndImagesAreReplacedByIdAndType)
{
    EXPECT_TRUE(ReplaceTextInClip(m_Clip, ObjectId("label"), "hello"));
    for (auto* text : Objects<bw::misc::anim::CTextObject>("text"))
        EXPECT_EQ(text->GetSourceText(), "hello");
    EXPECT_FALSE(ReplaceTextInClip(m_Clip, ObjectId("pic"), "x")); // an image only

    const bw::graphics::CTexture* ring = bw::core::CTextureManager::Instance()->GetItem("ring");
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ReplaceImageInClip(m_Clip, ObjectId("pic"), ObjectId("ring")));
    std::vector<bw::misc::anim::CImageObject*> images = Objects<bw::misc::anim::CImageObject>("image");
    // Only the image whose id matches gets the new texture; the other one in the clip must not.
    EXPECT_EQ(images[1]->GetTexture(), ring);
    EXPECT_NE(images[0]->GetTexture(), ring);
    EXPECT_FALSE(ReplaceImageInClip(m_Clip, ObjectId("nothing"), ObjectId("ring")));
}

TEST_F(ClipFunctionsTest, OnlyTopLevelClipsAreFound)
{
    CClip* outer = FindChildClipById(m_Clip, ObjectId("outer"));
    ASSERT_NE(outer, nullptr);
    // The search goes by the id of the object in the parent, "outer", while the clip it returns
    // carries its own id, "nest".
    EXPECT_EQ(outer->GetId(), ObjectId("nest"));
    EXPECT_EQ(FindChildClipById(m_Clip, ObjectId("inner")), nullptr);
    EXPECT_EQ(FindChildClipById(m_Clip, ObjectId("pic")), nullptr); // not a clip
    // A deeper clip is reached by searching again from the clip that holds it.
    CClip* inner = FindChildClipById(*outer, ObjectId("inner"));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetId(), ObjectId("ringclip"));
}

TEST_F(ClipFunctionsTest, AClipIsLaidOverAnObjectsBox)
{
    SceneObjectPtrT object = questtest::MakeImage("o", "red", FloatVector(100, 50), FloatVector(40, 20));
    InitObjectEffectS14(m_Clip, *object, FloatVector(10, 0));
    // The offset moves the position, 100 + 10 = 110, and leaves the contour as it was.
    EXPECT_EQ(m_Clip.GetPos(), FloatVector(110, 50));
    ExpectContour(Box(-20, -10, 20, 10));

    // A mirrored size still gives corners in order.
    object = questtest::MakeImage("m", "red", FloatVector(0, 0), FloatVector(-8, 6));
    // Half of -8 would put the left side at 4 and the right at -4; the expected box has them
    // swapped back.
    InitLeaveAreaEffectS15(m_Clip, *object);
    EXPECT_EQ(m_Clip.GetPos(), FloatVector(0, 0));
    ExpectContour(Box(-4, -3, 4, 3));
}

TEST_F(ClipFunctionsTest, AGroupUsesItsFirstVisibleStateAndAnAreaItsPoints)
{
    boost::intrusive_ptr<CSceneGroup> group(new CSceneGroup());
    const struct
    {
        const char* id;
        float x;
        bool hidden;
    } states[] = {{"gone", 0, true}, {"b", 200, false}, {"c", 300, false}};
    for (const auto& s : states)
    {
        SceneObjectPtrT state = questtest::MakeImage(s.id, "red", FloatVector(s.x, 100), FloatVector(20, 20));
        if (s.hidden)
            state->RaiseObjectFlag(CBaseSceneObject::ObjectFlagHidden);
        state->SetParentGroup(group.get());
        // Each state goes after the last one, or first with null, so the hidden state stands ahead
        // of the visible ones and must be skipped.
        group->InsertChild(state, group->GetChilds().empty() ? nullptr : group->GetChilds().back().get());
    }
    // (200 + 300) / 2 = 250: the hidden state at x = 0 does not count in the average either.
    ASSERT_EQ(group->GetPos(), FloatVector(250, 100)); // the average is not used
    InitObjectEffectS14(m_Clip, *group, FloatVector(0, 0));
    EXPECT_EQ(m_Clip.GetPos(), FloatVector(200, 100));
    ExpectContour(Box(-10, -10, 10, 10));

    boost::intrusive_ptr<CArea> area(new CArea());
    for (FloatVector p : {FloatVector(10, 20), FloatVector(50, 20), FloatVector(50, 80)})
        area->InsertPoint(new CAreaPoint(p),
                          area->GetPoints().empty() ? nullptr : area->GetPoints().back().get());
    // The points span x 10 to 50 and y 20 to 80, so the centre is (30, 50) and the half sizes are
    // 20 and 30. Averaging the three points would give another centre.
    InitLeaveAreaEffectS15(m_Clip, *area);
    EXPECT_EQ(m_Clip.GetPos(), FloatVector(30, 50));
    ExpectContour(Box(-20, -30, 20, 30));

    // Without points the box keeps its starting values.
    boost::intrusive_ptr<CArea> empty(new CArea());
    // The starting box is inside out, left at 5000 and bottom at -5000, so that the first point
    // replaces the limits. An area without points still yields a box, unlike a group without a
    // visible state.
    const std::optional<EffectBox> box = GetEffectBox(*empty);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->Left, 5000.0f);
    EXPECT_EQ(box->Bottom, -5000.0f);
    InitLeaveAreaEffectS15(m_Clip, *empty);
    // The centre of 5000 and -5000 is 0, and the corners come out in order again.
    EXPECT_EQ(m_Clip.GetPos(), FloatVector(0, 0));
    ExpectContour(Box(-5000, -5000, 5000, 5000));
}

TEST_F(ClipFunctionsTest, AGroupWithoutAVisibleStateLeavesTheClipAsItIs)
{
    SceneObjectPtrT object = questtest::MakeImage("o", "red", FloatVector(100, 50), FloatVector(40, 20));
    // Gives the clip a known position and contour first, so that any later change would show.
    InitObjectEffectS14(m_Clip, *object, FloatVector(0, 0));
    boost::intrusive_ptr<CSceneGroup> group(new CSceneGroup());
    SceneObjectPtrT hidden = questtest::MakeImage("gone", "red", FloatVector(300, 300), FloatVector(8, 8));
    hidden->RaiseObjectFlag(CBaseSceneObject::ObjectFlagHidden);
    hidden->SetParentGroup(group.get());
    group->InsertChild(hidden, nullptr);
    const boost::intrusive_ptr<CSceneGroup> empty(new CSceneGroup());
    // Covers both ways to have no visible state: a single hidden child and no children at all.
    for (const CSceneGroup* g : {group.get(), empty.get()})
    {
        EXPECT_FALSE(GetEffectBox(*g));
        // The offset (5, 5) would show in the position if it were applied before the missing box
        // is noticed.
        InitObjectEffectS14(m_Clip, *g, FloatVector(5, 5));
        EXPECT_EQ(m_Clip.GetPos(), FloatVector(100, 50));
        ExpectContour(Box(-20, -10, 20, 10));
    }
}
