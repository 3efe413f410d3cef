// bw.gui's widgets made of other widgets: lists, combo boxes, tables and
// tabs, the transformation frame, the tool bar and the script widget.
#include "bindings/bindguiparts.h"
#include "bindings/holders.h"

#include "core/settings.h"
#include "graphics/font.h"
#include "graphics/image.h"
#include "graphics/renderer.h"
#include "gui/comboboxwidget.h"
#include "gui/listwidget.h"
#include "gui/luawidget.h"
#include "gui/tablewidget.h"
#include "gui/tabwidget.h"
#include "gui/toolbarwidget.h"
#include "gui/transformationwidget.h"
#include "script/raderero.h"

#include <iterator>
#include <string>

namespace bw
{
namespace bindings
{
namespace
{
using namespace gui;
using raderero::ClassDecl;
using raderero::Overload;

// A list and a combo box keep their lines alike.
template <class W> ClassDecl<W> LinesOf(const char* name)
{
    // Each method's address is taken from W itself, so W must offer all nine under these names,
    // but the two classes need no common base for them. The declaration is returned unfinished,
    // and the caller chains on its constructor and its own methods.
    return WidgetKind<W>(name)
        .Method("ClearLines", &W::ClearLines)
        .Method("EnumLines", &W::EnumLines)
        .Method("AddLine", &W::AddLine)
        .Method("GetLine", &W::GetLine)
        .Method("FindLine", &W::FindLine)
        .Method("SetLine", &W::SetLine)
        .Method("RemoveLine", &W::RemoveLine)
        .Method("SelectLine", &W::SelectLine)
        .Method("GetSelectedLine", &W::GetSelectedLine);
}

// Besides the usual identifier, unsigned and int, a list needs an image, a scroll widget and a
// font when it is created. The scroll widget is passed as a holder and the font as a live
// reference, unlike the image, which is a plain const reference.
ClassDecl<CListWidget> ListClass()
{
    typedef CListWidget W;
    return LinesOf<W>("CListWidget")
        .Constructor<const graphics::CImage&, ScrollWidgetPtr, misc::CLiveRef<const graphics::CFont>,
                     const Identifier&, unsigned, int>()
        .Constant("ListColorTextNormal", W::ListColorTextNormal)
        .Constant("ListColorTextSelected", W::ListColorTextSelected)
        .Constant("ListColorTextOver", W::ListColorTextOver)
        .Constant("ListColorSelection", W::ListColorSelection)
        .Method("CalcHeightToFitLines", &ConstMember<&W::CalcHeightToFitLines>::Writable)
        .Method("SetListHeight", &W::SetListHeight)
        .Method("GetScrollWidth", &W::GetScrollWidth)
        .Method("SetLineJustifications", &W::SetLineJustifications)
        .Method("SetListColors", &W::SetListColors)
        .Method("OnLineSelected", &W::OnLineSelected);
}

// Scripts see the same line methods as on a list, but through LinesOf and not through inheritance:
// a combo box isn't declared as a CListWidget. Only ShowList is its own.
ClassDecl<CComboBoxWidget> ComboBoxClass()
{
    typedef CComboBoxWidget W;
    return LinesOf<W>("CComboBoxWidget")
        .Constructor<const Identifier&, unsigned, int>()
        .Method("ShowList", &W::ShowList);
}

// GetPanelContent can be called with a panel's number or its identifier. Overload names the exact
// signature of each, since the bare address would be ambiguous. Both hand out a plain CWidget
// pointer, not a holder.
ClassDecl<CTabWidget> TabClass()
{
    typedef CTabWidget W;
    return WidgetKind<W>("CTabWidget")
        .Constructor<const Identifier&, unsigned, int>()
        .Method("EnumPanels", &W::EnumPanels)
        .Method("SelectPanel", &W::SelectPanel)
        .Method("GetSelectedPanel", &W::GetSelectedPanel)
        .Method("GetPanelContent", Overload<CWidget*(int) const>(&W::GetPanelContent))
        .Method("GetPanelContent", Overload<CWidget*(const Identifier&) const>(&W::GetPanelContent));
}

// GetCell alone is bound through ConstMember, in its Writable form; the other methods come
// straight from CTableWidget, so a change to their signatures changes what scripts must pass.
ClassDecl<CTableWidget> TableClass()
{
    typedef CTableWidget W;
    return WidgetKind<W>("CTableWidget")
        .Constructor<const Identifier&, unsigned, int>()
        .Method("GetCell", &ConstMember<&W::GetCell>::Writable)
        .Method("LoadRow", &W::LoadRow)
        .Method("FitCells", &W::FitCells)
        .Method("GetCellsCount", &W::GetCellsCount)
        .Method("ClearTable", &W::ClearTable)
        .Method("SelectRow", &W::SelectRow)
        .Method("GetSelectedRow", &W::GetSelectedRow);
}

// Unlike the other constructors in these bindings' composite kinds, these take no unsigned and
// int: a script gives an identifier or nothing. The class is registered without a holder class
// beside it.
ClassDecl<CTransformationWidget> TransformationClass()
{
    typedef CTransformationWidget W;
    return WidgetKind<W>("CTransformationWidget")
        .Constructor<>()
        .Constructor<const Identifier&>()
        .Constant("FlagCanResize", W::FlagCanResize)
        .Constant("FlagCanRotate", W::FlagCanRotate)
        .Constant("FlagCanDistort", W::FlagCanDistort)
        .Constant("FlagMaintainRatio", W::FlagMaintainRatio)
        .Constant("NoDrag", W::NoDrag)
        .Constant("DragResizePoint", W::DragResizePoint)
        .Constant("DragRotatePoint", W::DragRotatePoint)
        .Constant("DragPivotPoint", W::DragPivotPoint)
        .Constant("DragAll", W::DragAll)
        .Method("SetLocation", &W::SetLocation)
        .Method("GetLocation", &W::GetLocation)
        .Method("AdaptTransformingLocations", &W::AdaptTransformingLocations)
        .Method("FitLocation", &W::FitLocation)
        .Method("SetPivot", &W::SetPivot)
        .Method("GetPivot", &W::GetPivot)
        .Method("PivotToCenter", &W::PivotToCenter)
        .Method("SetTransformFlags", &W::SetTransformFlags)
        .Method("GetTransformFlags", &W::GetTransformFlags)
        .Method("BeginMoving", &W::BeginMoving)
        .Method("EndMoving", &W::EndMoving)
        .Method("Move", &W::Move)
        .Method("ResetTransformingLocations", &W::ResetTransformingLocations)
        .Method("AddTransformingLocation", &W::AddTransformingLocation)
        .Method("GetFirstTransformingLocation", &W::GetFirstTransformingLocation)
        .Method("GetNextTransformingLocation", &W::GetNextTransformingLocation)
        .Method("GetDragType", &W::GetDragType);
}

// BaseDoDraw is bound through the Drawing wrapper, while BaseDoUpdate and the overload table's
// methods are bound directly. Keep the wrapper if the drawing method changes.
ClassDecl<CLuaWidget> LuaWidgetClass()
{
    typedef CLuaWidget W;
    return WidgetKind<W>("CLuaWidget")
        .Constructor<const Identifier&, unsigned, int>()
        .Method("SetLua", &W::SetLua)
        .Method("SetOverloadTable", &W::SetOverloadTable)
        .Method("GetOverloadTable", &W::GetOverloadTable)
        .Method("BaseDoUpdate", &W::BaseDoUpdate)
        .Method("BaseDoDraw", &Drawing<&W::BaseDoDraw>);
}
const GuiKind CompositeKinds[] = {
    {"CComboBoxWidget", [](raderero::NamespaceDeclaration& ns)
     { ns.AddClass(ComboBoxClass()).AddClass(Holder<CComboBoxWidget>("CComboBoxWidgetPtrT")); }},
    {"CListWidget", [](raderero::NamespaceDeclaration& ns)
     { ns.AddClass(ListClass()).AddClass(Holder<CListWidget>("CListWidgetPtrT")); }},
    {"CTableWidget", [](raderero::NamespaceDeclaration& ns)
     { ns.AddClass(TableClass()).AddClass(Holder<CTableWidget>("CTableWidgetPtrT")); }},
    {"CTabWidget", [](raderero::NamespaceDeclaration& ns)
     { ns.AddClass(TabClass()).AddClass(Holder<CTabWidget>("CTabWidgetPtrT")); }},
    {"CTransformationWidget", [](raderero::NamespaceDeclaration& ns) { ns.AddClass(TransformationClass()); }},
    {"CToolbarWidget", [](raderero::NamespaceDeclaration& ns)
     { ns.AddClass(raderero::Class<CToolbarWidget>("CToolbarWidget").Base<CWidget>()); }},
    {"CLuaWidget", [](raderero::NamespaceDeclaration& ns) { ns.AddClass(LuaWidgetClass()); }},
};
} // namespace

bool AddCompositeWidget(raderero::NamespaceDeclaration& ns, const char* name)
{
    // std::size takes the count from the table, so a new entry is found without further changes.
    // "CTabWidget" matches at index 3, adds the class and its holder and gives true;
    // "CImageWidget" isn't in this table and gives false.
    return AddGuiKind(ns, CompositeKinds, std::size(CompositeKinds), name);
}
} // namespace bindings
} // namespace bw
