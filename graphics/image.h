// A drawable instance of a texture: destination, optional source rectangle,
// transformation, scale, colour, flags and an animation timer.
#pragma once

#include "core/bwstring.h"
#include "core/color.h"
#include "core/geometry.h"
#include "core/liveobject.h"
#include "graphics/texture.h"

#include <memory>
#include <optional>

namespace bw
{
namespace core
{
class CTimer;
}
namespace graphics
{
class CRenderer;

class CImage : public misc::CLiveObject
{
public:
    enum Flags
    {
        FlagBoxImage = 1, // drawn as a nine-patch box
        FlagIntDest = 2   // destination truncated to whole pixels
    };

    explicit CImage(const String<char, 88>& id);
    // The image holds its texture by a checked handle, not its lifetime: a
    // texture its owner let go of leaves the image without texture.
    explicit CImage(misc::CLiveRef<const CTexture> texture = {});
    CImage(const CImage& other);
    CImage& operator=(const CImage& other);
    ~CImage();

    // Restarts the animation and resets matrix, colour, rect, scale and flags.
    void Init();
    void SetTexture(const String<char, 88>& id, bool reset);
    void SetTexture(misc::CLiveRef<const CTexture> texture, bool reset);
    const CTexture* GetTexture() const { return m_Texture.Get(); }
    misc::Vector<int> GetTextureSize() const;

    void SetRect(const misc::Rect<float>& rect);
    const misc::Rect<float>& GetRect() const { return m_Rect; }
    void SetSourceRect(const misc::Rect<int>& rect);
    misc::Rect<short> GetSourceRect() const;
    void SetTransformationMatrix(const misc::FloatMatrix& m) { m_Matrix = m; }
    const misc::FloatMatrix& GetTransformationMatrix() const { return m_Matrix; }
    void SetScale(float scale) { m_Scale = scale; }
    float GetScale() const { return m_Scale; }
    void SetColor(const Color& color) { m_Color = color; }
    const Color& GetColor() const { return m_Color; }
    void SetFlags(int flags) { m_Flags = flags; }
    int GetFlags() const { return m_Flags; }

    bool IsAnimated() const;
    unsigned GetFrameCount() const;
    void SetTime(int ms);
    int GetTime() const;
    void SetFrame(unsigned step);
    void PauseAnimation(bool pause);
    void SetAnimationK(float k);
    float GetAnimationK() const;

    void Draw(CRenderer* renderer) const;
    void Draw(CRenderer* renderer, const misc::Rect<float>& rect) const;
    void Draw(CRenderer* renderer, float x, float y) const;
    void DrawTransformed(CRenderer* renderer, const misc::FloatMatrix& matrix) const;
    void DrawTransformed(CRenderer* renderer, const misc::Rect<float>& rect,
                         const misc::FloatMatrix& matrix) const;

private:
    // The animation's timer goes back to its manager.
    struct TimerRelease
    {
        void operator()(core::CTimer* timer) const;
    };
    typedef std::unique_ptr<core::CTimer, TimerRelease> TimerPtr;
    static TimerPtr CloneTimer(const TimerPtr& timer);
    void AttachTimer();

    TimerPtr m_Timer;
    misc::CLiveRef<const CTexture> m_Texture;
    misc::Rect<float> m_Rect;
    std::optional<misc::Rect<short>> m_SourceRect;
    misc::FloatMatrix m_Matrix;
    float m_Scale;
    Color m_Color;
    int m_Flags;
};

// The identity matrix the images start with.
misc::FloatMatrix MatrixIdentity();
} // namespace graphics
} // namespace bw
