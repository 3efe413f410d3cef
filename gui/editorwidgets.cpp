/*
 * Ties three type names to the functions that create the editor widgets, so the widget factory can
 * build them once RegisterEditorWidgets() has run.
 */
#include "gui/editorwidgets.h"

#include "gui/timelinewidget.h"
#include "gui/transformationwidget.h"
#include "gui/treewidget.h"
#include "gui/widgetfactory.h"

namespace bw
{
namespace gui
{
void RegisterEditorWidgets()
{
    CWidgetFactory* factory = CWidgetFactory::Instance();
    factory->Register(Identifier("transformation_widget"), &CreateWidget<CTransformationWidget>);
    factory->Register(Identifier("time_line_widget"), &CreateWidget<CTimeLineWidget>);
    factory->Register(Identifier("tree_widget"), &CreateWidget<CTreeWidget>);
}
} // namespace gui
} // namespace bw
