// A process-wide object that a floor above installs through an interface that
// a lower floor declares: the lower floor reaches it by Get, the floor above
// installs it by Set. Not owned; null until installed and after Set(nullptr).
#pragma once

#include <atomic>

namespace bw
{
namespace core
{
template <class Interface> class Installed
{
public:
    static void Set(Interface* object) { s_Object = object; }
    static Interface* Get() { return s_Object; }

private:
    static inline std::atomic<Interface*> s_Object{nullptr};
};
} // namespace core
} // namespace bw
