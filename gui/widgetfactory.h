// The widget factory: the widget kinds that the GUI description names by tag,
// each with a creator of a default instance, sorted by key.
#pragma once

#include "core/idpool.h"

#include <functional>
#include <utility>
#include <vector>

namespace bw
{
namespace gui
{
class CWidget;

class CWidgetFactory
{
public:
    typedef std::function<CWidget*()> Creator;

    static CWidgetFactory* Instance();

    // Adds the key, or replaces its creator.
    void Register(const Identifier& key, const Creator& creator);
    bool IsRegistered(const Identifier& key) const;
    // A new widget; null (and a log line) for a key nobody registered.
    CWidget* CreateObject(const Identifier& key) const;

private:
    typedef std::vector<std::pair<Identifier, Creator>> Table;
    Table::const_iterator Find(const Identifier& key) const;

    Table m_Table;
};

// The creator of a widget class's default instance.
template <class T> CWidget* CreateWidget()
{
    return new T();
}

// Registers the GUI's own widget kinds (the application's Init).
void RegisterGuiWidgets();

// Registers a kind before the program's main entry runs (kinds of the
// subsystems above the GUI).
struct CWidgetRegistration
{
    CWidgetRegistration(const char* key, const CWidgetFactory::Creator& creator)
    {
        CWidgetFactory::Instance()->Register(Identifier(key), creator);
    }
};
} // namespace gui
} // namespace bw
