#include "gui/basewidget.h"

namespace bw
{
namespace gui
{
void CBaseWidget::OnMouseDown(const misc::Vector<int>&, MouseButtons, int, bool)
{
}

void CBaseWidget::OnMouseUp(const misc::Vector<int>&, MouseButtons, int, bool)
{
}

void CBaseWidget::OnMouseMove(const misc::Vector<int>&, int, bool)
{
}

void CBaseWidget::OnDoubleClick(const misc::Vector<int>&, int, bool)
{
}

void CBaseWidget::OnMouseWheel(const misc::Vector<int>&, int, int, bool)
{
}

void CBaseWidget::OnKeyDown(int, int, int, bool)
{
}

void CBaseWidget::OnKeyUp(int, int, int, bool)
{
}

void CBaseWidget::OnChar(int, int, int, bool)
{
}

void RegisterGuiWidgets()
{
}
} // namespace gui
} // namespace bw
