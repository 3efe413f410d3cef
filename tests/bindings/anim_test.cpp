// The clip classes of bw.misc.anim, over a clips table written per test.
#include "tests/bindings/apitest.h"

#include "anim/clipsloader.h"
#include "tests/support/testsupport.h"

#include <filesystem>

using bwtest::ApiTest;

namespace
{
// The table covers the cases the tests below need. Clip "scene" has two images with the id "a":
// the first, at 8 8, has key points at 0 and 1000, so its period is 1000; the second, at 20 20,
// has none. Its object "box" shows the clip "inner", which is declared further down. In "road" the
// image "runner" names the path "way" and snaps to it. Changing a size, position or id here breaks
// the numbers the tests expect.
const char* const kClips =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<Clip id=\"scene\" w=\"64\" h=\"32\">"
    "<image id=\"a\" vis=\"true\" p=\"8 8\" py=\"-4 -4 4 -4 4 4 -4 4\" c=\"-1\">"
    "<kp t=\"0\" p=\"8 8\" py=\"-4 -4 4 -4 4 4 -4 4\" c=\"-1\"/>"
    "<kp t=\"1000\" p=\"8 8\" py=\"-4 -4 4 -4 4 4 -4 4\" c=\"-1\"/></image>"
    "<image id=\"a\" vis=\"true\" p=\"20 20\" py=\"-4 -4 4 -4 4 4 -4 4\" c=\"-1\"/>"
    "<clip id=\"box\" clip_id=\"inner\" vis=\"true\" p=\"48 12\" py=\"-8 -8 8 -8 8 8 -8 8\" c=\"-1\"/>"
    "</Clip>"
    "<Clip id=\"road\" w=\"64\" h=\"64\"><path id=\"way\" closed=\"0\" py=\"8 8 56 8 56 56 8 56\">"
    "<p a=\"0 0.5\" p1=\"0 0.5\" p2=\"0 0.5\"/><p a=\"1 0.5\" p1=\"1 0.5\" p2=\"1 0.5\"/></path>"
    "<image id=\"runner\" vis=\"true\" path=\"way\" snap=\"true\"/></Clip>"
    "<Clip id=\"inner\" w=\"16\" h=\"16\"><image id=\"fill\" vis=\"true\" p=\"8 8\"/></Clip>\n";
} // namespace

class AnimApi : public ApiTest
{
protected:
    void SetUp() override
    {
        // Load() takes no path, so the table must lie where the loader looks, relative to the
        // current folder. The folder is made first, then the file, and then the loader reads it.
        std::filesystem::create_directories("properties");
        bwtest::WriteFile("properties/clips.xml", kClips);
        // A failed load ends SetUp here, before the API is bound, and GoogleTest then skips the
        // test body.
        ASSERT_TRUE(bw::misc::anim::CClipsLoader::GetInstance()->Load());
        ApiTest::SetUp();
    }

private:
    // As a member it is built before SetUp runs, so the relative paths there already resolve
    // against it. It is destroyed before the base's Lua state and log.
    bwtest::WorkingDir m_Dir;
};

// With true as second argument Load answers true or false; with the id alone it still loads the
// clip but returns nil, which the size of 16 after loading "inner" proves. A failed load drops the
// objects, so "fill" is gone, yet leaves the view size at 16. An unknown or nil id makes
// FindObject return nil instead of raising an error.
TEST_F(AnimApi, ClipsLoadByIdentifierAndHandOutReadOnlyObjects)
{
    EXPECT_TRUE(Run(R"(
        local anim = bw.misc.anim
        local clip = anim.CClip()
        same(clip.Load('scene', true), true)
        same(clip.GetViewSize().X, 64)
        local a = clip.FindObject('a')
        same(__get_typeex(a), 'bw.misc.anim.CClipObject const')
        same(a.GetType(), 'image')
        same(a.GetPos().X, 8)                         -- the first of two objects with that id
        same(a.GetId().c_str(), 'a')
        same(a.GetPeriodTime(), 1000)
        same(clip.FindObject('nobody'), nil)
        same(clip.FindObject(nil), nil)
        same(clip.FindObject('box').GetType(), 'clip')
        same(clip.Load(bw.StringA88('inner')), nil)   -- the one-argument form gives nothing
        same(clip.GetViewSize().X, 16)
        same(clip.Load('no such clip', true), false)
        same(clip.FindObject('fill'), nil)
        same(clip.GetViewSize().X, 16)
        same(anim.CClip.ReloadClips(), nil)
    )"));
}

// The runner itself is a const object, as FindObject gives it, but the path it hands out is not
// const. That is what lets another test pass such a path to SetPath.
TEST_F(AnimApi, AnAttachedPathReachesTheScript)
{
    EXPECT_TRUE(Run(R"(
        local clip = bw.misc.anim.CClip()
        same(clip.Load('road', true), true)
        local runner = clip.FindObject('runner')
        same(runner.IsSnapToPath(), true)
        local path = runner.GetPath()
        same(__get_typeex(path), 'bw.misc.anim.CPathObject')
        same(path.GetType(), 'path')
        same(path.GetId().c_str(), 'way')
    )"));
}

// The chunks use globals because locals end with their chunk, while clip, runner and path must
// still be there in later Run calls. Loading "scene" into the same clip replaces the content of
// "road", so both the image and its path go while the script still holds handles to them.
TEST_F(AnimApi, ObjectsAndPathsThatTheirClipLetGoAreReported)
{
    // Under ASan these were uses after free.
    EXPECT_TRUE(
        Run("clip = bw.misc.anim.CClip()\nclip.Load('road', true)\nrunner = clip.FindObject('runner')\n"
            "path = runner.GetPath()\nsame(path.GetType(), 'path')\nclip.Load('scene', true)"));
    // The call must report and return nil without stopping the chunk, since ExpectReport also
    // requires the chunk to finish.
    ExpectReport("x = runner.GetType()\nsame(x, nil)",
                 "the object of GetType no longer exists in its container.");
    // This is the same text as for the runner. ExpectReport counts occurrences before and after,
    // so the earlier report can't satisfy this check.
    ExpectReport("y = path.GetType()\nsame(y, nil)",
                 "the object of GetType no longer exists in its container.");
    // Clear lets the objects go just as a new Load does, so a handle that worked a moment ago
    // reports from here on.
    EXPECT_TRUE(Run("a = clip.FindObject('a')\nsame(a.GetType(), 'image')\nclip.Clear()"));
    ExpectReport("z = a.GetId()\nsame(z, nil)", "the object of GetId no longer exists in its container.");
}

// An object keeps another clip's path by a checked handle: once that clip
// goes, the object has no path (it was a use after free).
TEST_F(AnimApi, AnObjectWhosePathsClipWentHasNoPath)
{
    // The image is made by the script and belongs to no clip; its path comes from the runner of
    // "road". The runner and path handles are temporaries, so after this chunk no script variable
    // but road refers to that clip.
    EXPECT_TRUE(Run("object = bw.misc.anim.CImageObject()\nroad = bw.misc.anim.CClip()\n"
                    "same(road.Load('road', true), true)\n"
                    "object.SetPath(road.FindObject('runner').GetPath())\n"
                    "same(object.GetPath().GetType(), 'path')"));
    // The path's handle keeps the runner, the runner the clip: each goes in
    // the round after the one that finalised its keeper.
    EXPECT_TRUE(Run("gone = setmetatable({road}, {__mode = 'v'})\nroad = nil\n"
                    "for _ = 1, 8 do collectgarbage() end\nsame(gone[1], nil)"));
    // Losing the path must leave the rest of the object working: it can still be moved, and Update
    // runs with no path to follow.
    EXPECT_TRUE(Run("same(object.GetPath(), nil)\nobject.SetPos(bw.misc.FloatVector(3, 4))\n"
                    "same(object.GetPos().X, 3)\nobject.Update()"));
}

// FindObject gives const objects, and a method that changes the object doesn't match on them.
TEST_F(AnimApi, ReadOnlyObjectsRefuseChanges)
{
    // The refused call doesn't stop the chunk: the next statement runs and finds the image still
    // visible, as the table declares it. Run therefore succeeds, and the refusal has to be looked
    // for in the log.
    EXPECT_TRUE(
        Run("c = bw.misc.anim.CClip(); c.Load('scene', true)\no = c.FindObject('a')\no.SetVisible(false)\n"
            "same(o.IsVisible(), true)"));
    // The word const after the method name is the constness of the object; the listed candidate
    // lacks it, which is why it can't be used.
    EXPECT_TRUE(
        Reported("Can't match method to call 'bw.misc.anim.CClipObject.SetVisible const', candidates are:\n"
                 "SetVisible(bool)\n"));
}

// GetSize refers into the clip, so the size taken before SetSize reads 5 afterwards. GetPos
// returns a value the script owns, so the old pos still reads 0 while a fresh GetPos gives 7.
TEST_F(AnimApi, SizeIsAReferencePositionACopy)
{
    // A clip copied from another has objects of its own: after the original is cleared, "box" is
    // still found in the copy. Drawing and the playback calls at the end run on the cleared clip,
    // so they must cope with having no objects.
    EXPECT_TRUE(Run(R"(
        local clip = bw.misc.anim.CClip()
        clip.Load('scene', true)
        local size, pos = clip.GetSize(), clip.GetPos()
        same(__get_typeex(size), 'bw.misc.FloatVector const')
        same(__get_typeex(pos), 'bw.misc.FloatVector const owned')
        clip.SetSize(bw.misc.FloatVector(5, 6))
        clip.SetPos(bw.misc.FloatVector(7, 8))
        same(size.X, 5)
        same(pos.X, 0)
        same(clip.GetPos().X, 7)
        clip.SetAngle(0.5)
        near(clip.GetAngle(), 0.5)
        local copy = bw.misc.anim.CClip(clip)
        same(copy.FindObject('a').GetType(), 'image')
        clip.Clear()
        same(clip.FindObject('a'), nil)
        same(copy.FindObject('box').GetType(), 'clip')
        clip.Draw(nil)
        clip.Play(); clip.Pause(); clip.Stop(); clip.SetTime(10); clip.MoveTime(20); clip.Update()
        clip.DisableSounds(true)
    )"));
}

// What the object keeps itself can be changed: position, flip flags, user flags and the playing
// state. What belongs to the missing record stays at its default: custom flags read 0 after adding
// 4, and snapping stays false after being switched on. Flip flags are bits, 1 for horizontal and 2
// for vertical, so removing 2 brings them back to 0.
TEST_F(AnimApi, ScriptMadeObjectsHaveSafeDefaults)
{
    // They have no clip record: the record's readers give its defaults.
    EXPECT_TRUE(Run(R"(
        local anim = bw.misc.anim
        local O = anim.CClipObject
        local image = anim.CImageObject()
        same(image.GetType(), anim.CImageObject.GetClassType())
        same(image.GetTime(), 0)
        same(image.GetPeriodTime(), 0)
        same(image.GetAnimationState(), O.AnimationStateStopped)
        image.Pause()
        same(image.GetAnimationState(), O.AnimationStateStopped)
        image.SetTime(500, true)
        same(image.GetId().c_str(), '')
        same(image.GetSound(0).c_str(), '')
        image.SnapToPath(true)
        same(image.IsSnapToPath(), false)
        image.AddCustomFlags(4)
        same(image.GetCustomFlags(), 0)
        image.AddFlipFlags(O.FlipVertical)
        same(image.GetFlipFlags(), 2)
        image.RemFlipFlags(2)
        same(image.GetFlipFlags(), 0)
        image.SetPos(bw.misc.FloatVector(3, 4))
        same(image.GetLocation().Pos.Y, 4)
        same(image.GetPath(), nil)
        image.SetPath(nil)
        image.SetUserFlags(9)
        same(image.GetUserFlags(), 9)
        image.SetAnimationType(7)
        image.SetAnimationDirection(O.AnimationDirectionBackward)
        image.SetAnimationDirection(-1)
        same(image.GetAnimationDirection(), 1)
        local state = image.GetState()
        same(__get_typeex(state), 'bw.misc.anim.KeyPoint owned')
        same(state.Pos.X, 3)
        same(image.GetImageId().c_str(), '')
        same(anim.CImageObject('no texture').GetResourceId().c_str(), '')
        image.Draw(nil)
        image.Play()
        same(image.GetAnimationState(), O.AnimationStatePlaying)
        same(anim.CImageObject.AnimationTypeLoop, 1)   -- the base's constants
        same(anim.CClipViewObject.FlipVertical, 2)
        same(anim.CClip.FlipHorizontal, 1)
    )"));
}

// The resource id of a view is the id of the clip it shows, and SetClip changes it on a live view.
// A view made without an id has an empty one, and Reload on it must still go through.
TEST_F(AnimApi, ClipViewObjectsShowTheirClip)
{
    EXPECT_TRUE(Run(R"(
        local anim = bw.misc.anim
        local view = anim.CClipViewObject(bw.StringA88('inner'))
        same(view.GetType(), anim.CClipViewObject.GetClassType())
        same(view.GetType(), 'clip')
        same(view.GetClipId().c_str(), 'inner')
        same(view.GetResourceId().c_str(), 'inner')
        view.AddFlipFlags(1)
        same(view.GetFlipFlags(), 1)
        view.SetClip('scene')
        same(view.GetClipId().c_str(), 'scene')
        local empty = anim.CClipViewObject()
        same(empty.GetClipId().c_str(), '')
        empty.Reload()
    )"));
}

// Two kinds of refusal are told apart here: a missing constructor raises an error that pcall
// catches, while a method without a matching overload reports to the log and lets the chunk go on.
TEST_F(AnimApi, WhatNoScriptCanCallIsRefused)
{
    // Classes without constructors have no call: a Lua error, caught.
    EXPECT_TRUE(Run("same(pcall(bw.misc.anim.CClipObject), false)\n"
                    "same(pcall(bw.misc.anim.CClipObject.LoadPathHelper), false)"));
    // One call that matches no overload, with the report it must leave in the log.
    struct Case
    {
        const char* code;
        const char* report;
    };
    // The objects are CImageObject, but the reports name CClipObject, the base that declares the
    // methods. In the second case a CClip is an object of the API too, yet not a CPathObject, so
    // it is refused.
    const Case cases[] = {
        {"bw.misc.anim.CImageObject().Load(nil, nil)",
         "Can't match method to call 'bw.misc.anim.CClipObject.Load', candidates are:\n"
         "Load(const unknown type*, const bw.misc.anim.CClipObject.LoadPathHelper&)\n"},
        {"bw.misc.anim.CImageObject().SetPath(bw.misc.anim.CClip())",
         "Can't match method to call 'bw.misc.anim.CClipObject.SetPath', candidates are:\n"
         "SetPath(bw.misc.anim.CPathObject*)\n"},
    };
    for (const Case& c : cases)
    {
        ExpectReport(c.code, c.report);
    }
}
