#include "anim/clipsounds.h"

#include <utility>
#include <vector>

#include "sound/audiomanager.h"

namespace bw
{
namespace misc
{
namespace anim
{
namespace clipsounds
{
namespace
{
typedef std::pair<const CClipObject*, unsigned> Entry;

std::vector<Entry>& List()
{
    // Objects destroyed at exit still forget their sounds.
    static std::vector<Entry>* list = new std::vector<Entry>();
    return *list;
}

core::CAudioManager* Audio()
{
    return core::CAudioManager::GetInstance();
}

// Removes the entries of the object for which drop says so; order is not
// kept (the last entry moves into the freed place).
template <typename Predicate> void RemoveIf(const CClipObject* object, Predicate drop)
{
    std::vector<Entry>& list = List();
    for (size_t i = 0; i < list.size();)
    {
        if (list[i].first == object && drop(list[i].second))
        {
            list[i] = list.back();
            list.pop_back();
        }
        else
            ++i;
    }
}

template <typename Action> void ForEach(const CClipObject* object, Action action)
{
    for (const Entry& e : List())
        if (e.first == object)
            action(e.second);
}
} // namespace

void Add(const CClipObject* object, unsigned handle)
{
    List().push_back(Entry(object, handle));
}

void DropFinished(const CClipObject* object)
{
    RemoveIf(object, [](unsigned handle) { return !Audio()->IsSound(handle); });
}

void Pause(const CClipObject* object, bool pause)
{
    ForEach(object, [pause](unsigned handle) { Audio()->Pause(handle, pause); });
}

void Mute(const CClipObject* object, bool mute)
{
    ForEach(object, [mute](unsigned handle)
            { Audio()->SetVolume(handle, mute ? 0.0f : Audio()->GetMaxVolume(handle), 0, 0); });
}

void StopAll(const CClipObject* object)
{
    RemoveIf(object,
             [](unsigned handle)
             {
                 Audio()->Stop(handle, 0);
                 return true;
             });
}

size_t Count(const CClipObject* object)
{
    size_t n = 0;
    ForEach(object, [&n](unsigned) { ++n; });
    return n;
}
} // namespace clipsounds
} // namespace anim
} // namespace misc
} // namespace bw
