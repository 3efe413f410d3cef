// The device's side of the test seam (d3d9seam.h).
#pragma once

#include "backends/d3d9/d3d9seam.h"

#include <string>

namespace d3d9seam
{
// S_OK, or the failure forced for this call (consuming it).
HRESULT TakeFailure(Call call);
void CountDrawCall();
bool CountsFill();
void KeepFrameFill(FrameFill fill);
// Tells the present observer, when there is one.
void NotifyPresent();
void SetLastShaderError(const std::string& text);
// Asked for (KeepLastFrame), or needed for BW_CAPTURE_DIR.
bool KeepsLastFrame();
// SDL's video, started once for every window and Direct3D object: started
// again for each, it lost the window made just before after about a hundred
// devices in one process. False when it cannot start.
bool StartVideo();
} // namespace d3d9seam
