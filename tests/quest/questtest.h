// The quest tests' data folder, the current folder of the whole binary: a
// few declared textures, two clips, and helpers that make scene objects and
// Lua states the way the quest scripts would.
#pragma once

#include <string>

#include "quest/imageobject.h"
#include "quest/quest.h"
#include "script/lua.h"
#include "tests/graphics/rendertestsupport.h"

namespace questtest
{
// Declared images:
//   "red": 16 x 16 opaque red;
//   "ring": 32 x 32 opaque blue with a transparent centre [8, 24) x [8, 24);
//   "halves": a 32 x 16 surface, green on the left half, red on the right,
//     shown as "left_half" and "right_half" (16 x 16 parts).
//   "glyphs": 512 x 64 white, the cells of the font "main" (lower-case
//     letters 15 wide, 24 high; bwtest::LayoutFontSpec).
//   the sample game's "backdrop", "donut", "ball" and the four gems
//     "gem_green", "gem_blue", "gem_pink", "gem_yellow", from its files, and
//     the pictures of its level (its scenes, objects and covers) as its
//     resources.xml declares them.
// Clips: "ringclip" (32 x 32 view, the ring filling it, a one-shot
// animation of 400 ms) and "loopclip" (the same, looping); "effectclip"
// (two texts and an image "label", an image "pic" with key points at 0 and
// 400 ms, and the clip "outer" showing "nest", which shows "ringclip" as
// "inner").
const uint32_t Red = 0xFFFF0000, Green = 0xFF00FF00, Blue = 0xFF0000FF, Black = 0xFF000000;

// Writes a file of the data folder, making its folders.
void WriteDataFile(const std::string& relative, const std::string& bytes);
// Removes "properties/quest.xml" and "properties/quest.bindump".
void RemoveQuestFiles();
// Writes "properties/texturesalpha.bindump" with the masks of "ring" and
// "red" and loads it; UnloadMasks goes back to the texture pixels.
void LoadMasks();
void UnloadMasks();
// A missing level state is reported once until the state exists: one made
// and gone again lets the test see its own report.
void ForgetLevelStateReport();

// A picture of the texture, centred on pos at that size.
boost::intrusive_ptr<qe::CImageObject> MakeImage(const char* id, const char* texture, qe::FloatVector pos,
                                                 qe::FloatVector size);

// "properties/quest.xml" of the form tests: the level "house" with the
// scenes "hall" (pictures, a clip, a group, an area, and an "Image" that is
// no known type) and "cellar" (empty), and the level "garden".
extern const char* const kQuestXml;

// Every field of the level that both forms keep, one line per node, in
// tree order: ids, flags, scripts, hints, geometry, colours, resources,
// group states and area points. withEditorData adds what only the XML form
// keeps (user data, editor flags, scene group ids).
std::string Describe(const qe::CLevel& level, bool withEditorData);

// A 64 x 64 window drawing a 64 x 64 scene.
class DrawTest : public bwtest::RendererTest
{
protected:
    void SetUp() override { Open(64, 64, 64, 64); }
    // A frame with the object's game view.
    bwtest::Frame DrawGame(qe::CBaseSceneObject& object);
};

// The state "qe_level" with the standard libraries, recording calls: every
// function named in names appends "<name>(<args>)" to the list that
// Calls() returns joined by "; ".
class LevelLua
{
public:
    LevelLua();
    ~LevelLua();
    bw::lua::CLua& Lua() { return m_Lua; }
    // Defines recording stubs for each dotted name (tables made as needed).
    void Record(const std::string& names);
    std::string Calls();
    void Reset();
    bool Run(const std::string& code) { return m_Lua.Run(code); }

private:
    bw::lua::CLua m_Lua;
};
} // namespace questtest
