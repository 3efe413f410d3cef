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
        .Method("GetFrameByPos", &ConstMember<&W::GetFrameByPos>::Writable)
        .Method("GetPosByFrame", &ConstMember<&W::GetPosByFrame>::Writable)
        .Method("EnumAnimationBars", &W::EnumAnimationBars)
        .Method("AddAnimationBar", &W::AddAnimationBar)
        .Method("GetAnimationBarByUserData", &ConstMember<&W::GetAnimationBarByUserData>::Writable)
        .Method("GetAnimationBarByUserData", &ConstMember<&W::GetAnimationBarByUserData>::ReadOnly)
        .Method("GetSelectedKeyPoint", &ConstMember<&W::GetSelectedKeyPoint>::Writable)
        .Method("GetSelectedAnimation", &ConstMember<&W::GetSelectedAnimation>::Writable)
        .Method("RemoveAnimationBar", &RemoveBar)
        .Method("Clear", &W::Clear)
        .Method("GetAnimationBars", &WalkOf<&W::GetAnimationBars>)
        .Method("GetAnimationBars", &ConstWalkOf<&W::GetAnimationBars>)
        .Method("SetScrollValue", &W::SetScrollValue)
        .Method("GetScrollValue", &ConstMember<&W::GetScrollValue>::Writable);
}

ClassDecl<Bar> BarClass()
{
    return raderero::Class<Bar>("CAnimationBarWidget")
        .Method("EnumKeyPoints", &ConstMember<&Bar::EnumKeyPoints>::Writable)
        .Method("InsertKeyPoint", &Bar::InsertKeyPoint)
        .Method("RemoveKeyPoint", &Bar::RemoveKeyPoint)
        .Method("GetKeyPoints", &WalkOf<&Bar::GetKeyPoints>)
        .Method("GetKeyPoints", &ConstWalkOf<&Bar::GetKeyPoints>)
        .Method("GetKeyPointByFrame", &ConstMember<&Bar::GetKeyPointByFrame>::Writable)
        .Method("GetKeyPointByFrame", &ConstMember<&Bar::GetKeyPointByFrame>::ReadOnly)
        .Method("GetNearestKeyPointByFrame", &ConstMember<&Bar::GetNearestKeyPointByFrame>::Writable)
        .Method("GetNearestKeyPointByFrame", &ConstMember<&Bar::GetNearestKeyPointByFrame>::ReadOnly)
        .Method("IsKeyPointSelected", &Bar::IsKeyPointSelected)
        .Method("GetAnimations", &WalkOf<&Bar::GetAnimations>)
        .Method("GetAnimations", &ConstWalkOf<&Bar::GetAnimations>)
        .Method("Clear", &Bar::Clear)
        .Method("GetSelectedKeyPoint", &ConstMember<&Bar::GetSelectedKeyPoint>::Writable)
        .Method("GetSelectedAnimation", &ConstMember<&Bar::GetSelectedAnimation>::Writable)
        .Method("GetUserData", &ConstMember<&Bar::GetUserData>::Writable);
}

ClassDecl<Animation> AnimationClass()
{
    return raderero::Class<Animation>("CAnimationWidget")
        .Method("SetAssigned", &Animation::SetAssigned)
        .Method("GetLeft", &ConstMember<&Animation::GetLeft>::ReadOnly)
        .Method("GetRight", &ConstMember<&Animation::GetRight>::ReadOnly);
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
