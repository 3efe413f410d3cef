/*
 * Connects script calls to the engine's clips, text layout and renderer, and to the game's shared
 * options. The functions keep no state of their own: the difficulty level and the volumes live in
 * CGameOptions. Pointers that may arrive as nil pass through Required, which throws before they
 * are used.
 */
#include "game/gamefunctions.h"

#include "anim/clip.h"
#include "anim/clipobject.h"
#include "anim/textobject.h"
#include "bindings/scriptformat.h"
#include "core/fsutils.h"
#include "core/numbers.h"
#include "core/textconvert.h"
#include "game/options.h"
#include "graphics/renderer.h"
#include "graphics/textrender.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace game
{
namespace
{
using bw::misc::anim::CClip;
using bw::misc::anim::CClipObject;
using bw::misc::anim::CTextObject;

const char* const StepsObject = "__show_steps_object";
const unsigned MaxKeyPoints = 255;
const size_t FormatCapacity = 2048;

const CClipObject* StepsTextOf(const CClip& clip)
{
    for (const CClipObject* object : clip.GetObjects())
        if (object->GetType() == CTextObject::TypeName &&
            std::strcmp(object->GetId().c_str(), StepsObject) == 0)
            return object;
    return nullptr;
}

void Fill(bw::graphics::CRenderer& renderer, float x, float y, float width, float height,
          const bw::graphics::Color& color)
{
    renderer.RenderFilledPoly4(bw::misc::Poly4FromRect(bw::misc::Rect<float>(x, y, width, height)), color);
}

template <class T> T& Required(T* pointer, const char* what)
{
    if (!pointer)
        throw std::invalid_argument(std::string(what) + " is nil");
    return *pointer;
}
} // namespace

// A phrase starts at a key point that is visible (alpha above 0) after a hidden one, or at the
// first key point if that is visible. The scan ends at the first start later than the object's
// current time. With starts at 0, 1000 and 2000 and the time at 1500, it ends at 2000: 1000 is the
// current phrase and 0 the one before it, so the result is 2000, or 0 with previous.
int GetNextClipPhraseTime(const CClip& clip, bool previous)
{
    const CClipObject* steps = StepsTextOf(clip);
    if (!steps)
        return -1;
    // Key points after the first 255 are not looked at.
    const unsigned count = std::min(steps->GetKeyPointCount(), MaxKeyPoints);
    bool visible = false;
    int latest = -1;
    int older = -1;
    for (unsigned i = 0; i < count; ++i)
    {
        const bw::misc::anim::KeyPoint point = steps->GetKeyPoint(i);
        const bool shown = point.Color.Alpha > 0;
        if (shown && !visible)
        {
            const int before = older;
            older = latest;
            latest = point.Time;
            if (point.Time > steps->GetTime())
                return previous ? before : point.Time;
        }
        visible = shown;
    }
    return -1;
}

bool IsValidProfileName(const std::wstring& name)
{
    // An empty name fails as well, since nothing is found in it; a tab counts as a character.
    return name.find_first_not_of(L' ') != std::wstring::npos;
}

bool ReplaceTextInClipW(CClip& clip, const bw::String<char, 88>& id, const std::wstring& text)
{
    bool changed = false;
    // There is no early exit, because several objects may share the id and all of them take the
    // text. The type test is what makes the static_cast valid.
    for (CClipObject* object : clip.GetObjects())
        if (object->GetType() == CTextObject::TypeName && object->GetId() == id)
        {
            static_cast<CTextObject*>(object)->SetTextW(text);
            changed = true;
        }
    return changed;
}

int CharToInt(char character)
{
    // Plain char is unsigned on some platforms; the cast makes the result the same everywhere, so
    // the byte 0xE9 gives -23.
    return static_cast<signed char>(character);
}

void CalcTextDrawRect(bw::graphics::CRenderer* renderer, const bw::graphics::CFont& font,
                      const std::wstring* text, bw::misc::Rect<float>& rect, unsigned flags, unsigned length)
{
    bw::graphics::CRenderer& target = Required(renderer, "CalcTextDrawRect: the renderer");
    const std::wstring& shown = Required(text, "CalcTextDrawRect: the text");
    const bw::misc::Rect<int> box(rect);
    bw::misc::Rect<int> character;
    const unsigned last = static_cast<unsigned>(shown.size()) - 1;
    target.GetTextRender()->CalcCharPos(&font, shown.c_str(), &box, flags, length, last, &character);
    // Y keeps its fraction here although the layout box was whole: with rect.Y at 10.5 and a last
    // character at Y 40, 16 high, the height is 45.5.
    rect.Height = static_cast<float>(character.Y) - rect.Y + static_cast<float>(character.Height);
}

std::wstring CreateGUIDString()
{
    return bw::misc::AnsiToWide(bw::core::GenerateGuidString());
}

std::wstring MyStringFormatW(const std::wstring& format, const std::wstring& text)
{
    return bw::bindings::FormatScriptText(format, &text, nullptr, 0, FormatCapacity);
}

int GetDificultyLevel()
{
    return CGameOptions::Instance()->GetDificultyLevel();
}

void SetDificultyLevel(int level)
{
    CGameOptions::Instance()->SetDificultyLevel(level);
}

int GetSoundVolume()
{
    return bw::misc::SaturateToInt(CGameOptions::Instance()->GetSoundVolume());
}

int GetMusicVolume()
{
    return bw::misc::SaturateToInt(CGameOptions::Instance()->GetMusicVolume());
}

void RenderBorderedClip(bw::graphics::CRenderer* renderer, const CClip* clip, float x, float y,
                        const bw::graphics::Color& color)
{
    bw::graphics::CRenderer& target = Required(renderer, "RenderBorderedClip: the renderer");
    const CClip& shown = Required(clip, "RenderBorderedClip: the clip");
    const bw::misc::Vector<int> source = target.GetSourceResolution();
    const float screenWidth = static_cast<float>(source.X);
    const float screenHeight = static_cast<float>(source.Y);
    const float width = shown.GetSize().X;
    const float height = shown.GetSize().Y;
    const float left = x >= 0 ? x : 0;
    const float top = y >= 0 ? y : 0;
    // Right and bottom are the clip's last column and row, not one past them. A 400 x 300 clip at
    // (100, 50) gives 499 and 349, so the right and bottom bands overlap its edge by one unit; the
    // clip is drawn after them.
    const float right = std::min(x + (width - 1), screenWidth);
    const float bottom = std::min(y + (height - 1), screenHeight);
    if (top > 0)
        Fill(target, 0, 0, screenWidth, top, color);
    if (right < 0 || bottom < 0 || left >= screenWidth || top >= screenHeight)
        return;
    if (left > 0)
        Fill(target, 0, top, left, bottom - top, color);
    // The width passed is the whole screen's, so this band runs past the right edge; the bottom
    // band does the same downwards.
    if (screenWidth > right)
        Fill(target, right, top, screenWidth, bottom - top, color);
    if (screenHeight > bottom)
        Fill(target, 0, bottom, screenWidth, screenHeight, color);
    target.PushState();
    bw::graphics::CRenderStateScope state(&target);
    target.SetColor(color);
    target.ApplyMatrix(bw::misc::MatrixTranslation(x + (width - 1) * 0.5f, y + (height - 1) * 0.5f));
    shown.Draw(&target);
}
} // namespace game
