// Reading and writing the attributes of "properties/quest.xml": numbers that
// never abort a load, texts escaped on the way out, and the object factory
// of the scene and group loaders.
#pragma once

#include "quest/sceneobject.h"

#include <string>

namespace qe
{
namespace xml
{
// The attribute's text, empty when absent.
const std::string& Text(const CSettingsGroup* node, const char* name);
bool Has(const CSettingsGroup* node, const char* name);

// A decimal integer; an empty or absent text gives fallback. A text that is
// not a whole number is logged on channel "quest" and read as far as it goes;
// a number beyond the range is clamped to it and logged. Both lines name the
// file, the element and the attribute.
int Int(const CSettingsGroup* node, const char* name, int fallback);
// The same for floats; an infinity or NaN is no number (0).
float Float(const CSettingsGroup* node, const char* name, float fallback);
// "%f %f"; missing components 0. Absent: fallback.
FloatVector Vector(const CSettingsGroup* node, const char* name, const FloatVector& fallback);

// An identifier; one longer than an ObjectId holds (87 characters) is cut,
// and the cut logged.
ObjectId Id(const CSettingsGroup* node, const char* name);
// A text of the file (UTF-8) as the engine holds it: ANSI for scripts, wide
// for hints. A text the conversion cannot hold gives an empty one, logged.
// limit: at most that many bytes of ANSI (the binary form's fields); a
// longer text is cut there, never inside a character, and the cut logged.
std::string Ansi(const CSettingsGroup* node, const char* name, size_t limit = std::string::npos);
std::wstring Wide(const CSettingsGroup* node, const char* name);
// Whether the child of a group element is one of its states: an "object"
// element. A group inside the group is logged, and it is no state.
bool IsStateElement(const CSettingsGroup* group, const CSettingsGroup* child);

// "color" as Color::FromString reads it; opaque white when absent.
Color ColorOf(const CSettingsGroup* node);

// name="value" with the value escaped for XML (identifiers and user data may
// hold any byte).
void Attr(CXmlElement& element, const char* name, const std::string& value);

// An "object" element of "type" "image" or "clip", or a "group" element,
// made and loaded; null for anything else.
CBaseSceneObject* CreateObject(const CSettingsGroup* node, bool stateOnly);
} // namespace xml
} // namespace qe
