#include "game/questwindow.h"

namespace game
{
const char* const CQuestWindow::TutorialWidget = "tutorial_widget";

void CQuestWindow::Load(const bw::core::CSettingsGroup& element, const bw::core::CSettingsGroup& templates)
{
    CWindow::Load(element, templates);
    if (bw::gui::WidgetPtr tutorial = GetWidget(bw::Identifier(TutorialWidget), true))
        tutorial->SetFlags(tutorial->GetFlags() | FlagHidden | FlagDisabled);
}
} // namespace game
