// Data of the widget tests: the sample game's resources and fonts with a few
// textures of the tests' own, sounds recorded instead of played, and a Lua
// state that knows the window and widget classes.
//   "strip": 64 x 16, four looks of 16 x 16: red (its left 4 columns clear),
//     green, blue, grey.
//   "frame": 30 x 30 white; "wide" 200 x 100, "small" 50 x 40, "long" 300 x 100,
//   "box" 20 x 20, "mark" 10 x 10.
//   Font "main" (bwtest::LayoutFontSpec: lower-case letters 15 wide, 24 high).
// No alpha masks are loaded: hit tests read the pixels of the textures. The
// GUI's widget kinds are registered.
#pragma once

#include "gui/guisound.h"
#include "script/lua.h"
#include "tests/gui/guitestsupport.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace widgettest
{
// The sample game's folder in the source tree.
std::string SampleDir();

// Sounds played while it lives, by name.
class SoundRecorder
{
public:
    SoundRecorder();
    ~SoundRecorder();
    std::vector<std::string> m_Played;

private:
    bw::gui::SoundPlayer m_Previous;
};

// A parent that records the actions its children send, and the senders.
struct ActionRecorder : bw::gui::CWidget
{
    ActionRecorder() : CWidget(bw::Identifier("recorder"), 0, 0) {}
    void OnChildAction(const char* action, CWidget* sender) override
    {
        actions.push_back(action);
        senders.push_back(sender);
        if (react)
            react(action);
    }
    std::vector<std::string> actions;
    std::vector<CWidget*> senders;
    // What a script behind the parent would do on hearing the action.
    std::function<void(const char* action)> react;
};

// Loads widgets of kind T from XML elements under one recording parent,
// against the "GUITemplates" of one templates text.
template <class T> class WidgetLoader
{
public:
    explicit WidgetLoader(const char* templates)
        : m_Templates(bwtest::ParseXml(templates)), m_Parent(new ActionRecorder())
    {
    }
    boost::intrusive_ptr<T> Load(const std::string& element)
    {
        m_Elements.push_back(bwtest::ParseXml(element));
        boost::intrusive_ptr<T> widget(new T());
        m_Parent->AddWidget(widget);
        widget->Load(m_Elements.back()->GetFirstChild(),
                     m_Templates->GetChild(bw::Identifier("GUITemplates")));
        return widget;
    }
    ActionRecorder& Parent() { return *m_Parent; }

private:
    std::unique_ptr<bw::core::CSettings> m_Templates;
    std::vector<std::unique_ptr<bw::core::CSettings>> m_Elements;
    boost::intrusive_ptr<ActionRecorder> m_Parent;
};

// Loads widgets of any kind, each from "<root>" + element + templates +
// "</root>" (templates holding the "GUITemplates" element), under the parent
// given. The parsed layouts live as long as the loader: a fixture that is
// one outlives the widgets its test loads.
class LayoutLoader
{
public:
    explicit LayoutLoader(std::string templates) : m_Templates(std::move(templates)) {}
    template <class T>
    boost::intrusive_ptr<T> Load(const std::string& element, bw::gui::CBaseWidget* parent = nullptr)
    {
        m_Layouts.push_back(bwtest::ParseXml("<root>" + element + m_Templates + "</root>"));
        const bw::core::CSettingsGroup& root = m_Layouts.back()->GetChild(bw::Identifier("root"));
        boost::intrusive_ptr<T> widget(new T());
        if (parent)
            parent->AddWidget(widget);
        widget->Load(root.GetFirstChild(), root.GetChild(bw::Identifier("GUITemplates")));
        return widget;
    }

private:
    std::string m_Templates;
    std::vector<std::unique_ptr<bw::core::CSettings>> m_Layouts;
};

// A Lua state named "main" with the classes the window passes to scripts:
// CWindow, CWidget and CLuaWidget (with GetId as text), Vector<int> (X, Y)
// and CSettingsGroup (GetValue).
std::unique_ptr<bw::lua::CLua> NewScriptState();
} // namespace widgettest
