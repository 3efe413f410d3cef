// Reads arbitrary bytes as a GUI description: every element under the file's
// root becomes a window loaded with the file's "GUITemplates", then laid out,
// updated and given a click, a move and a key.
#include "gui/basewindow.h"
#include "gui/widget.h"
#include "gui/widgetfactory.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/fuzz/gui/loadwindows.h"

#include <cstddef>
#include <cstdint>

namespace
{
using bw::Identifier;

struct PlainWidget : bw::gui::CWidget
{
    PlainWidget() : CWidget(Identifier(), 0, BroadcastOnMouseUp | BroadcastOnKeyDown) {}
};

bool RegisterKinds()
{
    const char* const keys[] = {"label_widget", "image_widget", "button_widget", "a", "b"};
    for (const char* key : keys)
        bw::gui::CWidgetFactory::Instance()->Register(Identifier(key), &bw::gui::CreateWidget<PlainWidget>);
    return true;
}
} // namespace

// The log goes to a file: kept in memory, its lines would look like a leak
// to libFuzzer at every input.
BWFUZZ_SCRATCH_FOLDER_WITH_LOG("guixml")

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bwfuzz::InputScope scope;
    static bool registered = RegisterKinds();
    (void)registered;
    bwfuzz::ForEachLoadedWindow<bw::gui::CBaseWindow>(
        data, size,
        [](bw::gui::CBaseWindow& window)
        {
            const bw::misc::Vector<int> point(5, 5);
            window.OnMouseDown(point, bw::gui::CBaseWidget::LeftButton, 0, false);
            window.OnMouseUp(point, bw::gui::CBaseWidget::LeftButton, 0, true);
            window.OnKeyDown('A', 0, 0, false);
        });
    return 0;
}
