// Windows under the game's window effects, drawn on a renderer of 200 x 100
// pixels over the game clock that the test sets: a white root window and
// child windows filled with a colour, which add the effects they are given
// when they open and close, as the GUI's windows do with their named effects.
#pragma once

#include "core/settings.h"
#include "game/gameclock.h"
#include "gui/basewindow.h"
#include "gui/effect.h"
#include "tests/graphics/rendertestsupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace effecttest
{
using bwtest::Frame;

class FilledWindow : public bw::gui::CBaseWindow
{
public:
    FilledWindow(float x, float y, float width, float height, const bw::graphics::Color& fill,
                 bool* destroyed = nullptr)
        : m_Fill(fill), m_Destroyed(destroyed)
    {
        SetOffset(x, y);
        SetSize(width, height);
    }
    ~FilledWindow() override
    {
        if (m_Destroyed)
            *m_Destroyed = true;
    }
    void DoDraw(bw::graphics::CRenderer* renderer) override
    {
        renderer->RenderFilledPoly4(
            bw::misc::Poly4FromRect(bw::misc::Rect<float>(0, 0, GetSize().X, GetSize().Y)), m_Fill);
        CBaseWindow::DoDraw(renderer);
    }
    void OnOpen() override { AddEffect(Take(m_Show)); }
    bool OnClose() override
    {
        AddEffect(Take(m_Hide));
        return true;
    }

    bw::gui::EffectPtr m_Show;
    bw::gui::EffectPtr m_Hide;

private:
    static bw::gui::EffectPtr Take(bw::gui::EffectPtr& effect)
    {
        bw::gui::EffectPtr taken;
        taken.swap(effect);
        return taken;
    }

    bw::graphics::Color m_Fill;
    bool* m_Destroyed;
};
typedef boost::intrusive_ptr<FilledWindow> FilledWindowPtr;

inline void ExpectNear(uint32_t pixel, int red, int green, int blue, const char* what, int tolerance = 4)
{
    EXPECT_NEAR(int((pixel >> 16) & 0xFF), red, tolerance) << what;
    EXPECT_NEAR(int((pixel >> 8) & 0xFF), green, tolerance) << what;
    EXPECT_NEAR(int(pixel & 0xFF), blue, tolerance) << what;
}

class EffectWindowTest : public bwtest::RendererTest
{
protected:
    void SetUp() override
    {
        Open(200, 100, 200, 100);
        game::SetTimeSource([this] { return m_Now; });
        m_Root = new FilledWindow(0, 0, 200, 100, bw::graphics::Color(255, 255, 255, 255));
    }
    void TearDown() override
    {
        m_Root.reset();
        game::SetTimeSource(nullptr);
        RendererTest::TearDown();
    }
    // The "Effects" group of the text; it lives until the next call.
    const bw::core::CSettingsGroup& Effects(const std::string& body)
    {
        const std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Effects>" + body + "</Effects>";
        m_Settings.reset(new bw::core::CSettings());
        EXPECT_TRUE(m_Settings->MergeXml(xml.data(), xml.size(), "effects.xml"));
        return m_Settings->GetChild("Effects");
    }
    FilledWindowPtr Window(float x, float y, float width, float height, const bw::graphics::Color& fill,
                           bool* destroyed = nullptr)
    {
        return new FilledWindow(x, y, width, height, fill, destroyed);
    }
    // The root window updated and drawn at this time of the game clock.
    Frame FrameAt(int time)
    {
        m_Now = time;
        m_Root->Update();
        EXPECT_TRUE(m_Renderer->BeginScene());
        m_Root->Draw(m_Renderer.get());
        return Present();
    }

    int m_Now = 0;
    FilledWindowPtr m_Root;
    std::unique_ptr<bw::core::CSettings> m_Settings;
};
} // namespace effecttest
