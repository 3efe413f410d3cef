/*
 * Maps a key string to a function that makes a widget, in a vector kept sorted by the key's
 * characters. Registration and look-up share one comparison and one binary search, so an entry
 * placed out of order could no longer be found. RegisterGuiWidgets fills the table with the GUI's
 * kinds, and a kind must be registered before CreateObject is asked for it.
 */
#include "gui/widgetfactory.h"

#include "gui/buttonwidget.h"
#include "gui/checkboxwidget.h"
#include "gui/clipwidget.h"
#include "gui/comboboxwidget.h"
#include "gui/editwidget.h"
#include "gui/flashwidget.h"
#include "gui/imageboxwidget.h"
#include "gui/imagewidget.h"
#include "gui/labelwidget.h"
#include "gui/listwidget.h"
#include "gui/luawidget.h"
#include "gui/progressbarwidget.h"
#include "gui/radiobuttongroupwidget.h"
#include "gui/scrollwidget.h"
#include "gui/sliderwidget.h"
#include "gui/tablewidget.h"
#include "gui/tabwidget.h"
#include "gui/timelinewidget.h"
#include "gui/toolbarwidget.h"
#include "gui/transformationwidget.h"
#include "gui/treewidget.h"

#include "core/log.h"

#include <algorithm>
#include <cstring>

namespace bw
{
namespace gui
{
namespace
{
// Compares the key texts and not the Identifier objects, so the order is the plain byte order of
// the strings. The entry stands on the left and the bare key on the right because std::lower_bound
// calls it that way.
bool KeyLess(const std::pair<Identifier, CWidgetFactory::Creator>& entry, const Identifier& key)
{
    return std::strcmp(entry.first.c_str(), key.c_str()) < 0;
}
} // namespace

CWidgetFactory* CWidgetFactory::Instance()
{
    // Built on the first call, so a registration that runs during static initialization finds a
    // constructed table, whichever source file is initialized first.
    static CWidgetFactory factory;
    return &factory;
}

void CWidgetFactory::Register(const Identifier& key, const Creator& creator)
{
    // The search gives the first entry not less than the key, which is also where a new key
    // belongs: with "clip_widget" and "edit_widget" in the table, "combobox_widget" stops at
    // "edit_widget" and goes in before it.
    auto at = std::lower_bound(m_Table.begin(), m_Table.end(), key, &KeyLess);
    if (at != m_Table.end() && std::strcmp(at->first.c_str(), key.c_str()) == 0)
        at->second = creator;
    else
        m_Table.insert(at, Table::value_type(key, creator));
}

CWidgetFactory::Table::const_iterator CWidgetFactory::Find(const Identifier& key) const
{
    auto at = std::lower_bound(m_Table.begin(), m_Table.end(), key, &KeyLess);
    // For an absent key the search stops at the next greater entry, so equality is tested before
    // the hit counts.
    return at != m_Table.end() && std::strcmp(at->first.c_str(), key.c_str()) == 0 ? at : m_Table.end();
}

bool CWidgetFactory::IsRegistered(const Identifier& key) const
{
    return Find(key) != m_Table.end();
}

CWidget* CWidgetFactory::CreateObject(const Identifier& key) const
{
    auto at = Find(key);
    if (at == m_Table.end())
    {
        diag::CLog::GetInstance()->Write("gui", diag::LogError, "CWidgetFactory: no widget kind \"%s\"",
                                         key.c_str());
        return nullptr;
    }
    // The factory keeps no pointer to the result; a widget made through CreateWidget comes from
    // new and belongs to the caller.
    return at->second();
}
// The order of these calls does not matter, as Register sorts. A creator registered earlier under
// one of these keys is replaced, and a second run changes nothing.
void RegisterGuiWidgets()
{
    CWidgetFactory* factory = CWidgetFactory::Instance();
    factory->Register(Identifier("image_widget"), &CreateWidget<CImageWidget>);
    factory->Register(Identifier("label_widget"), &CreateWidget<CLabelWidget>);
    factory->Register(Identifier("button_widget"), &CreateWidget<CButtonWidget>);
    factory->Register(Identifier("checkbox_widget"), &CreateWidget<CCheckboxWidget>);
    factory->Register(Identifier("scroll_widget"), &CreateWidget<CScrollWidget>);
    factory->Register(Identifier("edit_widget"), &CreateWidget<CEditWidget>);
    factory->Register(Identifier("progress_bar_widget"), &CreateWidget<CProgressBarWidget>);
    factory->Register(Identifier("toolbar_widget"), &CreateWidget<CToolbarWidget>);
    factory->Register(Identifier("clip_widget"), &CreateWidget<CClipWidget>);
    factory->Register(Identifier("list_widget"), &CreateWidget<CListWidget>);
    factory->Register(Identifier("combobox_widget"), &CreateWidget<CComboBoxWidget>);
    factory->Register(Identifier("image_box_widget"), &CreateWidget<CImageBoxWidget>);
    factory->Register(Identifier("table_widget"), &CreateWidget<CTableWidget>);
    factory->Register(Identifier("tab_widget"), &CreateWidget<CTabWidget>);
    factory->Register(Identifier("slider_widget"), &CreateWidget<CSliderWidget>);
    factory->Register(Identifier("radio_group_widget"), &CreateWidget<CRadioButtonGroupWidget>);
    factory->Register(Identifier("flash_widget"), &CreateWidget<CFlashWidget>);
    factory->Register(Identifier("lua_widget"), &CreateWidget<CLuaWidget>);
    factory->Register(Identifier("transformation_widget"), &CreateWidget<CTransformationWidget>);
    factory->Register(Identifier("time_line_widget"), &CreateWidget<CTimeLineWidget>);
    factory->Register(Identifier("tree_widget"), &CreateWidget<CTreeWidget>);
}
} // namespace gui
} // namespace bw
