// Every widget kind of the GUI in one window, with every numeric attribute of
// the elements, their templates and their margins set from the input; the
// window is then laid out, updated, given moves, clicks, wheel steps and keys
// and drawn through a renderer. No number, however large, small or odd, may
// reach undefined behaviour (the build traps float-to-int overflow too).
//
// The input is read as one number per attribute, in the order of the
// description below: a byte below the count of kExtremes picks one of them;
// any other byte takes the text up to the next ';' as the number itself.
// Attributes left when the input runs out are left out.
#include "backends/d3d9/d3d9seam.h"
#include "core/resources.h"
#include "core/settings.h"
#include "core/xmlwriter.h"
#include "graphics/fontmanager.h"
#include "graphics/renderer.h"
#include "graphics/rendererhost.h"
#include "graphics/texturedecl.h"
#include "graphics/texturemanager.h"
#include "gui/guisound.h"
#include "gui/keycodes.h"
#include "gui/treewidget.h"
#include "gui/widgetfactory.h"
#include "gui/window.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/fuzz/gui/loadwindows.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
using bw::gui::CBaseWidget;
using bw::misc::Vector;

const char* const kExtremes[] = {"0",          "-1",   "1",      "2147483647", "-2147483648", "4294967295",
                                 "2147483648", "1e30", "-1e30",  "nan",        "inf",         "-inf",
                                 "1e-45",      "0.5",  "-0.5",   "100",        "65536",       "16777217",
                                 "3.4e38",     "1e39", "1e-300", "",           "7x",          "-2147483647"};
const size_t kExtremeCount = sizeof(kExtremes) / sizeof(kExtremes[0]);

// "@name" is a numeric attribute; "%name" a colour of four numbers. Every
// template is named "t" (and the scroll bars' "t" and "h"); every picture is
// one of the sample game's.
const char* const kTemplates = R"(<GUITemplates>
<window_template id="t" background="backdrop" tool_tip_background="combo_field" label_template="t"
  @tile_step_x @tile_step_y @label_width %tool_tip_color %tool_tip_bkcolor>
  <named_object name="insets"><insets @left @top @right @bottom/></named_object>
  <named_object name="tool_tip_background_insets"><insets @left @top @right @bottom/></named_object>
</window_template>
<label_template id="t" font="sans16" @label_font_scale/>
<button_template id="t" image="menu_button" label_template="t" @tile_step_x @tile_step_y @image_fade_time
  @label_font_scale %color_normal %color_over %color_disabled/>
<scroll_template id="t" vertical="true" thumb_image="slider_thumb" back_image="slider_bar"
  top_image="combo_button" bottom_image="combo_button"/>
<scroll_template id="h" thumb_image="slider_thumb" back_image="slider_bar" top_image="combo_button"
  bottom_image="combo_button"/>
<checkbox_template id="t" box_image="check_box" check_image="check_mark" gray_box_image="check_box"
  gray_check_image="check_mark" font="sans16" @indent @check_time/>
<list_template id="t" font="sans16" background="combo_list" scroll_template="t" justification="left"
  %color_text_normal %color_text_selected %color_text_over %color_selection>
  <named_object name="insets"><insets @left @top @right @bottom/></named_object>
  <named_object name="label_insets"><insets @left @top @right @bottom/></named_object>
</list_template>
<combobox_template id="t" button_template="t" label_template="t" list_template="t" back_image="combo_field">
  <named_object name="label_insets"><insets @left @top @right @bottom/></named_object>
</combobox_template>
<edit_template id="t" font="sans16" back_image="combo_field" cursor_image="slider_thumb" %color_text
  %color_selected_text %color_selection>
  <named_object name="insets"><insets @left @top @right @bottom/></named_object>
  <vertical_scroll scroll_template="t" @width @height/>
  <horizontal_scroll scroll_template="h" @width @height/>
</edit_template>
<imagebox_template id="t" frame_image="combo_field">
  <named_object name="insets"><insets @left @top @right @bottom/></named_object>
</imagebox_template>
<slider_template id="t" slider_image="slider_bar" thumb_image="slider_thumb">
  <named_object name="insets"><insets @left @top @right @bottom/></named_object>
</slider_template>
<tab_template id="t" image="menu_button" label_template="t" @tab_offset_left @tab_offset_right
  @tab_offset_bottom @tab_space>
  <named_object name="tab_insets"><insets @left @top @right @bottom/></named_object>
</tab_template>
<table_template id="t" lines_image="combo_list" default_back_image="combo_field"
  default_selection_back="menu_button" scroll_template="t"/>
<transformation_template id="t" %color_lines pivot_point_image="slider_thumb" resize_point_image="check_mark"/>
<tree_template id="t" font="sans16" background="combo_list" check_texture="check_box" @offset
  @drag_line_length %color_text_normal %color_text_selected %color_selection>
  <named_object name="insets"><insets @left @top @right @bottom/></named_object>
  <named_object name="vertical_scroll"><scroll scroll_template="t" @width @height/></named_object>
  <named_object name="horizontal_scroll"><scroll scroll_template="h" @width @height/></named_object>
</tree_template>
</GUITemplates>)";

const char* const kWindow = R"(<window window_template="t" @x @y @width @height>
<label_widget label_template="t" text="label" @x @y @width @height @flex @layer @label_font_scale/>
<image_widget image="donut" @x @y @width @height @flex @layer/>
<button_widget button_template="t" text="button" @x @y @width @height @flex @layer/>
<checkbox_widget checkbox_template="t" text="check" @x @y @width @height @flex @layer/>
<scroll_widget scroll_template="t" @x @y @width @height @max_value @page_size @value @mouse_wheel_k
  @button_value/>
<edit_widget edit_template="t" text="edit text" vert_scroll="true" horz_scroll="true" multiline="true"
  @x @y @width @height @max_chars/>
<progress_bar_widget frame="combo_field" progress="slider_bar" @x @y @width @height @value/>
<toolbar_widget back_image="combo_field" @x @y @width @height/>
<clip_widget @x @y @width @height/>
<list_widget list_template="t" @x @y @width @height @list_height @selected>
  <strings><string text="one"/><string text="two"/><string text="three"/></strings>
</list_widget>
<combobox_widget combobox_template="t" @x @y @width @height @list_height @selected>
  <strings><string text="one"/><string text="two"/></strings>
</combobox_widget>
<image_box_widget imagebox_template="t" image="ball" @x @y @width @height/>
<table_widget table_template="t" has_title="true" enable_selection="true" @x @y @width @height @table_height>
  <rows>
    <row><cell @flex><label_widget label_template="t" text="a" @width @height/></cell>
      <cell @flex><image_widget image="gems" @width @height/></cell></row>
    <row><cell @flex><label_widget label_template="t" text="b" @width @height/></cell>
      <cell @flex><image_widget image="gem_blue" @width @height/></cell></row>
    <row><cell @flex><label_widget label_template="t" text="c"/></cell></row>
  </rows>
</table_widget>
<tab_widget tab_template="t" @x @y @width @height @selected>
  <tabs><tab caption="first" @width @height/><tab caption="second" @width @height/></tabs>
</tab_widget>
<slider_widget slider_template="t" @x @y @width @height @value/>
<radio_group_widget checkbox_template="t" @x @y @width @height @columns_count>
  <buttons><button caption="a"/><button caption="b"/><button caption="c"/></buttons>
</radio_group_widget>
<transformation_widget transformation_template="t" @x @y @width @height/>
<time_line_widget font="sans16" keypoint_image="slider_thumb" anim_image_normal="slider_bar"
  anim_image_assigned="menu_button" anim_bar_image="combo_field" @x @y @width @height @length @step_line
  @frames_per_second @scale_offset>
  <image_widget id="button_close" image="combo_button" abs_pos="true" @x @y @width @height/>
  <image_widget id="panel_labels" abs_pos="true" @x @y @width @height/>
  <image_widget id="panel_main" abs_pos="true" @x @y @width @height>
    <image_widget id="panel_scale" image="slider_bar" abs_pos="true" @x @y @width @height/>
    <image_widget id="panel_animations" abs_pos="true" @x @y @width @height/>
  </image_widget>
  <image_widget id="panel_animation_bar" abs_pos="true" @width @height/>
  <named_object name="vertical_scroll"><scroll scroll_template="t" @width @height/></named_object>
  <named_object name="horizontal_scroll"><scroll scroll_template="h" @width @height/></named_object>
</time_line_widget>
<tree_widget tree_template="t" @x @y @width @height/>
<label_widget label_template="t" text="a layout" @x @y>
  <named_object name="insets"><insets @left @top @right @bottom/></named_object>
</label_widget>
</window>)";

// The input as a stream of number texts.
class Numbers
{
public:
    Numbers(const uint8_t* data, size_t size) : m_At(data), m_End(data + size) {}
    bool Next(std::string& text)
    {
        if (m_At == m_End)
            return false;
        const uint8_t pick = *m_At++;
        if (pick < kExtremeCount)
        {
            text = kExtremes[pick];
            return true;
        }
        text.clear();
        while (m_At != m_End && *m_At != ';')
            text += static_cast<char>(*m_At++);
        if (m_At != m_End)
            ++m_At;
        return true;
    }

private:
    const uint8_t* m_At;
    const uint8_t* m_End;
};

// Bytes outside printable ASCII become blanks, and quotes and markup are
// escaped: they would change the description, not the number.
std::string Escaped(std::string text)
{
    for (char& c : text)
        if (c < ' ' || c > '~')
            c = ' ';
    return bw::misc::EscapeXml(text);
}

// The description with its numbers filled in from the input.
std::string Fill(const char* skeleton, Numbers& numbers)
{
    std::string out;
    for (const char* p = skeleton; *p;)
    {
        if (*p != '@' && *p != '%')
        {
            out += *p++;
            continue;
        }
        const int count = *p++ == '@' ? 1 : 4;
        const char* name = p;
        while ((*p >= 'a' && *p <= 'z') || *p == '_')
            ++p;
        std::string value, text;
        for (int i = 0; i < count && numbers.Next(text); ++i)
            value += (i ? " " : count == 4 ? "#" : "") + text;
        if (value.empty())
            continue;
        out += std::string(name, p) + "=\"" + Escaped(value) + "\"";
    }
    return out;
}

// Stands in for the platform window.
class Host : public bw::graphics::IRendererHost
{
public:
    Host() : m_Window(d3d9seam::CreateHiddenWindow(kWidth, kHeight)) {}
    HWND GetWindowHandle() override { return m_Window; }
    void GetClientSize(unsigned* width, unsigned* height) override
    {
        *width = kWidth;
        *height = kHeight;
    }
    void GetWindowSize(int* width, int* height) override
    {
        *width = kWidth;
        *height = kHeight;
    }
    bool ChangeScreenMode(bool, bool, int, int) override { return false; }
    void SetViewTransform(const bw::misc::Rect<float>&, const bw::misc::Vector<float>&) override {}

    static const int kWidth = 320, kHeight = 240;

private:
    HWND m_Window;
};

// The sample game's textures and fonts in the scratch folder, a renderer
// on a hidden window, the widget kinds.
bw::graphics::CRenderer* Start()
{
    std::filesystem::copy(BW_SAMPLE_DIR, ".",
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::skip_existing);
    bw::graphics::CTexturesBindump::Instance()->Load();
    bw::core::CTextureManager::Instance()->CreateTextureInfo(bw::graphics::CTexturesBindump::Instance());
    // Kept for good, as the renderer and its host: the engine's singletons
    // go before static objects would.
    static bw::core::CResourceDeclarations* fonts = new bw::core::CResourceDeclarations();
    fonts->LoadXml("properties/fonts.xml", bw::Identifier());
    bw::core::CFontManager::Instance()->Load(*fonts, nullptr);
    bw::gui::RegisterGuiWidgets();
    bw::gui::SetGuiSoundPlayer([](const bw::gui::SoundName&) {});
    static Host* host = new Host();
    static bw::graphics::CRenderer* renderer = new bw::graphics::CRenderer();
    renderer->SetHost(host);
    renderer->SetSourceResolution(Host::kWidth, Host::kHeight);
    if (!renderer->InitWindow(false, true, Host::kWidth, Host::kHeight))
        std::abort();
    return renderer;
}

// Keys and a character to the focused child.
void Keys(CBaseWidget& widget)
{
    for (int key : {int(bw::gui::BW_LEFT), int(bw::gui::BW_DOWN), int(bw::gui::BW_END), int(bw::gui::BW_BACK),
                    int('A')})
        widget.OnKeyDown(key, 0, 0, false);
    widget.OnChar('x', 0, 0, false);
}

void Draw(bw::graphics::CRenderer& renderer, CBaseWidget& widget)
{
    if (!renderer.BeginScene())
        return;
    widget.Draw(&renderer);
    renderer.EndScene();
}

// Trees are filled from code: a few nodes, one nested.
void FillTrees(bw::gui::CBaseWidget& window)
{
    for (const bw::gui::WidgetPtr& child : bw::gui::WidgetList(window.GetWidgets()))
        if (bw::gui::CTreeWidget* tree = dynamic_cast<bw::gui::CTreeWidget*>(child.get()))
        {
            bw::gui::CTreeWidget::CNode* top = tree->AddNode(bw::graphics::CImage(), L"top", nullptr, 0, 1);
            tree->AddNode(bw::graphics::CImage(), L"inner", top, 0, 2);
            tree->AddNode(bw::graphics::CImage(), L"last", nullptr, 0, 3);
        }
}
} // namespace

// The scratch folder with the log in it, and no search for leaks after each
// input: what the texture, font and settings caches keep makes nearly every
// input look like one, and the search took a quarter of the time (the
// loaders' own harnesses look for leaks).
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (!bwfuzz::EnterScratchFolderWithLog("guinumbers"))
        std::abort();
    static char noLeaks[] = "-detect_leaks=0";
    static std::vector<char*> arguments(*argv, *argv + *argc);
    arguments.insert(arguments.begin() + 1, noLeaks);
    arguments.push_back(nullptr);
    *argc += 1;
    *argv = arguments.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bwfuzz::InputScope scope;
    static bw::graphics::CRenderer* renderer = Start();
    Numbers numbers(data, size);
    const std::string templates = Fill(kTemplates, numbers);
    const std::string window = Fill(kWindow, numbers);
    const std::string xml = "<?xml version=\"1.0\"?>\n<gui>" + templates + window + "</gui>";
    bw::core::CSettings settings;
    if (!settings.MergeXml(xml.data(), xml.size(), "numbers.xml"))
        std::abort(); // the harness's own description must parse
    const bw::core::CSettingsGroup& root = settings.GetChild(bw::Identifier("gui"));
    boost::intrusive_ptr<bw::gui::CWindow> loaded(new bw::gui::CWindow());
    loaded->Load(root.GetChild(bw::Identifier("window")), root.GetChild(bw::Identifier("GUITemplates")));
    FillTrees(*loaded);
    loaded->UpdateLayout();
    loaded->Update();
    // Moves, clicks, drags, double clicks and wheel steps go to whatever lies
    // under each point.
    bwfuzz::RouteMouse(*loaded,
                       {Vector<int>(5, 5), Vector<int>(60, 40), Vector<int>(150, 120), Vector<int>(-3, 200),
                        Vector<int>(1 << 20, -(1 << 20))},
                       Vector<int>(37, 23), {3, -2147483647});
    for (const bw::gui::WidgetPtr& child : bw::gui::WidgetList(loaded->GetWidgets()))
    {
        loaded->SetChildFocused(child.get());
        Keys(*loaded);
    }
    loaded->Update();
    Draw(*renderer, *loaded);
    return 0;
}
