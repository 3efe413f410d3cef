// An animation timeline editor: a time scale whose thumb sets the current
// frame, a column of labels and one animation bar per animated item. A bar
// holds key points sorted by frame and one animation segment between every
// two neighbours; a selected key point is dragged along its bar, alone or
// leading a group. The parent hears "value_changed", "key_point_selected",
// "animation_selected", "key_point_changed", "key_point_changing_ended" and
// "timeline_close".
#pragma once

#include "graphics/image.h"
#include "gui/buttonwidget.h"
#include "gui/imagewidget.h"
#include "gui/labelwidget.h"
#include "gui/widget.h"

#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bw
{
namespace graphics
{
class CFont;
class CTexture;
} // namespace graphics

namespace gui
{
class IScrollBar;

class CTimeLineWidget : public CWidget
{
public:
    class CSelectable;
    class CKeyPointWidget;
    class CAnimationWidget;
    class CAnimationBarWidget;
    class CScaleBarWidget;
    class CScaleDrawerWidget;
    class CThumbWidget;
    typedef boost::intrusive_ptr<CKeyPointWidget> KeyPointPtr;
    typedef boost::intrusive_ptr<CAnimationWidget> AnimationPtr;
    // The narrowest "step_line" read from data: 64 frames a pixel.
    static constexpr float MinStep = 1.0f / 64;
    typedef boost::intrusive_ptr<CAnimationBarWidget> AnimationBarPtr;

    CTimeLineWidget();
    CTimeLineWidget(const Identifier& id, int totalFrames, int framesPerSecond, float step);
    ~CTimeLineWidget() override;

    void OnChildAction(const char* action, CWidget* sender) override;
    bool OnMouseMove(const misc::Vector<int>& point, int modifiers, bool broadcast) override;
    bool OnMouseDown(const misc::Vector<int>& point, MouseButtons button, int modifiers,
                     bool broadcast) override;
    bool OnMouseUp(const misc::Vector<int>& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;

    int GetTotalFrames() const { return m_TotalFrames; }
    int GetFramesPerSecond() const { return m_FramesPerSecond; }
    float GetStep() const { return m_Step; }
    float GetScaleOffset() const { return m_ScaleOffset; }
    int GetCurrentFrame() const { return m_CurrentFrame; }
    void SetCurrentFrame(int frame, bool notify);
    bool IsDraggable() const { return m_Draggable; }
    void SetDraggable(bool draggable) { m_Draggable = draggable; }
    int FrameToTime(int frame) const;
    int TimeToFrame(int ms) const;
    float GetPosByFrame(int frame) const;
    int GetFrameByPos(float x) const;

    unsigned EnumAnimationBars() const { return unsigned(m_Bars.size()); }
    CAnimationBarWidget* AddAnimationBar(const std::wstring& label, int userData);
    CAnimationBarWidget* GetAnimationBarByUserData(int value) const;
    bool RemoveAnimationBar(CAnimationBarWidget* bar);
    void Clear();
    CKeyPointWidget* GetSelectedKeyPoint() const;
    CAnimationWidget* GetSelectedAnimation() const;
    void SetScrollValue(bool vertical, float value);
    float GetScrollValue(bool vertical) const;

    // The textures of the bars by key: "keypoint", "anim_normal",
    // "anim_assigned", "anim_bar" (Load takes them from the element).
    void SetImage(const char* key, const graphics::CTexture* texture);
    const graphics::CTexture* GetImage(const char* key) const;

    // "mm:ss", each at least two digits.
    static std::string FormatTimeLabel(float seconds);
    // Frames between two scale labels: a multiple of a second that leaves
    // room for a label of that width.
    int GetLabelInterval(int labelWidth) const;

    // A bar with its label, in the order the bars were added.
    struct Bar
    {
        AnimationBarPtr bar;
        LabelWidgetPtr label;
    };
    typedef std::list<Bar> BarList;
    const BarList& GetAnimationBars() const { return m_Bars; }

private:
    typedef std::vector<std::pair<CKeyPointWidget*, int>> GroupMembers;
    typedef std::map<CAnimationBarWidget*, GroupMembers> Group;

    bool FindChildren();
    WidgetPtr MakeScrollBar(const core::CSettingsGroup& element, const char* name,
                            const core::CSettingsGroup& templates);
    float ContentWidth() const;
    float ContentHeight() const;
    void UpdateContainerSizes();
    void UpdateVerticalScrollRange();
    void UpdateHorizontalScrollRange();
    void ApplyHorizontalScroll();
    void ApplyScroll();
    void PrepareGroupMove(CKeyPointWidget* leader);
    void FollowGroup();
    void ResetGroup();
    void Notify(const char* action);
    IScrollBar* Horizontal() const;
    IScrollBar* Vertical() const;

    int m_TotalFrames;
    int m_FramesPerSecond;
    float m_Step;
    int m_CurrentFrame;
    bool m_Draggable;
    const graphics::CFont* m_Font;
    WidgetPtr m_ScalePanel;
    WidgetPtr m_BarsContainer;
    WidgetPtr m_LabelsContainer;
    boost::intrusive_ptr<CScaleBarWidget> m_ScaleBar;
    BarList m_Bars;
    WidgetPtr m_HorizontalScroll;
    WidgetPtr m_VerticalScroll;
    std::map<std::string, const graphics::CTexture*> m_Images;
    bool m_Moving;
    misc::Vector<float> m_MoveStart;
    misc::Vector<float> m_MoveStartOffset;
    Group m_Group;
    CAnimationBarWidget* m_GroupBar;
    CKeyPointWidget* m_GroupKeyPoint;
    float m_ScaleOffset;
    WidgetPtr m_CloseButton;
    WidgetPtr m_LabelsPanel;
    WidgetPtr m_MainPanel;
    WidgetPtr m_AnimationsPanel;
    WidgetPtr m_BarPanel;
};

// A selectable button: a press selects it and tells the parent "selected";
// releases do nothing. Shown selected means the pressed look.
class CTimeLineWidget::CSelectable : public CButtonWidget
{
public:
    CSelectable(const Identifier& id, const graphics::CTexture* image);
    ~CSelectable() override;

    bool OnMouseDown(const misc::Vector<int>& point, MouseButtons button, int modifiers,
                     bool broadcast) override;
    bool OnMouseUp(const misc::Vector<int>& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
    virtual void NotifySelected();

    bool IsSelected() const { return m_Selected; }
    void SetSelected(bool selected) { m_Selected = selected; }
    int GetPressModifiers() const { return m_PressModifiers; }
    void ShowSelected(bool selected);

private:
    bool m_Selected;
    int m_PressModifiers;
};

class CTimeLineWidget::CKeyPointWidget : public CSelectable
{
public:
    explicit CKeyPointWidget(const graphics::CTexture* image);
    ~CKeyPointWidget() override;

    void SetOffset(float x, float y) override;
    void DoDraw(graphics::CRenderer* renderer) override;

    int GetFrame() const { return m_Frame; }
    void SetFrame(int frame, bool notify);
    int GetValue() const { return m_Value; }
    bool IsInterpolate() const { return m_Interpolate; }
    void SetInterpolate(bool interpolate) { m_Interpolate = interpolate; }
    bool IsLock() const { return m_Lock; }
    void SetLock(bool lock) { m_Lock = lock; }
    int GetState() const { return m_State; }
    void SetState(int state) { m_State = state; }
    void AddStateImage(int state, const char* textureName);
    void AddStateImage(int state, const graphics::CTexture* texture);
    void ClearStates() { m_StateImages.clear(); }

private:
    friend class CAnimationBarWidget;

    int m_Value;
    bool m_Interpolate;
    int m_Frame;
    bool m_Lock;
    int m_State;
    std::map<int, const graphics::CTexture*> m_StateImages;
};

class CTimeLineWidget::CAnimationWidget : public CSelectable
{
public:
    CAnimationWidget(const KeyPointPtr& left, const KeyPointPtr& right, const graphics::CTexture* normal,
                     const graphics::CTexture* assigned);
    ~CAnimationWidget() override;

    void DoUpdate() override;

    CKeyPointWidget* GetLeft() const { return m_Left.get(); }
    CKeyPointWidget* GetRight() const { return m_Right.get(); }
    bool IsAssigned() const { return m_Assigned; }
    void SetAssigned(bool assigned);

private:
    friend class CAnimationBarWidget;

    bool IsComplete() const;
    const graphics::CImage& ChosenImage() const { return m_Assigned ? m_AssignedImage : m_NormalImage; }
    void UpdateAnimationLayout();
    void UpdateAnimationLook();

    KeyPointPtr m_Left;
    KeyPointPtr m_Right;
    bool m_Assigned;
    graphics::CImage m_NormalImage;
    graphics::CImage m_AssignedImage;
};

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
