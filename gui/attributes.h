// Numbers of the GUI description's attributes: the whole text must convert,
// an empty text reads as 0. A text that is no number leaves the value as it
// was; a number beyond the value's range is clamped to it; both are logged
// with the file, the element and the attribute.
#pragma once

#include "core/geometry.h"
#include "core/idpool.h"

#include <string>

namespace bw
{
namespace core
{
class CSettingsGroup;
}

namespace gui
{
// Each sets value only when the attribute exists and its text converts;
// true then.
bool ReadFloatAttribute(const core::CSettingsGroup& element, const char* name, float& value);
// Integers may carry a sign; -1 as unsigned is the largest value.
bool ReadUnsignedAttribute(const core::CSettingsGroup& element, const char* name, unsigned& value);
bool ReadIntAttribute(const core::CSettingsGroup& element, const char* name, int& value);
// True only for the exact text "true"; the value is kept when absent.
bool ReadBoolAttribute(const core::CSettingsGroup& element, const char* name, bool& value);

// Margins of a group with "left", "top", "right" and "bottom": a missing
// value keeps the one of kept, an empty one gives 0.
misc::Insets<float> ReadInsets(const core::CSettingsGroup& group,
                               const misc::Insets<float>& kept = misc::Insets<float>());

// The template of a widget kind: the child of the templates group tagged
// tag (the kind's name and "_template") whose "id" is the element's attribute
// named tag; the shared empty group when the element names none or one that
// does not exist.
const core::CSettingsGroup& FindTemplate(const core::CSettingsGroup& templates, const char* tag,
                                         const core::CSettingsGroup& element);

// Where an element sits in the settings tree: its tags from the top, each with
// its "id" when it has one ("window[loading]/button_widget[ok]").
std::string ElementPath(const core::CSettingsGroup& element);
} // namespace gui
} // namespace bw
