// bw.gui's time line: the widget, and in its scope the animation bars, key
// points and animation segments with their holders and iterators.
#include "bindings/bindguiparts.h"
#include "bindings/holders.h"

#include "gui/timelinewidget.h"
#include "script/raderero.h"

#include <string>

namespace bw
{
namespace bindings
{
namespace
{
using namespace gui;
using raderero::ClassDecl;
typedef CTimeLineWidget TimeLine;
typedef TimeLine::CAnimationBarWidget Bar;
typedef TimeLine::CKeyPointWidget KeyPoint;
typedef TimeLine::CAnimationWidget Animation;

// A look-up that the engine answers from a const object with a writable one:
// a writable owner gets the object, a read-only owner a read-only object.
template <auto F> struct Lookup;
template <class R, class C, class... A, R* (C::*F)(A...) const> struct Lookup<F>
{
    static R* Writable(C& owner, A... args) { return (owner.*F)(args...); }
    static const R* ReadOnly(const C& owner, A... args) { return (owner.*F)(args...); }
};

bool RemoveBar(TimeLine& timeLine, Bar& bar)
{
    return timeLine.RemoveAnimationBar(&bar);
}
void AddStateImage(KeyPoint& keyPoint, int state, const std::string& texture)
{
    keyPoint.AddStateImage(state, texture.c_str());
}

ClassDecl<TimeLine> TimeLineClass()
{
    typedef TimeLine W;
    return WidgetKind<W>("CTimeLineWidget")
        .Method("GetCurrentFrame", &W::GetCurrentFrame)
        .Method("SetCurrentFrame", &W::SetCurrentFrame)
        .Method("GetFramesPerSecond", &W::GetFramesPerSecond)
        .Method("GetTotalFrames", &W::GetTotalFrames)
        .Method("IsDraggable", &W::IsDraggable)
        .Method("SetDraggable", &W::SetDraggable)
        .Method("FrameToTime", &W::FrameToTime)
        .Method("TimeToFrame", &W::TimeToFrame)
        .Method("GetFrameByPos", &W::GetFrameByPos)
        .Method("GetPosByFrame", &W::GetPosByFrame)
        .Method("EnumAnimationBars", &W::EnumAnimationBars)
        .Method("AddAnimationBar", &W::AddAnimationBar)
        .Method("GetAnimationBarByUserData", &Lookup<&W::GetAnimationBarByUserData>::Writable)
        .Method("GetAnimationBarByUserData", &Lookup<&W::GetAnimationBarByUserData>::ReadOnly)
        .Method("GetSelectedKeyPoint", &W::GetSelectedKeyPoint)
        .Method("GetSelectedAnimation", &W::GetSelectedAnimation)
        .Method("RemoveAnimationBar", &RemoveBar)
        .Method("Clear", &W::Clear)
        .Method("GetAnimationBars", &WalkOf<&W::GetAnimationBars>)
        .Method("GetAnimationBars", &ConstWalkOf<&W::GetAnimationBars>)
        .Method("SetScrollValue", &W::SetScrollValue)
        .Method("GetScrollValue", &W::GetScrollValue);
}

ClassDecl<Bar> BarClass()
{
    return raderero::Class<Bar>("CAnimationBarWidget")
        .Method("EnumKeyPoints", &Bar::EnumKeyPoints)
        .Method("InsertKeyPoint", &Bar::InsertKeyPoint)
        .Method("RemoveKeyPoint", &Bar::RemoveKeyPoint)
        .Method("GetKeyPoints", &WalkOf<&Bar::GetKeyPoints>)
        .Method("GetKeyPoints", &ConstWalkOf<&Bar::GetKeyPoints>)
        .Method("GetKeyPointByFrame", &Lookup<&Bar::GetKeyPointByFrame>::Writable)
        .Method("GetKeyPointByFrame", &Lookup<&Bar::GetKeyPointByFrame>::ReadOnly)
        .Method("GetNearestKeyPointByFrame", &Lookup<&Bar::GetNearestKeyPointByFrame>::Writable)
        .Method("GetNearestKeyPointByFrame", &Lookup<&Bar::GetNearestKeyPointByFrame>::ReadOnly)
        .Method("IsKeyPointSelected", &Bar::IsKeyPointSelected)
        .Method("GetAnimations", &WalkOf<&Bar::GetAnimations>)
        .Method("GetAnimations", &ConstWalkOf<&Bar::GetAnimations>)
        .Method("Clear", &Bar::Clear)
        .Method("GetSelectedKeyPoint", &Bar::GetSelectedKeyPoint)
        .Method("GetSelectedAnimation", &Bar::GetSelectedAnimation)
        .Method("GetUserData", &Bar::GetUserData);
}

ClassDecl<Animation> AnimationClass()
{
    return raderero::Class<Animation>("CAnimationWidget")
        .Method("SetAssigned", &Animation::SetAssigned)
        .Method("GetLeft", &Lookup<&Animation::GetLeft>::ReadOnly)
        .Method("GetRight", &Lookup<&Animation::GetRight>::ReadOnly);
}

ClassDecl<KeyPoint> KeyPointClass()
{
    return raderero::Class<KeyPoint>("CKeyPointWidget")
        .Method("SetInterpolate", &KeyPoint::SetInterpolate)
        .Method("IsInterpolate", &KeyPoint::IsInterpolate)
        .Method("SetFrame", &KeyPoint::SetFrame)
        .Method("GetFrame", &KeyPoint::GetFrame)
        .Method("SetLock", &KeyPoint::SetLock)
        .Method("IsLock", &KeyPoint::IsLock)
        .Method("IsSelected", &KeyPoint::IsSelected)
        .Method("SetState", &KeyPoint::SetState)
        .Method("AddStateImage", &AddStateImage)
        .Method("ClearStates", &KeyPoint::ClearStates);
}

// A bar and its label as the bar list holds them; scripts meet it only
// through the bar iterators, so it has no name of its own.
ClassDecl<TimeLine::Bar> BarAndLabelClass()
{
    typedef TimeLine::Bar P;
    return raderero::Class<P>("").Constructor<>().Member("first", &P::bar).Member("second", &P::label);
}

raderero::NamespaceDeclaration& TimeLineScope()
{
    return raderero::NamespaceDeclaration::Create("CTimeLineWidget")
        .AddClass(BarClass())
        .AddClass(AnimationClass())
        .AddClass(KeyPointClass())
        .AddClass(BarAndLabelClass())
        .AddClass(Holder<Bar>("CAnimationBarWidgetPtrT"))
        .AddClass(Holder<KeyPoint>("CKeyPointWidgetPtrT"))
        .AddClass(Holder<Animation>("CAnimationWidgetPtrT"))
        .AddClass(Iterator<Bar::KeyPointList>("KeyPointIteratorT"))
        .AddClass(ConstIterator<Bar::KeyPointList>("ConstKeyPointIteratorT"))
        .AddClass(Iterator<Bar::AnimationList>("AnimationIteratorT"))
        .AddClass(ConstIterator<Bar::AnimationList>("ConstAnimationIteratorT"))
        .AddClass(Iterator<TimeLine::BarList>("AnimationBarIteratorT"))
        .AddClass(ConstIterator<TimeLine::BarList>("ConstAnimationBarIteratorT"));
}
} // namespace

void BindGuiTimeLine(raderero::NamespaceDeclaration& gui)
{
    gui.AddClass(TimeLineClass()).AddNamespace(TimeLineScope());
}
} // namespace bindings
} // namespace bw
