// What the platform window object needs of the application object.
#pragma once

#include <string>

namespace bw
{
namespace core
{
class IApplicationHost
{
public:
    virtual ~IApplicationHost() {}

    virtual std::wstring GetProductName() const = 0;
    virtual std::wstring GetWindowTitle() const = 0;
    // The renderer's current mode.
    virtual bool IsFullscreenMode() const = 0;
    virtual void GetScreenMode(int* width, int* height, bool* bpp32) const = 0;
    // Asks the renderer to re-apply its mode after a display change.
    virtual void RequestDisplayChange(bool bpp32) = 0;

    virtual void Tick() = 0;
    virtual void Render() = 0;
    // Handles the platform's current message.
    virtual void OnWindowMessage() = 0;
};

// The application that the platform window object serves (set by the
// application object's constructor).
extern IApplicationHost* g_ApplicationHost;
} // namespace core
} // namespace bw
