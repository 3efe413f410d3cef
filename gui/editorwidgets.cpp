#include "gui/editorwidgets.h"

#include "gui/transformationwidget.h"
#include "gui/widgetfactory.h"

namespace bw
{
namespace gui
{
void RegisterEditorWidgets()
{
    CWidgetFactory* factory = CWidgetFactory::Instance();
    factory->Register(Identifier("transformation_widget"), &CreateWidget<CTransformationWidget>);
}
} // namespace gui
} // namespace bw
