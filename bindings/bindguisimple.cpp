// The simple widgets of bw.gui, each followed by its pointer type where it has
// one: images, labels, clips, buttons, check boxes, edits, scroll bars,
// sliders, Flash movies, radio groups, progress bars and tool-tip helpers.
#include "bindings/bindguiparts.h"
#include "bindings/holders.h"

#include "anim/clip.h"
#include "graphics/flash.h"
#include "graphics/font.h"
#include "graphics/image.h"
#include "gui/buttonwidget.h"
#include "gui/checkboxwidget.h"
#include "gui/clipwidget.h"
#include "gui/editwidget.h"
#include "gui/flashwidget.h"
#include "gui/imagewidget.h"
#include "gui/labelwidget.h"
#include "gui/progressbarwidget.h"
#include "gui/radiobuttongroupwidget.h"
#include "gui/scrollwidget.h"
#include "gui/sliderwidget.h"
#include "gui/tooltiphelperwidget.h"
#include "script/raderero.h"

#include <iterator>
#include <string>
#include <type_traits>

namespace bw
{
namespace bindings
{
namespace
{
using namespace gui;
using graphics::CFont;
using graphics::CImage;
using raderero::ClassDecl;
using raderero::Overload;
// Widgets hold their fonts by checked handles.
typedef misc::CLiveRef<const CFont> FontRef;

ClassDecl<CImageWidget> ImageWidgetClass()
{
    typedef CImageWidget W;
    return WidgetKind<W>("CImageWidget")
        .Constructor<const Identifier&, const Identifier&, unsigned, int>()
        .Constructor<const CImage&, const Identifier&, unsigned, int>()
        .Constant("StretchMaximum", W::StretchMaximum)
        .Constant("StretchProportional", W::StretchProportional)
        .Constant("StretchOnlyDecrease", W::StretchOnlyDecrease)
        .Constant("StretchNo", W::StretchNo)
        .Method("SetImage", Overload<void(const Identifier&)>(&W::SetImage))
        .Method("SetImage", Overload<void(const CImage&)>(&W::SetImage))
        .Method("GetImage", Overload<const CImage&() const>(&W::GetImage))
        .Method("GetImage", Overload<CImage&()>(&W::GetImage))
        .Method("SetStretchType", &W::SetStretchType)
        .Method("GetStretchType", &W::GetStretchType);
}

ClassDecl<CLabelWidget> LabelWidgetClass()
{
    typedef CLabelWidget W;
    return WidgetKind<W>("CLabelWidget")
        .Constructor<>()
        .Constructor<FontRef, const std::wstring&, const Identifier&, unsigned, int>()
        .Method("ResizeToFitText", &W::ResizeToFitText)
        .Method("SetText", &W::SetText)
        .Method("GetText", &W::GetText)
        .Method("SetJustifications", &W::SetJustifications)
        .Method("SetFontScale", &W::SetFontScale)
        .Method("SetWordBreak", &W::SetWordBreak);
}

ClassDecl<CClipWidget> ClipWidgetClass()
{
    return WidgetKind<CClipWidget>("CClipWidget")
        .Constructor<const Identifier&, unsigned, int>()
        .Method("GetClip", &CClipWidget::GetClip);
}

ClassDecl<CButtonWidget> ButtonWidgetClass()
{
    typedef CButtonWidget W;
    return WidgetKind<W>("CButtonWidget")
        .Constructor<const CImage&, LabelWidgetPtr, const Identifier&, unsigned, int>()
        .Constant("StateNormal", W::StateNormal)
        .Constant("StateOver", W::StateOver)
        .Constant("StatePressed", W::StatePressed)
        .Constant("StateDisabled", W::StateDisabled)
        .Method("SetText", &W::SetText)
        .Method("GetText", &ConstMember<&W::GetText>::Writable)
        .Method("SetLabelColor", &W::SetLabelColor)
        .Method("GetButtonState", &W::GetButtonState)
        .Method("GetButtonStateInt", &ConstMember<&W::GetButtonStateInt>::Writable)
        .Method("DisableButton", &W::DisableButton)
        .Method("OnButtonPressed", &W::OnButtonPressed)
        .Method("OnMouseMove", &W::OnMouseMove);
}

ClassDecl<CCheckboxWidget> CheckboxWidgetClass()
{
    typedef CCheckboxWidget W;
    return WidgetKind<W>("CCheckboxWidget")
        .Constructor<const CImage&, const CImage&, FontRef, const std::wstring&, const Identifier&, unsigned,
                     int>()
        .Method("Check", &W::Check)
        .Method("IsChecked", &W::IsChecked)
        .Method("SetUnspecifiedState", &W::SetUnspecifiedState)
        .Method("OnCheckChanged", &W::OnCheckChanged);
}

ClassDecl<CEditWidget> EditWidgetClass()
{
    typedef CEditWidget W;
    return WidgetKind<W>("CEditWidget")
        .Constructor<const CImage&, const CImage&, const std::wstring&, FontRef, const misc::Insets<float>&,
                     const Identifier&, unsigned, int>()
        .Method("SetEditColors", &W::SetEditColors)
        .Method("SelectText", &W::SelectText)
        .Method("SetText", &W::SetText)
        .Method("GetText", &W::GetText)
        .Method("SetTextJustification", &W::SetTextJustification)
        .Method("SetMaxChars", &W::SetMaxChars)
        .Method("OnTextChanged", &W::OnTextChanged);
}

ClassDecl<CScrollWidget> ScrollWidgetClass()
{
    typedef CScrollWidget W;
    return WidgetKind<W>("CScrollWidget")
        .Constructor<const CImage&, const CImage&, const CImage&, const CImage&, bool, const Identifier&,
                     unsigned, int>()
        .Method("SetValue", &W::SetValue)
        .Method("GetValue", &W::GetValue)
        .Method("SetMaxValue", &W::SetMaxValue)
        .Method("GetMaxValue", &W::GetMaxValue)
        .Method("SetPageSize", &W::SetPageSize)
        .Method("GetPageSize", &W::GetPageSize)
        .Method("OnValueChanged", &W::OnValueChanged)
        .Method("SetButtonValue", &W::SetButtonValue);
}

ClassDecl<CSliderWidget> SliderWidgetClass()
{
    typedef CSliderWidget W;
    return WidgetKind<W>("CSliderWidget")
        .Constructor<const CImage&, const CImage&, const Identifier&, unsigned, int>()
        .Method("SetValue", &W::SetValue)
        .Method("GetValue", &W::GetValue)
        .Method("OnValueChanged", &W::OnValueChanged);
}

ClassDecl<CFlashWidget> FlashWidgetClass()
{
    typedef CFlashWidget W;
    return WidgetKind<W>("CFlashWidget")
        .Constructor<const std::wstring&, unsigned, unsigned, const Identifier&, const Identifier&, unsigned,
                     int>()
        .Method("LoadMovie", &W::LoadMovie)
        .Method("GetFlash", Overload<const graphics::CFlash&() const>(&W::GetFlash))
        .Method("GetFlash", Overload<graphics::CFlash&()>(&W::GetFlash));
}

ClassDecl<CRadioButtonGroupWidget> RadioGroupClass()
{
    typedef CRadioButtonGroupWidget W;
    return WidgetKind<W>("CRadioButtonGroupWidget")
        .Constructor<const std::wstring&, const std::wstring&, FontRef, const Identifier&, unsigned, int>()
        .Method("GetChecked", &ConstMember<&W::GetChecked>::Writable)
        .Method("Check", &W::Check)
        .Method("OnChangeChecked", &W::OnChangeChecked);
}

ClassDecl<CProgressBarWidget> ProgressBarClass()
{
    typedef CProgressBarWidget W;
    return WidgetKind<W>("CProgressBarWidget")
        .Constructor<>()
        .Constructor<const Identifier&, unsigned, int>()
        .Method("SetImages", &W::SetImages)
        .Method("SetValue", &W::SetValue);
}

ClassDecl<CToolTipHelperWidget> ToolTipHelperClass()
{
    return WidgetKind<CToolTipHelperWidget>("CToolTipHelperWidget")
        .Constructor<>()
        .Method("StopShowToolTip", &CToolTipHelperWidget::StopShowToolTip);
}
const GuiKind SimpleKinds[] = {
    {"CImageWidget", [](raderero::NamespaceDeclaration& ns)
     { ns.AddClass(ImageWidgetClass()).AddClass(Holder<CImageWidget>("CImageWidgetPtrT")); }},
    {"CLabelWidget", [](raderero::NamespaceDeclaration& ns)
     { ns.AddClass(LabelWidgetClass()).AddClass(Holder<CLabelWidget>("CLabelWidgetPtrT")); }},
    {"CClipWidget", [](raderero::NamespaceDeclaration& ns)
     { ns.AddClass(ClipWidgetClass()).AddClass(Holder<CClipWidget>("CClipWidgetPtrT")); }},
    {"CButtonWidget", [](raderero::NamespaceDeclaration& ns)
     { ns.AddClass(ButtonWidgetClass()).AddClass(Holder<CButtonWidget>("CButtonWidgetPtrT")); }},
    {"CCheckboxWidget", [](raderero::NamespaceDeclaration& ns)
     { ns.AddClass(CheckboxWidgetClass()).AddClass(Holder<CCheckboxWidget>("CCheckboxWidgetPtrT")); }},
    {"CEditWidget", [](raderero::NamespaceDeclaration& ns)
     { ns.AddClass(EditWidgetClass()).AddClass(Holder<CEditWidget>("CEditWidgetPtrT")); }},
    {"CScrollWidget", [](raderero::NamespaceDeclaration& ns)
     { ns.AddClass(ScrollWidgetClass()).AddClass(Holder<CScrollWidget>("CScrollWidgetPtrT")); }},
    {"CSliderWidget", [](raderero::NamespaceDeclaration& ns)
     { ns.AddClass(SliderWidgetClass()).AddClass(Holder<CSliderWidget>("CSliderWidgetPtrT")); }},
    {"CFlashWidget", [](raderero::NamespaceDeclaration& ns) { ns.AddClass(FlashWidgetClass()); }},
    {"CRadioButtonGroupWidget",
     [](raderero::NamespaceDeclaration& ns) {
         ns.AddClass(RadioGroupClass())
             .AddClass(Holder<CRadioButtonGroupWidget>("CRadioButtonGroupWidgetPtrT"));
     }},
    {"CProgressBarWidget", [](raderero::NamespaceDeclaration& ns)
     { ns.AddClass(ProgressBarClass()).AddClass(Holder<CProgressBarWidget>("CProgressBarWidgetPtrT")); }},
    {"CToolTipHelperWidget",
     [](raderero::NamespaceDeclaration& ns) {
         ns.AddClass(ToolTipHelperClass()).AddClass(Holder<CToolTipHelperWidget>("CToolTipHelperWidgetPtrT"));
     }},
};
} // namespace

bool AddSimpleWidget(raderero::NamespaceDeclaration& ns, const char* name)
{
    return AddGuiKind(ns, SimpleKinds, std::size(SimpleKinds), name);
}
} // namespace bindings
} // namespace bw
