// Shared pieces of the GUI tests: a host standing in for the application, a
// widget and a window that log what reaches them, and XML merged into a
// settings tree.
#pragma once

#include "core/settings.h"
#include "gui/basewindow.h"
#include "gui/guihost.h"
#include "gui/widget.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace bwtest
{
using bw::Identifier;
using bw::misc::Vector;
using namespace bw::gui;

class FakeGuiHost : public IGuiHost
{
public:
    FakeGuiHost() : m_Previous(GuiHost::Get()) { GuiHost::Set(this); }
    ~FakeGuiHost() override { GuiHost::Set(m_Previous); }

    const bw::core::CSettingsGroup* GetSettings() override { return m_Settings; }
    bw::graphics::CRenderer* GetRenderer() override { return m_Renderer; }
    bool IsActive() override { return m_Active; }
    void GetCursorPos(Vector<int>* point) override { *point = m_ScreenCursor; }
    void SetCursorPos(const Vector<int>* point) override { m_CursorMoves.push_back(*point); }
    void ScreenToClient(Vector<int>* point) override { *point = *point - m_ClientOrigin; }
    void ClientToScreen(Vector<int>* point) override { *point = *point + m_ClientOrigin; }
    void SetCursorType(int shape, bool) override { m_Shapes.push_back(shape); }
    void ShowSystemCursor(bool show) override { m_SystemCursorShown = show; }
    // Runs the modal step (ticks and input of the test) until EndModalLoop.
    void RunModalLoop() override
    {
        ++m_ModalDepth;
        const int depth = m_ModalDepth;
        while (m_ModalDepth == depth && m_ModalStep)
            m_ModalStep(depth);
        m_ModalDepth = depth - 1;
    }
    void EndModalLoop() override { --m_ModalDepth; }
    CBaseWindow* GetTopWindow() override { return m_TopWindow; }

    const bw::core::CSettingsGroup* m_Settings = nullptr;
    bw::graphics::CRenderer* m_Renderer = nullptr;
    bool m_Active = true;
    Vector<int> m_ScreenCursor;
    Vector<int> m_ClientOrigin;
    std::vector<Vector<int>> m_CursorMoves;
    std::vector<int> m_Shapes;
    bool m_SystemCursorShown = true;
    int m_ModalDepth = 0;
    CBaseWindow* m_TopWindow = nullptr;
    std::function<void(int depth)> m_ModalStep;

private:
    IGuiHost* m_Previous;
};

// Lines "<id> <event> <x>,<y> [b]" of every handler call that reaches a
// logging widget, in order ("b" for the broadcast pass).
typedef std::vector<std::string> EventLog;

inline std::string Line(const Identifier& id, const char* event, const Vector<int>& p, bool broadcast)
{
    std::ostringstream s;
    s << id.c_str() << " " << event << " " << p.X << "," << p.Y << (broadcast ? " b" : "");
    return s.str();
}

inline std::string KeyLine(const Identifier& id, const char* event, int code, bool broadcast)
{
    std::ostringstream s;
    s << id.c_str() << " " << event << " " << code << (broadcast ? " b" : "");
    return s.str();
}

// A widget of a given size that logs its input, handles it when told to and
// then passes it on to its children through the base handlers.
class LogWidget : public CWidget
{
public:
    LogWidget(EventLog* log, const char* id, float w, float h, unsigned layer = 0, int mask = 0,
              bool handles = true)
        : CWidget(Identifier(id), layer, mask), m_Handles(handles), m_Log(log)
    {
        SetSize(w, h);
    }

    bool OnMouseDown(const Vector<int>& p, MouseButtons b, int m, bool broadcast) override
    {
        return Log("down", p, broadcast) || CWidget::OnMouseDown(p, b, m, broadcast);
    }
    bool OnMouseUp(const Vector<int>& p, MouseButtons b, int m, bool broadcast) override
    {
        return Log("up", p, broadcast) || CWidget::OnMouseUp(p, b, m, broadcast);
    }
    bool OnMouseMove(const Vector<int>& p, int m, bool broadcast) override
    {
        return Log("move", p, broadcast) || CWidget::OnMouseMove(p, m, broadcast);
    }
    bool OnDoubleClick(const Vector<int>& p, int m, bool broadcast) override
    {
        return Log("dbl", p, broadcast) || CWidget::OnDoubleClick(p, m, broadcast);
    }
    bool OnMouseWheel(const Vector<int>& p, int steps, int m, bool broadcast) override
    {
        return Log("wheel", p, broadcast) || CWidget::OnMouseWheel(p, steps, m, broadcast);
    }
    bool OnKeyDown(int key, int m, int data, bool broadcast) override
    {
        m_Log->push_back(KeyLine(GetId(), "keydown", key, broadcast));
        CWidget::OnKeyDown(key, m, data, broadcast);
        return m_Handles;
    }
    bool OnChar(int ch, int m, int data, bool broadcast) override
    {
        m_Log->push_back(KeyLine(GetId(), "char", ch, broadcast));
        CWidget::OnChar(ch, m, data, broadcast);
        return m_Handles;
    }
    void SetFocused(bool focused) override
    {
        m_Log->push_back(std::string(GetId().c_str()) + (focused ? " focus" : " blur"));
        CWidget::SetFocused(focused);
    }

    bool m_Handles;

private:
    bool Log(const char* event, const Vector<int>& p, bool broadcast)
    {
        m_Log->push_back(Line(GetId(), event, p, broadcast));
        return m_Handles;
    }
    EventLog* m_Log;
};

// A window of a given size that logs the mouse events reaching it.
class LogWindow : public CBaseWindow
{
public:
    LogWindow(EventLog* log, const char* id, float w, float h) : CBaseWindow(Identifier(id)), m_Log(log)
    {
        SetSize(w, h);
    }
    bool OnMouseDown(const Vector<int>& p, MouseButtons b, int m, bool broadcast) override
    {
        m_Log->push_back(Line(GetId(), "down", p, broadcast));
        return CBaseWindow::OnMouseDown(p, b, m, broadcast);
    }
    void OnOpen() override { m_Log->push_back(std::string(GetId().c_str()) + " open"); }
    bool OnClose() override
    {
        m_Log->push_back(std::string(GetId().c_str()) + " close");
        return true;
    }

private:
    EventLog* m_Log;
};

// A settings tree holding the XML text.
inline std::unique_ptr<bw::core::CSettings> ParseXml(const std::string& body)
{
    const std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + body;
    std::unique_ptr<bw::core::CSettings> settings(new bw::core::CSettings());
    EXPECT_TRUE(settings->MergeXml(xml.data(), xml.size(), "test.xml"));
    return settings;
}
} // namespace bwtest
