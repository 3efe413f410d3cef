// The parts of bw.gui that BindGui adds from files of their own, each into
// the namespace declaration it builds.
#pragma once

#include "gui/buttonwidget.h"
#include "gui/editwidget.h"
#include "gui/imagewidget.h"
#include "gui/labelwidget.h"
#include "gui/listwidget.h"
#include "gui/widget.h"
#include "script/raderero.h"

#include <cstddef>

// The values scripts may give for the GUI's enumeration parameters: their
// enumerators (a count among them), any stretch.
namespace raderero
{
template <>
struct EnumValues<bw::gui::CBaseWidget::MouseButtons>
    : EnumRange<bw::gui::CBaseWidget::LeftButton, bw::gui::CBaseWidget::MiddleButton>
{
};
template <>
struct EnumValues<bw::gui::CButtonWidget::States>
    : EnumRange<bw::gui::CButtonWidget::StateNormal, bw::gui::CButtonWidget::StateCount>
{
};
template <>
struct EnumValues<bw::gui::CEditWidget::EditColors>
    : EnumRange<bw::gui::CEditWidget::EditColorText, bw::gui::CEditWidget::EditColorCount>
{
};
template <>
struct EnumValues<bw::gui::CListWidget::ListColors>
    : EnumRange<bw::gui::CListWidget::ListColorTextNormal, bw::gui::CListWidget::ListColorSelection>
{
};
template <>
struct EnumValues<bw::gui::JustificationH> : EnumRange<bw::gui::JustifyLeft, bw::gui::JustifyRight>
{
};
template <>
struct EnumValues<bw::gui::JustificationV> : EnumRange<bw::gui::JustifyTop, bw::gui::JustifyBottom>
{
};
// Any stretch: the widget takes an unknown one as no stretching.
template <>
struct EnumValues<bw::gui::CImageWidget::StretchType> : OpenEnum<bw::gui::CImageWidget::StretchType>
{
};
} // namespace raderero

namespace bw
{
namespace bindings
{
// Every widget class is a CWidget to scripts.
template <class W> raderero::ClassDecl<W> WidgetKind(const char* name)
{
    return raderero::Class<W>(name).template Base<gui::CWidget>();
}

// CWindow and CWindowPtrT.
void BindGuiWindows(raderero::NamespaceDeclaration& ns);

// A widget kind of bw.gui by its script name, with what adds it: its class,
// followed by its pointer type and its scope where it has them.
struct GuiKind
{
    const char* name;
    void (*add)(raderero::NamespaceDeclaration& ns);
};
// Adds the kind of that name to ns from the kinds of one file; false when the
// file binds no such kind.
bool AddGuiKind(raderero::NamespaceDeclaration& ns, const GuiKind* kinds, size_t count, const char* name);

// Each adds the kind of that name bound in its file; false for another name.
// Images, labels, buttons, check boxes, radio groups, edits, sliders, scroll
// and progress bars, clips, Flash movies and tool-tip helpers.
bool AddSimpleWidget(raderero::NamespaceDeclaration& ns, const char* name);
// Lists, combo boxes, tables, tabs, transformation, tool bar and script widgets.
bool AddCompositeWidget(raderero::NamespaceDeclaration& ns, const char* name);
// The time line with its bars, key points, animations and their iterators.
void BindGuiTimeLine(raderero::NamespaceDeclaration& gui);
// CTreeWidget with its pointer type and the scope holding CNode and
// SelectedNodesT (bindguitree.cpp).
void AddTreeApi(raderero::NamespaceDeclaration& ns);
} // namespace bindings
} // namespace bw
