/*
 * Keeps one global host pointer, null until set and never deleted here.
 */
#include "gui/guihost.h"

namespace bw
{
namespace gui
{
namespace
{
IGuiHost* g_GuiHost = nullptr;
}

void SetGuiHost(IGuiHost* host)
{
    g_GuiHost = host;
}

IGuiHost* GetGuiHost()
{
    return g_GuiHost;
}
} // namespace gui
} // namespace bw
