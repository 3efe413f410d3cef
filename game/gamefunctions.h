// The game's free script functions: clip texts, profile names, text
// measuring, GUIDs and formatting, the option shortcuts of a level's state
// and a clip drawn with the rest of the screen filled around it.
#pragma once

#include "core/bwstring.h"
#include "core/geometry.h"

#include <string>

namespace bw
{
namespace graphics
{
class CFont;
class CRenderer;
struct Color;
} // namespace graphics
namespace misc
{
namespace anim
{
class CClip;
}
} // namespace misc
} // namespace bw

namespace game
{
// The start of the next phrase (or, with previous, of the one before the
// current) of the clip's text object "__show_steps_object"; -1 when none.
int GetNextClipPhraseTime(const bw::misc::anim::CClip& clip, bool previous);
// At least one character other than a space.
bool IsValidProfileName(const std::wstring& name);
// Shows the text in every text object of that id; false when none has it.
bool ReplaceTextInClipW(bw::misc::anim::CClip& clip, const bw::String<char, 88>& id,
                        const std::wstring& text);
// The character's byte as a signed 8-bit number.
int CharToInt(char character);
// Height of rect becomes the bottom of the text's last character laid out in
// rect (truncated to whole units) less rect's Y. Refuses a nil renderer or text.
void CalcTextDrawRect(bw::graphics::CRenderer* renderer, const bw::graphics::CFont& font,
                      const std::wstring* text, bw::misc::Rect<float>& rect, unsigned flags, unsigned length);
std::wstring CreateGUIDString();
// The text in the format's %s; the format's other directives read no argument.
std::wstring MyStringFormatW(const std::wstring& format, const std::wstring& text);

// The options of the level's state.
int GetDificultyLevel();
void SetDificultyLevel(int level);
int GetSoundVolume();
int GetMusicVolume();

// Draws the clip with its top-left corner at (x, y) and fills the rest of
// the design screen with colour. Refuses a nil renderer or clip.
void RenderBorderedClip(bw::graphics::CRenderer* renderer, const bw::misc::anim::CClip* clip, float x,
                        float y, const bw::graphics::Color& color);
} // namespace game
