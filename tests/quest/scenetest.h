// A small level for the scene widget and inventory tests, and the state
// "qe_level" with the quest scripts' functions recording what the engine
// calls, the scene objects, widgets and points described by name.
#pragma once

#include "quest/quest.h"
#include "tests/quest/questtest.h"

#include <string>

namespace scenetest
{
// The level "house": the scene "hall" (64 x 64) with, front to back,
//   "front": red 16 x 16 at (20, 20), scripts take/enter/leave/use(self);
//   "back": red 16 x 16 at (24, 24), no scripts;
//   "chest": a group with the click script take(self) and the states
//     "closed" (hidden) and "open" (red 16 x 16 at (44, 12));
// and the area "door" from (40, 40) to (60, 60); the empty scene "cellar"
// (32 x 32).
struct SceneScripts
{
    // Anew, every time.
    void Build();

    qe::LevelPtrT level;
    qe::ScenePtrT hall, cellar;
};

// The quest scripts' side: every function the engine calls records
// "<name>(<args>)"; objects show as their ids, scene widgets as "widget",
// points as "(x,y)". "CreateScript" runs the function it is given;
// "quest.SetModifyFlag" and "quest.GetModifyFlag" keep the flag;
// "IsClikThread" answers the global clicking. The thread manager runs its
// scripts here too.
class RecordingLevel : public questtest::LevelLua
{
public:
    RecordingLevel();
    ~RecordingLevel();
    // Forgets the calls.
    void Reset();
    unsigned Count(const std::string& call);
};
} // namespace scenetest
