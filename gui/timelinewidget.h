// An animation timeline editor: a time scale whose thumb sets the current
// frame, a column of labels and one animation bar per animated item. A bar
// holds key points sorted by frame and one animation segment between every
// two neighbours; a selected key point is dragged along its bar, alone or
// leading a group. The parent hears "value_changed", "key_point_selected",
// "animation_selected", "key_point_changed", "key_point_changing_ended" and
// "timeline_close".
#pragma once

#include "core/liveobject.h"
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

    // The broadcast mask of the timeline, its scale bar and its bars.
    static constexpr int MoveAndUp = BroadcastOnMouseMove | BroadcastOnMouseUp;
    static bool IsId(const CWidget* widget, const char* id);
    static const graphics::CTexture* FindTexture(const std::string& name);
    // Shown and enabled, and set to clip when clip is true.
    static void ShowPart(CWidget& widget, bool clip);

    // The steps of Load, in their order.
    int ReadValues(const core::CSettingsGroup& element);
    void CheckStep(const core::CSettingsGroup& element);
    void ReadLook(const core::CSettingsGroup& element);
    void LoadBackground(const core::CSettingsGroup& element, const core::CSettingsGroup& templates);
    bool FindChildren();
    WidgetPtr MakeScrollBar(const core::CSettingsGroup& element, const char* name,
                            const core::CSettingsGroup& templates);
    void PlaceRightEdge(const core::CSettingsGroup& element, const core::CSettingsGroup& templates,
                        const misc::Vector<float>& size);
    void PlaceBottomEdge(const core::CSettingsGroup& element, const core::CSettingsGroup& templates,
                         const misc::Vector<float>& size);
    void MakeScaleBar(const core::CSettingsGroup& element, const core::CSettingsGroup& templates);
    void MakeContainers();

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
    const graphics::CFont* Font() const { return m_Font.Get(); }
    misc::CLiveRef<const graphics::CFont> m_Font;
    WidgetPtr m_ScalePanel;
    WidgetPtr m_BarsContainer;
    WidgetPtr m_LabelsContainer;
    boost::intrusive_ptr<CScaleBarWidget> m_ScaleBar;
    BarList m_Bars;
    WidgetPtr m_HorizontalScroll;
    WidgetPtr m_VerticalScroll;
    std::map<std::string, misc::CLiveRef<const graphics::CTexture>> m_Images;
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

} // namespace gui
} // namespace bw

// The key points, segments and bars, reached through the timeline.
#include "gui/timelinebar.h"
#include "gui/timelinekeypoints.h"
