// Reads arbitrary bytes as a GUI description made of the GUI's own widget
// kinds: every element under the file's root becomes a window loaded with the
// file's "GUITemplates", then updated, drawn nowhere, and given moves, clicks,
// a wheel step, keys and characters.
#include "gui/keycodes.h"
#include "gui/widgetfactory.h"
#include "gui/window.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/fuzz/gui/loadwindows.h"

#include <cstddef>
#include <cstdint>

namespace
{
using bw::gui::CBaseWidget;
using bw::misc::Vector;

bool Register()
{
    bw::gui::RegisterGuiWidgets();
    bw::gui::SetGuiSoundPlayer([](const bw::gui::SoundName&) {});
    return true;
}

void Poke(bw::gui::CBaseWidget& widget)
{
    bwfuzz::RouteMouse(widget, {Vector<int>(5, 5), Vector<int>(40, 12), Vector<int>(-3, 200)},
                       Vector<int>(7, 3), {1});
    const int keys[] = {bw::gui::BW_LEFT,
                        bw::gui::BW_UP,
                        bw::gui::BW_DOWN,
                        bw::gui::BW_HOME,
                        bw::gui::BW_END,
                        bw::gui::BW_BACK,
                        bw::gui::BW_DELETE,
                        bw::gui::BW_RETURN,
                        'A',
                        'Z',
                        'Y'};
    for (int key : keys)
        for (int modifiers : {0, int(bw::gui::ShiftPressed), int(bw::gui::ControlPressed)})
            widget.OnKeyDown(key, modifiers, 0, false);
    for (int c : {int('a'), int(' '), int('\n'), 0x10041})
        widget.OnChar(c, 0, 0, false);
}
// Pokes the window, then again with each child focused in turn.
void PokeWithEachChildFocused(bw::gui::CWindow& window)
{
    Poke(window);
    for (const bw::gui::WidgetPtr& child : bw::gui::WidgetList(window.GetWidgets()))
    {
        window.SetChildFocused(child.get());
        Poke(window);
    }
    window.Update();
}
} // namespace

// The log goes to a file: kept in memory, its lines would look like a leak
// to libFuzzer at every input.
BWFUZZ_SCRATCH_FOLDER_WITH_LOG("guiwidgets")

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bwfuzz::InputScope scope;
    static bool registered = Register();
    (void)registered;
    bwfuzz::ForEachLoadedWindow<bw::gui::CWindow>(data, size, &PokeWithEachChildFocused);
    return 0;
}
