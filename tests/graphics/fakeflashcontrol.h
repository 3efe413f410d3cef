// A stand-in for the Shockwave Flash control: it records what its host asks,
// answers IsPlaying as the test says, keeps movie variables, paints a colour
// into the host's context, and can be offered as the module "flash.ocx" or
// as a class registered in the process.
#pragma once

#include "backends/flash/shockwaveflash.h"

#include <map>
#include <string>
#include <vector>

namespace bwtest
{
struct FakeFlashState
{
    // One line per call of the host: "put_Movie <path>", "Play", ...
    std::vector<std::string> calls;
    std::map<std::wstring, std::wstring> variables;
    // IsPlaying's answer; false ends the movie.
    bool playing = true;
    // put_Movie fails for paths containing this text.
    std::wstring unopenable = L"broken";
    // Without it the control has no IShockwaveFlash.
    bool offerFlash = true;
    uint32_t paintColour = 0xFF336699u;
    int windowMessages = 0;
    int liveControls = 0;
    // The client site of the control made last (its reference is the
    // control's).
    IOleClientSite* site = nullptr;
    // The sink advised last.
    IDispatch* sink = nullptr;
};

FakeFlashState& FakeFlash();
// Clears the state; registers or removes the module and the class.
void ResetFakeFlash();
void RegisterFakeFlashModule();
void UnregisterFakeFlashModule();
DWORD RegisterFakeFlashClass();
// Lines of the calls since the last take.
std::vector<std::string> TakeFakeFlashCalls();
} // namespace bwtest
