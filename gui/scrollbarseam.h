// What the editor widgets use of a scroll bar: the scroll widget, or any
// other widget made under the kind "scroll_widget" that implements it.
#pragma once

namespace bw
{
namespace gui
{
class IScrollBar
{
public:
    virtual ~IScrollBar() = default;
    virtual void SetValue(float value) = 0;
    virtual float GetValue() const = 0;
    virtual void SetMaxValue(float value) = 0;
    virtual float GetMaxValue() const = 0;
    virtual void SetPageSize(float size) = 0;
    virtual void SetButtonValue(float step) = 0;
    virtual void SetWheelFactor(float factor) = 0;
};
} // namespace gui
} // namespace bw
