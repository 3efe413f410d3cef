// One count of the changes after which a quad made earlier no longer holds
// for the next one like it: the state stack counts each change of what its
// top levels hold, of the window transform and of the screen size (a push
// copies the top and is none); the batch each opening of room for quads (a
// change of its states empties the room); the surfaces each texture made,
// released, or whose opacity changed. Two quads made at the same count are
// made under the same states.
#pragma once

#include <cstdint>

namespace bw
{
namespace graphics
{
class CDrawChanges
{
public:
    static uint32_t Count() { return s_Count; }
    static void Note() { ++s_Count; }

private:
    static inline uint32_t s_Count = 0;
};
} // namespace graphics
} // namespace bw
