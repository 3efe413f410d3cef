// The device's side of the test seam (d3d9seam.h).
#pragma once

#include "backends/d3d9/d3d9seam.h"

#include <string>

namespace d3d9seam
{
// S_OK, or the failure forced for this call (consuming it).
HRESULT TakeFailure(Call call);
void CountDrawCall();
void SetLastShaderError(const std::string& text);
// Asked for (KeepLastFrame), or needed for BW_CAPTURE_DIR.
bool KeepsLastFrame();
} // namespace d3d9seam
