#include "gui/listwidget.h"

#include "core/settings.h"
#include "core/textconvert.h"
#include "core/textutils.h"
#include "graphics/fontmanager.h"
#include "graphics/renderer.h"
#include "gui/attributes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace bw
{
namespace gui
{
using misc::Vector;

namespace
{
const int kRightSide = CWidget::AnchorRight | CWidget::AnchorTop | CWidget::AnchorBottom;

void MarkAsBox(CImageWidget& widget)
{
    graphics::CImage& image = widget.GetImage();
    image.SetFlags(image.GetFlags() | graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
}

void Switch(CBaseWidget& widget, bool on)
{
    if (on)
        widget.RemFlags(CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled);
    else
        widget.AddFlags(CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled);
}

// The horizontal and vertical justification named in a text, or the current
// ones where it names none.
template <typename T>
T FindJustification(const std::string& text, const char* low, const char* high, T current)
{
    const struct
    {
        const char* word;
        int value;
    } words[] = {{low, -1}, {high, 1}, {"center", 0}};
    for (const auto& w : words)
        if (text.find(w.word) != std::string::npos)
            return T(w.value);
    return current;
}
} // namespace

CListWidget::CListWidget() : CListWidget(graphics::CImage(), ScrollWidgetPtr(), nullptr, Identifier(), 0, 0)
{
}

CListWidget::CListWidget(const graphics::CImage& background, const ScrollWidgetPtr& scroll,
                         misc::CLiveRef<const graphics::CFont> font, const Identifier& id, unsigned layer,
                         int broadcastMask)
    : CWidget(id, layer, broadcastMask | BroadcastOnMouseMove | BroadcastOnMouseUp), m_Scroll(scroll),
      m_Background(new CImageWidget(background, Identifier(), 0, 0)), m_Font(font),
      m_ListHeight(kDefaultListHeight), m_JustifyH(CLabelWidget::JustifyCenterH),
      m_JustifyV(CLabelWidget::JustifyCenterV), m_Selected(-1), m_Over(-1), m_ScrollOffset(0),
      m_LaidOutWith(), m_LaidOut(0)
{
    const float scrollWidth = GetScrollWidth();
    const float height = std::max(m_Scroll ? m_Scroll->GetSize().Y : 0.0f, m_Background->GetSize().Y);
    CBaseWidget::SetSize(m_Background->GetSize().X + scrollWidth, height);
    LayoutLines();
    UpdateScroll();
    AttachParts();
}

CListWidget::~CListWidget() = default;

void CListWidget::AttachParts()
{
    MarkAsBox(*m_Background);
    m_Background->SetAnchors(AnchorAll);
    m_Background->SetSize(GetSize().X - GetScrollWidth(), GetSize().Y);
    AddWidget(m_Background);
    if (!m_Scroll)
        return;
    Switch(*m_Scroll, false);
    m_Scroll->SetValue(0);
    m_Scroll->SetAnchors(kRightSide);
    m_Scroll->SetOffset(GetSize().X - m_Scroll->GetSize().X, 0);
    m_Scroll->SetSize(0, GetSize().Y);
    AddWidget(m_Scroll);
}

float CListWidget::LineHeight() const
{
    return Font() ? float(Font()->PixHeight) + m_LineInsets.Top + m_LineInsets.Bottom : 0;
}

bool CListWidget::IsScrollShown() const
{
    return m_Scroll && !m_Scroll->HasFlag(FlagHidden);
}

float CListWidget::GetScrollWidth() const
{
    return m_Scroll ? m_Scroll->GetSize().X : 0;
}

Color CListWidget::GetListColors(ListColors role) const
{
    auto at = m_Colors.find(role);
    return at == m_Colors.end() ? Color(255, 255, 255, 255) : at->second;
}

void CListWidget::AddLine(const std::wstring& text)
{
    if (!Font())
        return;
    LabelWidgetPtr line(new CLabelWidget(m_Font, text, Identifier(), 0, 0));
    line->SetJustifications(m_JustifyH, m_JustifyV);
    m_Lines.push_back(line);
    UpdateScroll();
    LayoutLines();
}

void CListWidget::AddLinesOf(const core::CSettingsGroup& element)
{
    const core::CSettingsGroup& strings = element.GetChild(Identifier("strings"));
    for (const core::CSettingsGroup* s = strings.GetFirstChildRef(); s; s = s->GetNextSiblingRef())
        if (std::strcmp(s->GetId().c_str(), "string") == 0)
            AddLine(misc::AnsiToWide(s->GetValue("text")));
}

void CListWidget::ClearLines()
{
    ResetOverLine();
    m_Selected = -1;
    m_Lines.clear();
    m_LaidOut = 0;
    UpdateScroll();
}

std::wstring CListWidget::GetLine(unsigned index) const
{
    return index < m_Lines.size() ? m_Lines[index]->GetText() : std::wstring();
}

unsigned CListWidget::FindLine(const std::wstring& text) const
{
    for (size_t i = 0; i < m_Lines.size(); ++i)
        if (m_Lines[i]->GetText() == text)
            return unsigned(i);
    return unsigned(-1);
}

void CListWidget::SetLine(unsigned index, const std::wstring& text)
{
    if (index < m_Lines.size())
        m_Lines[index]->SetText(text);
}

void CListWidget::RemoveLine(unsigned index)
{
    if (index >= m_Lines.size())
        return;
    if (int(index) == m_Over)
        ResetOverLine();
    m_Lines.erase(m_Lines.begin() + index);
    m_LaidOut = std::min(m_LaidOut, size_t(index));
    if (int(index) == m_Selected || m_Selected > int(index))
    {
        m_Selected = int(index) == m_Selected ? -1 : m_Selected - 1;
        UpdateLineColors();
        OnLineSelected();
    }
    UpdateScroll();
    LayoutLines();
}

void CListWidget::SelectLine(int index, bool notify)
{
    if (index >= 0 && size_t(index) >= m_Lines.size())
        return;
    m_Selected = index;
    UpdateLineColors();
    if (notify)
        OnLineSelected();
}

float CListWidget::CalcHeightToFitLines(unsigned count) const
{
    return Font() ? LineHeight() * float(count) + GetInsets().Top + GetInsets().Bottom : 0;
}

void CListWidget::SetLineJustifications(CLabelWidget::JustificationH h, CLabelWidget::JustificationV v)
{
    m_JustifyH = h;
    m_JustifyV = v;
    for (const LabelWidgetPtr& line : m_Lines)
        line->SetJustifications(h, v);
}

void CListWidget::OnLineSelected()
{
    SendAction("line_selected");
}

bool CListWidget::LineGeometry::operator==(const LineGeometry& o) const
{
    return std::memcmp(this, &o, sizeof o) == 0;
}

// A line keeps what it was given as long as nothing it depends on changes, so
// adding lines one by one lays each out once.
void CListWidget::LayoutLines()
{
    if (!Font())
        return;
    const misc::Insets<float>& own = GetInsets();
    const LineGeometry geometry{misc::Insets<float>(own.Left + m_LineInsets.Left,
                                                    own.Right + m_LineInsets.Right, m_LineInsets.Top,
                                                    m_LineInsets.Bottom),
                                m_Background->GetSize().X, LineHeight(), own.Top, m_ScrollOffset};
    if (!(geometry == m_LaidOutWith))
        m_LaidOut = 0;
    m_LaidOutWith = geometry;
    for (size_t i = m_LaidOut; i < m_Lines.size(); ++i)
    {
        CLabelWidget& line = *m_Lines[i];
        line.SetInsets(geometry.insets);
        line.SetSize(geometry.width, geometry.height);
        line.SetOffset(0, float(i) * geometry.height + geometry.top - geometry.scrollOffset);
    }
    m_LaidOut = m_Lines.size();
}

void CListWidget::UpdateScroll()
{
    if (!m_Scroll || !Font())
        return;
    const float visible = (GetSize().Y - GetInsets().Top - GetInsets().Bottom) / LineHeight();
    const float backHeight = m_Background->GetSize().Y;
    if (m_Lines.empty())
    {
        m_ScrollOffset = 0;
        m_Scroll->SetValue(0);
        m_Scroll->SetMaxValue(0);
    }
    if (visible > float(m_Lines.size()))
    {
        Switch(*m_Scroll, false);
        m_Background->SetSize(GetSize().X, backHeight);
    }
    else
    {
        m_Background->SetSize(GetSize().X - GetScrollWidth(), backHeight);
        Switch(*m_Scroll, true);
        m_Scroll->SetMaxValue(float(m_Lines.size()));
        m_Scroll->SetPageSize(std::trunc(visible));
    }
    LayoutLines();
}

void CListWidget::UpdateLineColors()
{
    for (size_t i = 0; i < m_Lines.size(); ++i)
    {
        const ListColors role = int(i) == m_Over       ? ListColorTextOver
                                : int(i) == m_Selected ? ListColorTextSelected
                                                       : ListColorTextNormal;
        m_Lines[i]->SetColor(GetListColors(role));
    }
}

void CListWidget::ResetOverLine()
{
    if (IsLine(m_Over))
        m_Lines[size_t(m_Over)]->SetColor(GetListColors(ListColorTextNormal));
    m_Over = -1;
}

misc::Poly4 CListWidget::LineZone(size_t index) const
{
    misc::Poly4 zone = m_Lines[index]->GetPoly();
    for (Vector<float>& corner : zone.Points)
        corner.X += GetInsets().Left;
    return zone;
}

misc::Poly4 CListWidget::InnerPoly() const
{
    const misc::Insets<float>& in = GetInsets();
    const float right = GetSize().X - in.Right - (IsScrollShown() ? m_Scroll->GetPreferredSize().X : 0);
    const float bottom = GetSize().Y - in.Bottom;
    return misc::Poly4(Vector<float>(in.Left, in.Top), Vector<float>(right, in.Top),
                       Vector<float>(right, bottom), Vector<float>(in.Left, bottom));
}

// Only lines inside the shown rectangle can be hit: a line scrolled out of
// view is not under the pointer, whatever its outline says.
int CListWidget::LineAt(const Vector<int>& point) const
{
    const Vector<float> at(point);
    if (!InnerPoly().IsContains(at))
        return -1;
    for (size_t i = 0; i < m_Lines.size(); ++i)
        if (LineZone(i).IsContains(at))
            return int(i);
    return -1;
}

Vector<float> CListWidget::GetPreferredSize() const
{
    float width = 0;
    for (const LabelWidgetPtr& line : m_Lines)
        width = std::max(width, line->GetPreferredSize().X);
    if (m_Scroll)
        width += m_Scroll->GetPreferredSize().X;
    width += GetInsets().Left + GetInsets().Right;
    const Vector<int> texture = m_Background->GetImage().GetTextureSize();
    width = std::max(width, float(texture.X));
    float height = std::max(float(texture.Y), m_Scroll ? m_Scroll->GetPreferredSize().Y : 0.0f);
    if (Font())
        height = std::max(height, CalcHeightToFitLines(unsigned(m_ListHeight)));
    return Vector<float>(width, height);
}

void CListWidget::SetSize(float width, float height)
{
    CBaseWidget::SetSize(width, height);
    LayoutLines();
    UpdateScroll();
}

void CListWidget::DoDraw(graphics::CRenderer* renderer)
{
    CBaseWidget::DoDraw(renderer);
    renderer->SetClipPoly(InnerPoly());
    if (IsLine(m_Selected))
        renderer->RenderFilledPoly4(LineZone(size_t(m_Selected)), GetListColors(ListColorSelection));
    for (const LabelWidgetPtr& line : m_Lines)
        line->Draw(renderer);
}

bool CListWidget::OnMouseMove(const Vector<int>& point, int modifiers, bool broadcast)
{
    const bool taken = CBaseWidget::OnMouseMove(point, modifiers, broadcast);
    m_Over = LineAt(point);
    UpdateLineColors();
    return broadcast ? taken : true;
}

bool CListWidget::OnMouseDown(const Vector<int>& point, MouseButtons button, int modifiers, bool broadcast)
{
    if (CBaseWidget::OnMouseDown(point, button, modifiers, broadcast))
        return true;
    if (IsScrollShown() && float(point.X) >= m_Background->GetSize().X)
        return false;
    const int line = LineAt(point);
    if (line >= 0)
    {
        PlayGuiSound(m_SelectSound);
        m_Selected = line;
        UpdateLineColors();
        OnLineSelected();
    }
    UpdateLineColors();
    return true;
}

bool CListWidget::OnMouseWheel(const Vector<int>& point, int steps, int modifiers, bool broadcast)
{
    return CBaseWidget::OnMouseWheel(point, steps, modifiers, broadcast) ||
           WheelToScroll(m_Scroll, point, steps, modifiers, broadcast);
}

void CListWidget::OnChildAction(const char* action, CWidget* sender)
{
    CWidget::OnChildAction(action, sender);
    if (!misc::EqualsIgnoringCase(action, "value_changed") || !sender || sender != m_Scroll.get() || !Font())
        return;
    m_ScrollOffset = std::max(0.0f, LineHeight() * m_Scroll->GetValue());
    LayoutLines();
}

void CListWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    const core::CSettingsGroup& look = FindTemplate(templates, "list_template", element);
    m_SelectSound = SoundName(look.GetValue("sound_on_select").c_str());
    SetInsets(ReadInsets(look.GetNamedChild("insets")));
    m_LineInsets = ReadInsets(look.GetNamedChild("label_insets"), m_LineInsets);
    const struct
    {
        ListColors role;
        const char* name;
    } colors[] = {{ListColorTextNormal, "color_text_normal"},
                  {ListColorTextSelected, "color_text_selected"},
                  {ListColorTextOver, "color_text_over"},
                  {ListColorSelection, "color_selection"}};
    for (const auto& c : colors)
        m_Colors[c.role] = Color::FromString(look.GetValue(c.name).c_str());
    m_Font = core::CFontManager::Instance()->GetItem(look.GetValue("font").c_str());
    int listHeight = 0;
    ReadIntAttribute(element, "list_height", listHeight);
    SetListHeight(listHeight);

    RemoveWidget(m_Background);
    if (m_Scroll)
        RemoveWidget(m_Scroll);
    RemoveDeadWidgets();
    if (!look.GetValue("scroll_template").empty())
    {
        m_Scroll.reset(new CScrollWidget());
        m_Scroll->Load(look, templates);
        Switch(*m_Scroll, false);
        m_Scroll->SetWheelFactor(1);
        if (Font())
            m_Scroll->SetButtonValue(1);
    }
    AddLinesOf(element);
    m_Background.reset(new CImageWidget(String<char, 88>(look.GetValue("background").c_str())));
    const Vector<float> preferred = GetPreferredSize();
    SetSize(preferred.X, preferred.Y);
    MarkAsBox(*m_Background);
    m_Background->SetAnchors(AnchorAll);
    m_Background->SetSize(GetSize().X - GetScrollWidth(), GetSize().Y);
    AddWidget(m_Background);
    if (m_Scroll)
    {
        m_Scroll->SetValue(0);
        m_Scroll->SetAnchors(kRightSide);
        m_Scroll->SetOffset(m_Background->GetSize().X, 0);
        m_Scroll->SetSize(0, GetSize().Y);
        AddWidget(m_Scroll);
    }
    const std::string justification = look.GetValue("justification");
    m_JustifyH = FindJustification(justification, "left", "right", m_JustifyH);
    m_JustifyV = FindJustification(justification, "top", "bottom", m_JustifyV);
    int selected = 0;
    ReadIntAttribute(element, "selected", selected);
    if (IsLine(selected))
    {
        m_Selected = selected;
        UpdateLineColors();
        OnLineSelected();
    }
    CWidget::Load(element, templates);
}
} // namespace gui
} // namespace bw
