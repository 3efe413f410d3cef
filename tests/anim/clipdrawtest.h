// The fixture of the tests that draw clips and clip objects and read the
// frames back; the clip files a test wrote are removed after it.
#pragma once

#include <gtest/gtest.h>

#include "anim/clip.h"
#include "anim/clipobject.h"
#include "tests/anim/animtest.h"
#include "tests/graphics/rendertestsupport.h"

namespace animtest
{
class ClipDrawTest : public bwtest::RendererTest
{
protected:
    void TearDown() override
    {
        RemoveClipFiles();
        RendererTest::TearDown();
    }

    // A frame with the clip or the object drawn.
    bwtest::Frame Draw(const bw::misc::anim::CClip& clip)
    {
        EXPECT_TRUE(m_Renderer->BeginScene());
        clip.Draw(m_Renderer.get());
        return Present();
    }
    bwtest::Frame Draw(const bw::misc::anim::CClipObject& object)
    {
        EXPECT_TRUE(m_Renderer->BeginScene());
        object.Draw(m_Renderer.get());
        return Present();
    }
};
} // namespace animtest
