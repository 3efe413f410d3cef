/*
 * Lets code outside the device steer and observe it: forced call failures, the last frame's pixels
 * and fill, draw counts, a present callback and hidden SDL windows. Settings and counters are
 * globals of this file, shared by all devices and accessed without a lock. Failures are armed with
 * FailNext and used up by TakeFailure, while frame queries go straight to the CGLDevice.
 */
#include "backends/d3d9/d3d9seam.h"

#include "backends/d3d9/gldevice.h"
#include "backends/d3d9/seaminternal.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <utility>

namespace d3d9seam
{
namespace
{
struct Forced
{
    HRESULT result = S_OK;
    unsigned times = 0;
};

// One slot per Call value, indexed by the enumerator, so Call::Count has to stay last.
Forced g_Forced[static_cast<size_t>(Call::Count)];
uint64_t g_DrawCalls = 0;
std::string g_LastShaderError;
bool g_KeepLastFrame = false;
std::function<void()> g_PresentObserver;
bool g_CountFill = false;
FrameFill g_LastFrameFill;
} // namespace

// Replaces what was armed for this call instead of adding to it. FailNext(call, D3DERR_DEVICELOST,
// 2) makes the next two TakeFailure(call) return that error and the third S_OK; times 0 disarms
// it.
void FailNext(Call call, HRESULT result, unsigned times)
{
    Forced& forced = g_Forced[static_cast<size_t>(call)];
    forced.result = result;
    forced.times = times;
}

void ClearFailures()
{
    for (Forced& forced : g_Forced)
        forced = Forced();
}

// Each call uses up one armed failure, so ask once per device call. S_OK means nothing is forced.
HRESULT TakeFailure(Call call)
{
    Forced& forced = g_Forced[static_cast<size_t>(call)];
    if (forced.times == 0)
        return S_OK;
    --forced.times;
    return forced.result;
}

bool ReadLastFrame(IDirect3DDevice9* device, std::vector<uint32_t>* pixels, unsigned* width, unsigned* height)
{
    // The cast is unchecked: the device must be a CGLDevice. A null device gives false and leaves
    // the outputs untouched.
    return device && static_cast<CGLDevice*>(device)->ReadLastFrame(pixels, width, height);
}

void GetBackBufferSize(IDirect3DDevice9* device, unsigned* width, unsigned* height)
{
    *width = device ? static_cast<CGLDevice*>(device)->BackBufferWidth() : 0;
    *height = device ? static_cast<CGLDevice*>(device)->BackBufferHeight() : 0;
}

unsigned FramesInFlight(IDirect3DDevice9* device)
{
    return device ? static_cast<CGLDevice*>(device)->FramesInFlight() : 0;
}

unsigned MostFramesInFlight(IDirect3DDevice9* device)
{
    return device ? static_cast<CGLDevice*>(device)->MostFramesInFlight() : 0;
}

bool StartVideo()
{
    // Video that is already running counts as success and is not initialised a second time.
    return SDL_WasInit(SDL_INIT_VIDEO) || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// Null when the video or the window cannot be made. The caller owns the window and ends it with
// DestroyHiddenWindow.
HWND CreateHiddenWindow(int width, int height)
{
    if (!StartVideo())
        return nullptr;
    return reinterpret_cast<HWND>(SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                                   width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN));
}

void ResizeHiddenWindow(HWND window, int width, int height)
{
    SDL_SetWindowSize(reinterpret_cast<SDL_Window*>(window), width, height);
}

void DestroyHiddenWindow(HWND window)
{
    if (!window)
        return;
    SDL_DestroyWindow(reinterpret_cast<SDL_Window*>(window));
}

void GetWindowSize(HWND window, int* width, int* height)
{
    SDL_GetWindowSize(reinterpret_cast<SDL_Window*>(window), width, height);
}

void KeepLastFrame(bool keep)
{
    g_KeepLastFrame = keep;
}

bool KeepsLastFrame()
{
    // Read afresh on every call. A non-empty value keeps frames even after KeepLastFrame(false).
    const char* capture = std::getenv("BW_CAPTURE_DIR");
    return g_KeepLastFrame || (capture && *capture);
}

// Replaces the previous observer; an empty function removes it.
void SetPresentObserver(std::function<void()> observer)
{
    g_PresentObserver = std::move(observer);
}

void NotifyPresent()
{
    if (g_PresentObserver)
        g_PresentObserver();
}

// Nothing here resets the count, so measure a stretch of work as the difference of two readings.
uint64_t DrawCallCount()
{
    return g_DrawCalls;
}

std::string LastShaderError()
{
    return g_LastShaderError;
}

void CountDrawCall()
{
    ++g_DrawCalls;
}

// Each draw counts in exactly one of the two sums: 100 pixels to the back buffer and 40 to a
// texture give 100 here and 40 from DrawnToTextures.
uint64_t FrameFill::DrawnToBackBuffer() const
{
    uint64_t pixels = 0;
    for (const DrawFill& draw : draws)
        pixels += draw.toTexture ? 0 : draw.pixels;
    return pixels;
}

uint64_t FrameFill::DrawnToTextures() const
{
    uint64_t pixels = 0;
    for (const DrawFill& draw : draws)
        pixels += draw.toTexture ? draw.pixels : 0;
    return pixels;
}

void CountFill(bool on)
{
    g_CountFill = on;
    // Switching off drops the kept figures, so LastFrameFill is then empty instead of out of date.
    if (!on)
        g_LastFrameFill = FrameFill();
}

bool CountsFill()
{
    return g_CountFill;
}

// Takes over a whole frame's record and replaces the one before; nothing is accumulated across
// frames.
void KeepFrameFill(FrameFill fill)
{
    g_LastFrameFill = std::move(fill);
}

// Returns a copy, which a later KeepFrameFill does not change.
FrameFill LastFrameFill()
{
    return g_LastFrameFill;
}

void SetLastShaderError(const std::string& text)
{
    g_LastShaderError = text;
}
} // namespace d3d9seam
