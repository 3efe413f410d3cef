/*
 * Builds the time line's layout from a settings element and keeps the scrolled content in place.
 * Load reads the numbers, loads and finds the children, places the edges, creates the scale bar
 * and the containers, and ends with the scroll ranges and offsets; later steps use sizes set by
 * earlier ones, so the order matters. Content is measured from m_TotalFrames, m_Step and the bars,
 * and the scroll bars' values are mapped onto it. If a required child is missing, Load stops
 * before the layout.
 */
#include "core/datareport.h"
#include "core/log.h"
#include "core/numberreader.h"
#include "core/numbers.h"
#include "core/settings.h"
#include "graphics/fontmanager.h"
#include "gui/attributes.h"
#include "gui/picturewidget.h"
#include "gui/scrollbarseam.h"
#include "gui/timelinescale.h"
#include "gui/timelinewidget.h"
#include "gui/widgetfactory.h"

#include <algorithm>
#include <utility>
#include <variant>

namespace bw
{
namespace gui
{
using misc::Vector;

bool CTimeLineWidget::FindChildren()
{
    const struct
    {
        const char* id;
        WidgetPtr* target;
    } required[] = {{"button_close", &m_CloseButton},
                    {"panel_labels", &m_LabelsPanel},
                    {"panel_main", &m_MainPanel},
                    {"panel_scale", &m_ScalePanel},
                    {"panel_animations", &m_AnimationsPanel}};
    // The loop goes on after a miss, so one load logs every missing child.
    bool complete = true;
    for (const auto& child : required)
    {
        *child.target = GetWidget(Identifier(child.id), true);
        if (!*child.target)
        {
            diag::CLog::GetInstance()->Write("gui", diag::LogError,
                                             "timeline %s: no child \"%s\"; the timeline stays empty",
                                             GetId().c_str(), child.id);
            complete = false;
        }
    }
    // Optional: its absence is not logged and does not stop Load.
    m_BarPanel = GetWidget(Identifier("panel_animation_bar"), true);
    return complete;
}

// Returns null if the factory makes no widget; the layout then does without that bar.
WidgetPtr CTimeLineWidget::MakeScrollBar(const core::CSettingsGroup& element, const char* name,
                                         const core::CSettingsGroup& templates)
{
    WidgetPtr bar(CWidgetFactory::Instance()->CreateObject(Identifier("scroll_widget")));
    if (!bar)
        return bar;
    bar->Load(element.GetNamedChild(Identifier(name)), templates);
    if (IScrollBar* scroll = dynamic_cast<IScrollBar*>(bar.get()))
        scroll->SetWheelFactor(0);
    AddWidget(bar);
    return bar;
}

namespace
{
// Where a value of the element goes; it is read as that place's kind.
typedef std::variant<int*, float*, bool*> ValueTarget;

// The overloads let std::visit in ReadValues pick the reader by the type of the target.
void ReadValue(const core::CSettingsGroup& element, const char* name, int& value)
{
    ReadIntAttribute(element, name, value);
}

void ReadValue(const core::CSettingsGroup& element, const char* name, float& value)
{
    ReadFloatAttribute(element, name, value);
}

void ReadValue(const core::CSettingsGroup& element, const char* name, bool& value)
{
    ReadBoolAttribute(element, name, value);
}
} // namespace

void CTimeLineWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    const int length = ReadValues(element);
    CheckStep(element);
    // 60 seconds at 20 frames per second give 1200 frames. A product too large for the type is
    // held at its limit, and the wider multiplication below notices that and reports it.
    m_TotalFrames = misc::SaturatedMul(length, m_FramesPerSecond);
    if (static_cast<long long>(length) * m_FramesPerSecond != m_TotalFrames)
        diag::ReportData("gui", element, "length", "times \"frames_per_second\" is out of range",
                         std::to_string(length) + " x " + std::to_string(m_FramesPerSecond),
                         std::to_string(m_TotalFrames) + " frames");
    ReadLook(element);
    LoadBackground(element, templates);
    if (!FindChildren())
        return;
    const Vector<float> size = GetSize();
    PlaceRightEdge(element, templates, size);
    PlaceBottomEdge(element, templates, size);
    MakeScaleBar(element, templates);
    MakeContainers();
    UpdateContainerSizes();
    UpdateVerticalScrollRange();
    UpdateHorizontalScrollRange();
    ApplyHorizontalScroll();
    ApplyScroll();
}

// The element's numbers and flag, in this order; the length in seconds is returned.
int CTimeLineWidget::ReadValues(const core::CSettingsGroup& element)
{
    int length = 0;
    const std::pair<const char*, ValueTarget> values[] = {{"length", &length},
                                                          {"step_line", &m_Step},
                                                          {"frames_per_second", &m_FramesPerSecond},
                                                          {"scale_offset", &m_ScaleOffset},
                                                          {"draggable", &m_Draggable}};
    for (const auto& value : values)
        std::visit([&](auto* target) { ReadValue(element, value.first, *target); }, value.second);
    // Zero would make any length come out as no frames, so 20 stands in.
    if (m_FramesPerSecond == 0)
        m_FramesPerSecond = 20;
    return length;
}

void CTimeLineWidget::CheckStep(const core::CSettingsGroup& element)
{
    const float step = m_Step;
    // Written as a negation so that NaN is caught along with zero and negative values; all of
    // these become 5. A positive step below MinStep is raised to it. The scroll range divides by
    // m_Step, so this must run before the layout.
    if (!(m_Step > 0))
        m_Step = 5.0f;
    else if (m_Step < MinStep)
        m_Step = MinStep;
    // NaN compares unequal to everything, so it is reported too. The report shows the element's
    // own text where there is one.
    if (m_Step != step)
        diag::ReportData("gui", element, "step_line", diag::OutOfRange,
                         element.IsValue("step_line") ? element.GetValue("step_line")
                                                      : diag::DataFloatText(step),
                         diag::DataFloatText(m_Step));
}

// The font and the textures of the bars.
void CTimeLineWidget::ReadLook(const core::CSettingsGroup& element)
{
    m_Font = core::CFontManager::Instance()->GetItem(element.GetValue(Identifier("font")).c_str());
    const struct
    {
        const char* attribute;
        const char* key;
    } images[] = {{"keypoint_image", "keypoint"},
                  {"anim_image_normal", "anim_normal"},
                  {"anim_image_assigned", "anim_assigned"},
                  {"anim_bar_image", "anim_bar"}};
    // InsertKeyPoint and AddSegmentFor fetch their textures through GetImage by these keys, so a
    // renamed key has to change there as well.
    for (const auto& image : images)
        SetImage(image.key, FindTexture(element.GetValue(Identifier(image.attribute))));
}

// The background goes in first, under the children the element holds.
void CTimeLineWidget::LoadBackground(const core::CSettingsGroup& element,
                                     const core::CSettingsGroup& templates)
{
    WidgetPtr background(new CPictureWidget(FindTexture(element.GetValue(Identifier("back_image")))));
    background->SetAnchors(AnchorAll);
    AddWidget(background);
    CWidget::Load(element, templates);
    background->SetSize(GetSize().X, GetSize().Y);
}

// The close button and the vertical bar at the right edge; the main and the
// scale panels end where they begin.
void CTimeLineWidget::PlaceRightEdge(const core::CSettingsGroup& element,
                                     const core::CSettingsGroup& templates, const Vector<float>& size)
{
    m_CloseButton->SetOffset(size.X - m_CloseButton->GetSize().X, 0);
    m_VerticalScroll = MakeScrollBar(element, "vertical_scroll", templates);
    // Without a vertical bar the right edge itself is the limit. For a width of 800, a bar 16 wide
    // starts at 784 and a close button 20 wide at 780; the main panel, offset by 100, ends at the
    // smaller of the two and is 680 wide.
    const float verticalX = m_VerticalScroll ? size.X - m_VerticalScroll->GetSize().X : size.X;
    if (m_VerticalScroll)
        m_VerticalScroll->SetOffset(verticalX, m_ScalePanel->GetSize().Y);
    m_MainPanel->SetSize(std::min(m_CloseButton->GetOffset().X, verticalX) - m_MainPanel->GetOffset().X,
                         size.Y);
    ShowPart(*m_MainPanel, true);
    // Uses the main panel's new width, so it must follow the resize above.
    m_ScalePanel->SetSize(m_MainPanel->GetSize().X - m_ScalePanel->GetOffset().X, m_ScalePanel->GetSize().Y);
}

// The horizontal bar at the bottom edge, under the scale; the main panel ends
// above it, and the vertical bar and the animations panel fill it below the
// scale.
void CTimeLineWidget::PlaceBottomEdge(const core::CSettingsGroup& element,
                                      const core::CSettingsGroup& templates, const Vector<float>& size)
{
    m_HorizontalScroll = MakeScrollBar(element, "horizontal_scroll", templates);
    if (m_HorizontalScroll)
    {
        const float height = m_HorizontalScroll->GetSize().Y;
        // The scale panel's offset counts from the main panel and the bar's from the time line, so
        // the two offsets are added.
        m_HorizontalScroll->SetOffset(m_ScalePanel->GetOffset().X + m_MainPanel->GetOffset().X,
                                      size.Y - height);
        m_HorizontalScroll->SetSize(m_ScalePanel->GetSize().X, height);
        m_MainPanel->SetSize(m_MainPanel->GetSize().X, m_MainPanel->GetSize().Y - height);
    }
    if (m_VerticalScroll)
        m_VerticalScroll->SetSize(m_VerticalScroll->GetSize().X,
                                  m_MainPanel->GetSize().Y - m_ScalePanel->GetSize().Y);
    // With a height of 200, a horizontal bar 16 high and a scale 24 high, the main panel is 184
    // high, and the animations panel starts at 24 and is 160 high, as is the vertical bar.
    m_AnimationsPanel->SetOffset(0, m_ScalePanel->GetSize().Y);
    m_AnimationsPanel->SetSize(m_MainPanel->GetSize().X,
                               m_MainPanel->GetSize().Y - m_AnimationsPanel->GetOffset().Y);
}

void CTimeLineWidget::MakeScaleBar(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    m_ScaleBar.reset(new CScaleBarWidget(this, FindTexture(element.GetValue(Identifier("scale_bar_image")))));
    m_ScaleBar->SetSize(m_ScalePanel->GetSize().X, m_ScalePanel->GetSize().Y);
    ShowPart(*m_ScaleBar, false);
    m_ScaleBar->Load(element, templates);
    m_ScalePanel->AddWidget(m_ScaleBar);
    ShowPart(*m_AnimationsPanel, true);
}

// The containers of the bars and of their labels, which scroll inside their
// panels.
void CTimeLineWidget::MakeContainers()
{
    m_BarsContainer.reset(new CWidget(Identifier(), 0, 0));
    m_AnimationsPanel->AddWidget(m_BarsContainer);
    const float labelsWidth = m_MainPanel->GetOffset().X;
    // Same top and height as the animations panel, so a label stays level with its bar when
    // ApplyScroll gives both containers the same y. The labels fill the strip to the left of the
    // main panel.
    m_LabelsPanel->SetOffset(0, m_AnimationsPanel->GetOffset().Y);
    m_LabelsPanel->SetSize(labelsWidth, m_AnimationsPanel->GetSize().Y);
    ShowPart(*m_LabelsPanel, true);
    m_LabelsContainer.reset(new CWidget(Identifier(), 0, 0));
    m_LabelsContainer->SetSize(labelsWidth, 0);
    m_LabelsPanel->AddWidget(m_LabelsContainer);
}

float CTimeLineWidget::ContentWidth() const
{
    // 1200 frames at a step of 5 with an offset of 10 give 6010.
    return float(m_TotalFrames) * m_Step + m_ScaleOffset;
}

float CTimeLineWidget::ContentHeight() const
{
    // Takes the first bar's height for all of them, so the rows are expected to be equally high.
    return m_Bars.empty() ? 0.0f : float(m_Bars.size()) * m_Bars.front().bar->GetSize().Y;
}

void CTimeLineWidget::UpdateContainerSizes()
{
    if (!m_BarsContainer || !m_LabelsContainer)
        return;
    const float w = ContentWidth(), h = ContentHeight();
    m_BarsContainer->SetSize(w, h);
    m_LabelsContainer->SetSize(m_LabelsContainer->GetSize().X, h);
    for (const Bar& entry : m_Bars)
    {
        entry.bar->SetSize(w, entry.bar->GetSize().Y);
        entry.label->SetSize(m_LabelsContainer->GetSize().X, entry.bar->GetSize().Y);
    }
}

// Measured in the same units as the row heights, with one row as the button value; the position
// goes back to the top.
void CTimeLineWidget::UpdateVerticalScrollRange()
{
    IScrollBar* vertical = Vertical();
    if (!vertical)
        return;
    vertical->SetButtonValue(m_Bars.empty() ? 0.0f : m_Bars.front().bar->GetSize().Y);
    vertical->SetMaxValue(ContentHeight());
    vertical->SetValue(0);
    vertical->SetPageSize(m_AnimationsPanel ? m_AnimationsPanel->GetSize().Y : 0.0f);
}

void CTimeLineWidget::UpdateHorizontalScrollRange()
{
    IScrollBar* horizontal = Horizontal();
    if (!horizontal)
        return;
    // Counted in frames, unlike the vertical range: it equals ContentWidth divided by the step, so
    // 10 / 5 + 1200 = 1202. The page is the visible width in frames: a scale panel 600 wide at a
    // step of 5 shows 120.
    const float maximum = m_ScaleOffset / m_Step + float(m_TotalFrames);
    horizontal->SetMaxValue(maximum);
    horizontal->SetButtonValue(maximum / 20);
    horizontal->SetValue(0);
    horizontal->SetPageSize(m_ScalePanel ? m_ScalePanel->GetSize().X / m_Step : 0.0f);
}

void CTimeLineWidget::ApplyHorizontalScroll()
{
    IScrollBar* horizontal = Horizontal();
    if (!m_ScaleBar || !horizontal || !(horizontal->GetMaxValue() > 0))
        return;
    const float w = ContentWidth();
    m_ScaleBar->SetSize(w, m_ScaleBar->GetSize().Y);
    // The value's share of the range becomes the same share of the width: 601 of 1202 on a width
    // of 6010 gives an offset of -3005. The check above keeps the divisor positive.
    m_ScaleBar->SetOffset(-horizontal->GetValue() * w / horizontal->GetMaxValue(), m_ScaleBar->GetOffset().Y);
}

void CTimeLineWidget::ApplyScroll()
{
    IScrollBar* vertical = Vertical();
    // A layout without its scale panel or labels scrolls nothing.
    if (!vertical || !m_BarsContainer || !m_ScalePanel || !m_LabelsContainer)
        return;
    IScrollBar* horizontal = Horizontal();
    const float w = ContentWidth(), h = ContentHeight();
    // Same mapping as in ApplyHorizontalScroll, so that bars and scale move together; a change to
    // one needs the same change to the other. Without a horizontal bar, or with an empty range, x
    // stays 0.
    const float x = horizontal && horizontal->GetMaxValue() > 0
                        ? w * horizontal->GetValue() / horizontal->GetMaxValue()
                        : 0.0f;
    const float y =
        h > 0 && vertical->GetMaxValue() > 0 ? -vertical->GetValue() * h / vertical->GetMaxValue() : 0.0f;
    m_BarsContainer->SetOffset(m_ScalePanel->GetOffset().X - x, y);
    // The labels follow vertically only, so they stay in view while the bars move sideways.
    m_LabelsContainer->SetOffset(0, y);
    float top = 0;
    for (const Bar& entry : m_Bars)
    {
        // Rows are stacked by their own heights: bars 30 high start at 0, 30 and 60.
        entry.bar->SetOffset(entry.bar->GetOffset().X, top);
        entry.label->SetOffset(entry.label->GetOffset().X, top);
        top += entry.bar->GetSize().Y;
    }
}
} // namespace gui
} // namespace bw
