// A row of the timeline: key points sorted by frame with a segment between
// every two neighbours; a selected key point is dragged along the bar.
#pragma once

#include "gui/imagewidget.h"
#include "gui/timelinewidget.h"

#include <vector>

namespace bw
{
namespace gui
{
class CTimeLineWidget::CAnimationBarWidget : public CImageWidget
{
public:
    typedef std::vector<KeyPointPtr> KeyPointList;
    typedef std::vector<AnimationPtr> AnimationList;

    CAnimationBarWidget(CTimeLineWidget* timeLine, const graphics::CTexture* image, int userData);
    ~CAnimationBarWidget() override;

    void OnChildAction(const char* action, CWidget* sender) override;
    bool OnMouseMove(const misc::Vector<int>& point, int modifiers, bool broadcast) override;
    bool OnMouseUp(const misc::Vector<int>& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
    void DoUpdate() override;

    CKeyPointWidget* InsertKeyPoint(int frame, bool interpolate, int value);
    bool RemoveKeyPoint(CKeyPointWidget* keyPoint);
    void Clear();
    unsigned EnumKeyPoints() const { return unsigned(m_KeyPoints.size()); }
    const KeyPointList& GetKeyPoints() const { return m_KeyPoints; }
    const AnimationList& GetAnimations() const { return m_Animations; }
    CKeyPointWidget* GetKeyPointByFrame(int frame) const;
    CKeyPointWidget* GetNearestKeyPointByFrame(int frame) const;
    CKeyPointWidget* GetSelectedKeyPoint() const { return m_SelectedKeyPoint; }
    bool IsKeyPointSelected() const { return m_SelectedKeyPoint != nullptr; }
    CAnimationWidget* GetSelectedAnimation() const;
    int GetUserData() const { return m_UserData; }
    void ClearBarSelection();

private:
    friend class CTimeLineWidget;

    void UpdateLayers();
    // Passes an action to the time line; a bar taken out of it has none.
    void TellTimeLine(const char* action, CWidget* sender);
    int IndexOf(const CKeyPointWidget* keyPoint) const;
    void SelectKeyPoint(CKeyPointWidget* keyPoint);
    KeyPointPtr MakeKeyPoint(int frame, bool interpolate, int value) const;
    void AddSegmentFor(const KeyPointPtr& keyPoint);
    // Where the segment for a new key point goes and what it joins; a
    // segment the key point splits starts at it from now on.
    AnimationList::iterator PlaceSegment(const KeyPointPtr& keyPoint, KeyPointPtr& left, KeyPointPtr& right);

    // Null once the bar is out of its time line: it takes no more key points.
    CTimeLineWidget* m_TimeLine;
    KeyPointList m_KeyPoints;
    AnimationList m_Animations;
    CKeyPointWidget* m_SelectedKeyPoint;
    int m_LowerBound;
    CKeyPointWidget* m_UpperNeighbour;
    // A group move keeps its last key point below this frame; -1 for none.
    int m_UpperLimit;
    bool m_Dragging;
    int m_UserData;
};
} // namespace gui
} // namespace bw
