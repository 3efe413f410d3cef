// What the device offers beyond Direct3D 9, for tests, benchmarks and people
// looking at frames: failure injection, a readback of the last presented
// frame, hidden windows and draw counters.
//
// BW_CAPTURE_DIR: when set to a folder, presented frames are kept and written
// there as "frame_NNNNN.png", at most one a second and MaxCapturedFrames per
// folder (a folder named anew starts at frame_00000).
#pragma once

#include "backends/d3d9/d3d9.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace d3d9seam
{
// The calls whose next results can be forced.
enum class Call
{
    Direct3DCreate, // Direct3DCreate9 returns null
    CreateDevice,
    Reset,
    TestCooperativeLevel,
    CreateTexture,
    LockRect,
    CreateQuery,
    BeginScene,
    Present,
    CreatePixelShader,
    CreateVertexBuffer,
    Count
};

// The next `times` calls of `call` fail with `result` (a failure code).
// TestCooperativeLevel failing with D3DERR_DEVICELOST or
// D3DERR_DEVICENOTRESET, and any forced Reset failure, leave the device lost:
// it then answers D3DERR_DEVICENOTRESET, draws nothing and fails Present with
// D3DERR_DEVICELOST until a Reset succeeds.
void FailNext(Call call, HRESULT result, unsigned times = 1);
void ClearFailures();

// Frames are kept for ReadLastFrame only when asked (and while BW_CAPTURE_DIR
// is set): without that the device draws straight into the window, with no
// copy per frame. Takes effect at the next frame.
void KeepLastFrame(bool keep);
// The frame last presented by the device: rows from the top, 0xFFRRGGBB.
// False (and nothing changed) when no frame was kept.
bool ReadLastFrame(IDirect3DDevice9* device, std::vector<uint32_t>* pixels, unsigned* width,
                   unsigned* height);

// Called after each present of every device, once the frame went to the
// window (a test reads the screen back there); empty: nothing is called.
void SetPresentObserver(std::function<void()> observer);

// The size of the device's back buffer.
void GetBackBufferSize(IDirect3DDevice9* device, unsigned* width, unsigned* height);

// A hidden window usable as a device's focus window (tests stand in for the
// platform window with it).
HWND CreateHiddenWindow(int width, int height);
void ResizeHiddenWindow(HWND window, int width, int height);
void DestroyHiddenWindow(HWND window);
// Client size of a window (a platform window or a hidden one).
void GetWindowSize(HWND window, int* width, int* height);

// Frames the device presented that no event query has yet seen finished,
// now and at the most right after any present of the device.
unsigned FramesInFlight(IDirect3DDevice9* device);
unsigned MostFramesInFlight(IDirect3DDevice9* device);

// Process-wide count of the DrawPrimitiveUP calls that reached the GPU.
uint64_t DrawCallCount();

// One draw of a counted frame: the pixels it wrote (fragments that reached
// its target, whether blended or not) and what it drew with.
struct DrawFill
{
    uint64_t pixels;
    unsigned vertices;
    unsigned texture;  // the GL name of stage 0's texture, 0 for none
    bool toTexture;    // into a render-target texture, not the back buffer
    bool blended;      // GL blending on (Direct3D's ONE, ZERO is off)
    bool shader;       // a pixel shader's, not the stage setting's
    bool pointSampled; // the nearest texel, not a linear filter of four
    unsigned colorOp;  // stage 0's colour operation (D3DTOP)
    unsigned targetWidth, targetHeight;
};

// The pixels a frame filled, by draw. Clears and the present's copy to the
// window count their whole area.
struct FrameFill
{
    std::vector<DrawFill> draws;
    uint64_t cleared = 0;
    uint64_t presented = 0;
    // Pixels the draws wrote: into the back buffer, into textures.
    uint64_t DrawnToBackBuffer() const;
    uint64_t DrawnToTextures() const;
};

// While counting, each draw of every device is counted with a samples-passed
// query, read back at the frame's present (so counted frames wait for the
// GPU there). Takes effect at the next draw; stopping drops what was counted.
void CountFill(bool on);
// The last frame presented while counting; empty before one.
FrameFill LastFrameFill();

// The GL compiler's text for the last pixel shader that CreatePixelShader
// refused.
std::string LastShaderError();

const unsigned MaxCapturedFrames = 600;
} // namespace d3d9seam
