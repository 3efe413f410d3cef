// The script namespace bw.graphics: images, textures, surfaces, the renderer, fonts, particles, videos,
// Flash.
#include "bindings/bindings.h"
#include "bindings/lifetimes.h"

#include "core/timemanager.h"
#include "graphics/flash.h"
#include "graphics/font.h"
#include "graphics/image.h"
#include "graphics/particlesystem.h"
#include "graphics/renderer.h"
#include "graphics/resolution.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "graphics/theoravideo.h"
#include "graphics/videoplayer.h"
#include "script/lua.h"
#include "script/raderero.h"
#include "script/stlcontainer.h"

#include <list>
#include <stdexcept>

namespace raderero
{
// Describes the engine's drawing classes to scripts as bw.graphics. BindGraphics builds one
// namespace declaration, adds constants and classes to it and declares it to Lua at the end. Many
// entries are plain member pointers; the wrappers in the unnamed namespace step in where a
// signature does not suit a script, nil has to be refused or a const renderer must still draw. The
// specializations ahead of them give the script layer the range of blend modes and the equality of
// display modes in a list.
template <>
struct EnumValues<bw::graphics::BlendModes> : EnumRange<bw::graphics::BlendNone, bw::graphics::BlendAdditive>
{
};

// Display modes in a list compare field by field (remove).
template <> struct ElementEquals<bw::graphics::Resolution>
{
    // Modes of the same size that differ just in Bpp32 stay distinct, so removing one from a list
    // leaves the other in place.
    static bool Equal(const bw::graphics::Resolution& a, const bw::graphics::Resolution& b)
    {
        return a.Width == b.Width && a.Height == b.Height && a.Bpp32 == b.Bpp32;
    }
};
} // namespace raderero

namespace bw
{
namespace bindings
{
namespace
{
using graphics::BlendModes;
using graphics::CFlash;
using graphics::CFont;
using graphics::CImage;
using graphics::Color;
using graphics::COpaqueVideo;
using graphics::CParticleSystem;
using graphics::CRenderer;
using graphics::CSurface;
using graphics::CTexture;
using graphics::CTranslucentVideo;
using graphics::CVideoPlayer;
using graphics::Resolution;
using graphics::UVRect;
using misc::FloatMatrix;
using misc::Poly4;
typedef std::list<Resolution> ResolutionsT;
typedef misc::Rect<float> FloatRect;
typedef misc::Rect<short> ShortRect;
typedef misc::Vector<float> FloatVector;

// Colours from numbers, stored as given (cut to 16 bits, never clamped).
Color ColorFromARGB(unsigned long argb)
{
    // unsigned long has 64 bits on some platforms; the cast keeps the low 32, which hold the four
    // packed channels.
    return Color::FromARGB(static_cast<uint32_t>(argb));
}
Color ColorFromRGB(int red, int green, int blue)
{
    // A colour given by three numbers gets alpha 255.
    return Color(red, green, blue, 255);
}
Color ColorFromARGB4(int alpha, int red, int green, int blue)
{
    // The script gives alpha first, while the Color constructor takes it last: (128, 255, 0, 0)
    // becomes Color(255, 0, 0, 128).
    return Color(red, green, blue, alpha);
}
// Both operands may be const (a colour from any getter); all four channels count.
bool ColorsEqual(const Color& a, const Color& b)
{
    return a == b;
}

// The const half of a pair registered under the one name GetSurface: a const texture hands out a
// const surface, and a writable texture can hand out a writable one through Surface.
const CSurface* ConstSurface(const CTexture& texture)
{
    return texture.GetSurface();
}
CSurface* Surface(CTexture& texture)
{
    return texture.GetSurface();
}
// The 32-bit pixel at (x, y) of a frame; 0 outside the texture or without a pixel buffer.
unsigned Pixel(const CTexture& texture, int x, int y, unsigned frame)
{
    // Has to come before the casts below, which would turn -1 into 4294967295. Coordinates that
    // are too large are left to GetPixelAddress.
    if (x < 0 || y < 0)
        return 0;
    const uint32_t* pixel =
        texture.GetPixelAddress(static_cast<unsigned>(x), static_cast<unsigned>(y), frame);
    // A null address becomes 0, so a script cannot tell a missing pixel from one whose stored
    // value is 0.
    return pixel ? *pixel : 0;
}
bool SurfaceIsBuffer(const CTexture& texture)
{
    return texture.SurfaceIsBuffer();
}
// -1 when no frame shows at that time.
int FrameByTime(const CTexture& texture, int ms)
{
    return static_cast<int>(texture.GetFrameByTime(ms));
}

// The renderer's drawing calls, offered on a const renderer too: drawing
// changes no state that a script reads back.
template <auto M> struct Drawing;
// Matches a pointer to a non-const CRenderer method and deduces its result and argument types.
// Call then has the shape of a free function whose first parameter is the renderer, which is what
// Method registers. An overloaded method has to be narrowed with Overload before it can be the
// template argument.
template <class R, class... A, R (CRenderer::*M)(A...)> struct Drawing<M>
{
    static R Call(const CRenderer& renderer, A... args)
    {
        // Casting const away is defined as long as the renderer object itself was not created
        // const. The arguments keep their declared types, so a reference parameter still refers to
        // the caller's object.
        return (const_cast<CRenderer&>(renderer).*M)(args...);
    }
};

// An image draws through a renderer: nil is refused, not drawn with.
template <auto M> struct ImageDrawing;
// Matches the const, void methods of CImage that take a renderer first, and repeats their
// remaining arguments in Call. One check for nil thus serves the overloads of both Draw and
// DrawTransformed.
template <class... A, void (CImage::*M)(CRenderer*, A...) const> struct ImageDrawing<M>
{
    static void Call(const CImage& image, CRenderer* renderer, A... args)
    {
        // The test runs before the image is touched, so a refused call draws nothing.
        if (!renderer)
            throw std::invalid_argument("an image draws through a renderer, not nil");
        (image.*M)(renderer, args...);
    }
};

// The text with no selection; the result is dropped.
void RenderText(const CRenderer& renderer, const CFont& font, const std::wstring& text, misc::Rect<int>& rect,
                unsigned flags, unsigned count, const Color& color, const Color& background)
{
    // Fills both selection colours; together with the two -1 positions it stands for having no
    // selection, which spares the script four arguments.
    const Color none(0, 0, 0, 0);
    // The rectangle is passed on by non-const reference, so RenderText may change the caller's
    // rectangle. The cast serves the same end as in Drawing: a script holding a const renderer can
    // still draw text.
    const_cast<CRenderer&>(renderer).RenderText(&font, text, rect, flags, count, color, background, none,
                                                none, -1, -1);
}
// A sound id as a narrow text.
bool AttachSound(graphics::CTheoraVideo& video, const char* id)
{
    // The text is wrapped in a SoundId explicitly, so scripts need no class for that type. Taking
    // the base CTheoraVideo lets the one function serve both players.
    return video.AttachSound(graphics::CTheoraVideo::SoundId(id));
}
// What the two Theora players share.
template <class V> raderero::ClassDecl<V>& BindTheoraVideo(raderero::ClassDecl<V>& cls)
{
    using graphics::CTheoraVideo;
    using raderero::Overload;
    // Adds the shared methods to the declaration it was given and returns that same declaration,
    // so the caller goes on chaining. Draw is overloaded by the number of floats, two or four.
    // Loading and the size are missing here because each player registers its own.
    return cls.Method("AttachSound", &AttachSound)
        .Method("GetTexture", &CTheoraVideo::GetTexture)
        .Method("Draw", Overload<void(CRenderer*, float, float)>(&CTheoraVideo::Draw))
        .Method("Draw", Overload<void(CRenderer*, float, float, float, float)>(&CTheoraVideo::Draw))
        .Method("Update", &CTheoraVideo::Update)
        .Method("GetDuration", &CTheoraVideo::GetDuration)
        .Method("GetTime", &CTheoraVideo::GetTime)
        .Method("Pause", &CTheoraVideo::Pause)
        .Method("Resume", &CTheoraVideo::Resume)
        .Method("MoveToTime", &CTheoraVideo::MoveToTime)
        .Method("CycleAfterEnd", &CTheoraVideo::CycleAfterEnd)
        .Method("Release", &CTheoraVideo::Release);
}
} // namespace

// Runs once through the classes in order and adds them to a single declaration. A new class or
// method has to be added before the final Declare call, and an overloaded method needs Overload to
// name the signature.
void BindGraphics(lua::CLua& lua)
{
    using namespace raderero;
    Registration scope(lua);
    NamespaceDeclaration& ns = NamespaceDeclaration::Create("bw.graphics");
    // Registered on the namespace itself, so scripts read them as bw.graphics.BlendNormal and
    // bw.graphics.BlendAdditive.
    ns.AddConstant(Constant("BlendNormal", graphics::BlendNormal))
        .AddConstant(Constant("BlendAdditive", graphics::BlendAdditive));
    // The factories are told apart by their number of arguments: one packed value, three channels,
    // or four with alpha first. Multiplication takes another colour or a number. As channels are
    // not clamped when they are stored, Clamp is offered as a separate call for the script to
    // make.
    ns.AddClass(Class<Color>("Color")
                    .Constructor<>()
                    .Creator<&ColorFromARGB>()
                    .Creator<&ColorFromRGB>()
                    .Creator<&ColorFromARGB4>()
                    .ExplicitConstructor<const Color&>()
                    .Member("Red", &Color::Red)
                    .Member("Green", &Color::Green)
                    .Member("Blue", &Color::Blue)
                    .Member("Alpha", &Color::Alpha)
                    .Operator(Op::Mul, Overload<Color(const Color&) const>(&Color::operator*))
                    .Operator(Op::Mul, Overload<Color(float) const>(&Color::operator*))
                    .Operator(Op::Sub, &Color::operator-)
                    .Operator(Op::Add, &Color::operator+)
                    .Operator(Op::Eq, &ColorsEqual)
                    .Method("Clamp", &Color::Clamp));
    // No constructor is registered, so a script cannot create a font from this class and has to be
    // given one. The metrics and the texture are exposed as fields, not through getters.
    ns.AddClass(Class<CFont>("CFont")
                    .Member("PixHeight", &CFont::PixHeight)
                    .Member("SpaceWidth", &CFont::SpaceWidth)
                    .Member("LineSpacing", &CFont::LineSpacing)
                    .Member("Texture", &CFont::Texture)
                    .Method("GetStringWidth", &CFont::GetStringWidth));
    // Like the font, a renderer is handed to scripts, not built by them. Drawing calls bound
    // through Drawing or RenderText also work on a const renderer, while calls that change its
    // state, such as SetColor or PushState, are bound directly. RenderTexture has six overloads:
    // the target is a point, a FloatRect or a Poly4, and each goes with either an unsigned number
    // or a ShortRect. RenderTextureBox offers the same two choices for a FloatRect target.
    ns.AddClass(
        Class<CRenderer>("CRenderer")
            .Method("InitWindow", &CRenderer::InitWindow)
            .Method("UpdateWindowInfo", &CRenderer::UpdateWindowInfo)
            .Method("SetSourceResolution", &CRenderer::SetSourceResolution)
            .Method("GetSourceResolution", &CRenderer::GetSourceResolution)
            .Method("RenderLine", &Drawing<&CRenderer::RenderLine>::Call)
            .Method("RenderRect", &CRenderer::RenderRect)
            .Method("RenderFilledPoly4", &Drawing<&CRenderer::RenderFilledPoly4>::Call)
            .Method("RenderString",
                    &Drawing<Overload<bool(const CFont*, const std::wstring&, float, float, int, int, float,
                                           const Color&, const Color&)>(&CRenderer::RenderString)>::Call)
            .Method("RenderText", &RenderText)
            .Method("RenderTexture",
                    &Drawing<Overload<void(const CTexture*, float, float, unsigned, const Color&)>(
                        &CRenderer::RenderTexture)>::Call)
            .Method("RenderTexture",
                    &Drawing<Overload<void(const CTexture*, float, float, const ShortRect&, const Color&)>(
                        &CRenderer::RenderTexture)>::Call)
            .Method("RenderTexture",
                    &Drawing<Overload<void(const CTexture*, const FloatRect&, unsigned, const Color&)>(
                        &CRenderer::RenderTexture)>::Call)
            .Method(
                "RenderTexture",
                &Drawing<Overload<void(const CTexture*, const FloatRect&, const ShortRect&, const Color&)>(
                    &CRenderer::RenderTexture)>::Call)
            .Method("RenderTexture",
                    &Drawing<Overload<void(const CTexture*, const Poly4&, unsigned, const Color&)>(
                        &CRenderer::RenderTexture)>::Call)
            .Method("RenderTexture",
                    &Drawing<Overload<void(const CTexture*, const Poly4&, const ShortRect&, const Color&)>(
                        &CRenderer::RenderTexture)>::Call)
            .Method("RenderTextureBox",
                    &Drawing<Overload<void(const CTexture*, const FloatRect&, unsigned, const Color&)>(
                        &CRenderer::RenderTextureBox)>::Call)
            .Method(
                "RenderTextureBox",
                &Drawing<Overload<void(const CTexture*, const FloatRect&, const ShortRect&, const Color&)>(
                    &CRenderer::RenderTextureBox)>::Call)
            .Method("BeginScene", &CRenderer::BeginScene)
            .Method("EndScene", &CRenderer::EndScene)
            .Method("SetBlendMode", &CRenderer::SetBlendMode)
            .Method("SetColor", &CRenderer::SetColor)
            .Method("GetColor", &CRenderer::GetColor)
            .Method("ApplyMatrix", &CRenderer::ApplyMatrix)
            .Method("GetMatrix", &CRenderer::GetMatrix)
            .Method("SetClipPoly", &CRenderer::SetClipPoly)
            .Method("PushState", &CRenderer::PushState)
            .Method("PopState", &CRenderer::PopState)
            .Method("GetWidth", &CRenderer::GetWidth)
            .Method("GetHeight", &CRenderer::GetHeight)
            .Method("Is32BPP", &CRenderer::Is32BPP)
            .Method("IsFullscreen", &CRenderer::IsFullscreen)
            .Method("GetActiveRect", &CRenderer::GetActiveRect)
            .Method("GetScale", &CRenderer::GetScale)
            .Method("GetAvailableResolutions", &CRenderer::GetAvailableResolutions));
    // The list type lands inside the class table: bw.graphics.CRenderer.ResolutionsT.
    ns.AddNamespace(
        NamespaceDeclaration::Create("CRenderer").AddNamespace(BindStlList<ResolutionsT>("ResolutionsT")));
    // The element type of the ResolutionsT list. Its fields are the three that ElementEquals
    // compares, so changing one through a script also changes which entries a remove matches.
    ns.AddClass(Class<Resolution>("Resolution")
                    .Member("Width", &Resolution::Width)
                    .Member("Height", &Resolution::Height)
                    .Member("Bpp32", &Resolution::Bpp32));
    // Has no constructor for scripts; within this namespace a surface is reached through
    // GetSurface of a texture.
    ns.AddClass(Class<CSurface>("CSurface")
                    .Method("IsValid", &CSurface::IsValid)
                    .Method("GetWidth", &CSurface::GetWidth)
                    .Method("GetHeight", &CSurface::GetHeight));
    // Registered with its four fields alone, without a constructor or methods.
    ns.AddClass(Class<UVRect>("UVRect")
                    .Member("u1", &UVRect::u1)
                    .Member("v1", &UVRect::v1)
                    .Member("u2", &UVRect::u2)
                    .Member("v2", &UVRect::v2));
    // Scripts may create an empty texture. GetSurface is registered twice, for const and writable
    // textures. Pixel and GetFrameByTime go through wrappers, which keep negative coordinates away
    // from the unsigned parameters and return the frame as a signed number.
    ns.AddClass(Class<CTexture>("CTexture")
                    .Constructor<>()
                    .Method("GetSurface", &ConstSurface)
                    .Method("GetSurface", &Surface)
                    .Method("GetSurfaceRect", &CTexture::GetSurfaceRect)
                    .Method("CreateBuffer", &CTexture::CreateBuffer)
                    .Method("LoadBuffer", &CTexture::LoadBuffer)
                    .Method("DropBuffer", &CTexture::DropBuffer)
                    .Method("Pixel", &Pixel)
                    .Method("SurfaceIsBuffer", &SurfaceIsBuffer)
                    .Method("CommitBits", &CTexture::CommitBits)
                    .Method("IsAnimated", &CTexture::IsAnimated)
                    .Method("EnumFrames", &CTexture::EnumFrames)
                    .Method("GetFrameSurfaceRect", &CTexture::GetFrameSurfaceRect)
                    .Method("GetFrameByTime", &FrameByTime)
                    .Method("GetTimeByFrame", &CTexture::GetTimeByFrame)
                    .Method("GetWidth", &CTexture::GetWidth)
                    .Method("GetHeight", &CTexture::GetHeight)
                    .Method("GetAnimTime", &CTexture::GetAnimTime));
    // A particle system owns its timer, tied to it (cleared when the timer
    // goes); it is never built implicitly around one.
    ns.AddClass(
        Class<CParticleSystem>("CParticleSystem")
            .ExplicitConstructor<core::CTimer*>(KeepsSafely())
            .ExplicitConstructor<const CParticleSystem&>()
            .Constant("IsStopEmit", graphics::particleflags::StopEmit)
            .Constant("IsContinuous", graphics::particleflags::Continuous)
            .Method("LoadById", &CParticleSystem::LoadById)
            .Method("Reset", &CParticleSystem::Reset)
            .Method("Update", &CParticleSystem::Update)
            .Method("Render", &CParticleSystem::Render)
            .Method("GetLifeParticlesCount", &CParticleSystem::GetLifeParticlesCount)
            .Method("DropOldPos", &CParticleSystem::DropOldPos)
            .Method("IsDead", &CParticleSystem::IsDead)
            .Method("GetFlags", &CParticleSystem::GetFlags)
            .Method("SetFlags", &CParticleSystem::SetFlags)
            .Method("GetEmission", &CParticleSystem::GetEmission)
            .Method("SetEmission", &CParticleSystem::SetEmission)
            .Method("GetEmiterSize", &CParticleSystem::GetEmiterSize)
            .Method("SetTimer", &CParticleSystem::SetTimer, KeepsSafely())
            .Method("SetEmiterSize", Overload<void(const FloatVector&)>(&CParticleSystem::SetEmiterSize))
            .Method("SetLocation", &CParticleSystem::SetLocation));
    // Offers playback and the exchange of variables with the movie; with no constructor
    // registered, the object has to come from elsewhere in the engine.
    ns.AddClass(Class<CFlash>("CFlash")
                    .Method("Play", &CFlash::Play)
                    .Method("Stop", &CFlash::Stop)
                    .Method("SetVariable", &CFlash::SetVariable)
                    .Method("GetVariable", &CFlash::GetVariable));
    // An image is built from an identifier or from a live reference to a const texture, and
    // SetTexture accepts the same two sources. The drawing methods go through ImageDrawing, so a
    // nil renderer raises an error instead of reaching CImage. Position, scale, matrix, colour and
    // flags each have a setter and a getter; the drawing overloads can take a place or a matrix
    // for the one call.
    ns.AddClass(
        Class<CImage>("CImage")
            .Constructor<const Identifier&>()
            .Constructor<misc::CLiveRef<const CTexture>>()
            .Constant("FlagBoxImage", CImage::FlagBoxImage)
            .Constant("FlagIntDest", CImage::FlagIntDest)
            .Method("Init", &CImage::Init)
            .Method("SetTexture", Overload<void(misc::CLiveRef<const CTexture>, bool)>(&CImage::SetTexture))
            .Method("SetTexture", Overload<void(const Identifier&, bool)>(&CImage::SetTexture))
            .Method("GetTexture", &CImage::GetTexture)
            .Method("GetTextureSize", &CImage::GetTextureSize)
            .Method("Draw", &ImageDrawing<Overload<void(CRenderer*) const>(&CImage::Draw)>::Call)
            .Method("Draw",
                    &ImageDrawing<Overload<void(CRenderer*, float, float) const>(&CImage::Draw)>::Call)
            .Method("Draw",
                    &ImageDrawing<Overload<void(CRenderer*, const FloatRect&) const>(&CImage::Draw)>::Call)
            .Method("DrawTransformed", &ImageDrawing<Overload<void(CRenderer*, const FloatMatrix&) const>(
                                           &CImage::DrawTransformed)>::Call)
            .Method("DrawTransformed",
                    &ImageDrawing<Overload<void(CRenderer*, const FloatRect&, const FloatMatrix&) const>(
                        &CImage::DrawTransformed)>::Call)
            .Method("SetRect", &CImage::SetRect)
            .Method("GetRect", &CImage::GetRect)
            .Method("SetSourceRect", &CImage::SetSourceRect)
            .Method("GetSourceRect", &CImage::GetSourceRect)
            .Method("SetTransformationMatrix", &CImage::SetTransformationMatrix)
            .Method("GetTransformationMatrix", &CImage::GetTransformationMatrix)
            .Method("SetScale", &CImage::SetScale)
            .Method("GetScale", &CImage::GetScale)
            .Method("SetColor", &CImage::SetColor)
            .Method("GetColor", &CImage::GetColor)
            .Method("SetFlags", &CImage::SetFlags)
            .Method("GetFlags", &CImage::GetFlags)
            .Method("IsAnimated", &CImage::IsAnimated)
            .Method("GetFrameCount", &CImage::GetFrameCount)
            .Method("PauseAnimation", &CImage::PauseAnimation)
            .Method("SetAnimationK", &CImage::SetAnimationK)
            .Method("GetAnimationK", &CImage::GetAnimationK)
            .Method("SetFrame", &CImage::SetFrame)
            .Method("SetTime", &CImage::SetTime)
            .Method("GetTime", &CImage::GetTime));
    // The group timer is passed by pointer and outlives the constructor call inside the player, so
    // it carries the same KeepsSafely policy as the particle system's timer. LoadFromFile takes
    // one or two names, and Draw takes a point or four floats; Overload separates the forms.
    ns.AddClass(
        Class<CVideoPlayer>("CVideoPlayer")
            .Constructor<core::CGroupTimer*>(KeepsSafely())
            .Method("LoadFromFile", Overload<bool(const char*)>(&CVideoPlayer::LoadFromFile))
            .Method("LoadFromFile", Overload<bool(const char*, const char*)>(&CVideoPlayer::LoadFromFile))
            .Method("LoadFromFileAlpha", &CVideoPlayer::LoadFromFileAlpha)
            .Method("IsTransparent", &CVideoPlayer::IsTransparent)
            .Method("GetWidth", &CVideoPlayer::GetWidth)
            .Method("GetHeight", &CVideoPlayer::GetHeight)
            .Method("Draw", Overload<void(CRenderer*, float, float) const>(&CVideoPlayer::Draw))
            .Method("Draw", Overload<void(CRenderer*, float, float, float, float) const>(&CVideoPlayer::Draw))
            .Method("Update", &CVideoPlayer::Update)
            .Method("GetDuration", &CVideoPlayer::GetDuration)
            .Method("GetTime", &CVideoPlayer::GetTime));
    // Constructor comes first because BindTheoraVideo needs a declaration it can extend by
    // reference. The methods after it are those of COpaqueVideo itself, added to the same class.
    ns.AddClass(BindTheoraVideo(Class<COpaqueVideo>("COpaqueVideo").Constructor<>())
                    .Method("LoadFromFile", &COpaqueVideo::LoadFromFile)
                    .Method("GetWidth", &COpaqueVideo::GetWidth)
                    .Method("GetHeight", &COpaqueVideo::GetHeight));
    // Built in the same way as the opaque player, but with its own LoadFromFile and size methods,
    // so a change to one of these does not carry over to the other.
    ns.AddClass(BindTheoraVideo(Class<CTranslucentVideo>("CTranslucentVideo").Constructor<>())
                    .Method("LoadFromFile", &CTranslucentVideo::LoadFromFile)
                    .Method("GetWidth", &CTranslucentVideo::GetWidth)
                    .Method("GetHeight", &CTranslucentVideo::GetHeight));
    // Comes last, when the declaration holds its constants, its classes and the nested list type.
    lua.Declare(ns);
}
} // namespace bindings
} // namespace bw
