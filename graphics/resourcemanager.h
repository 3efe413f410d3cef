// Loaded resources by declaration id: one item per declaration of the
// resource declarations (core/resources.h), created by Load and kept, by
// value, until the process ends, so that pointers to items stay valid.
#pragma once

#include "core/idpool.h"
#include "core/resources.h"

#include <map>

namespace bw
{
namespace core
{
template <class Item, class Decl> class CResourceManager
{
public:
    virtual ~CResourceManager() = default;

    // The child groups first (recursively), then every declaration of the
    // group in order: an item loaded into a default one is stored under its
    // id (a loaded id is overwritten). progress, when given, counts every
    // declaration, whatever the outcome.
    virtual void Load(const CDeclarationGroup& group, int* progress)
    {
        for (const CDeclarationGroup& child : group.GetChildGroups())
            Load(child, progress);
        for (const Decl& declaration : group.GetDeclarations())
        {
            Item item;
            if (LoadItem(declaration, item))
                m_Items[&declaration.GetId()] = item;
            Count(progress);
        }
    }
    // The same walk, but a loaded id is loaded again in place.
    virtual void Reload(const CDeclarationGroup& group, int* progress)
    {
        for (const CDeclarationGroup& child : group.GetChildGroups())
            Reload(child, progress);
        for (const Decl& declaration : group.GetDeclarations())
        {
            auto found = m_Items.find(&declaration.GetId());
            Item item;
            if (found != m_Items.end())
                LoadItem(declaration, found->second);
            else if (LoadItem(declaration, item))
                m_Items[&declaration.GetId()] = item;
            Count(progress);
        }
    }
    virtual bool LoadItem(const Decl& declaration, Item& item) = 0;
    virtual bool ReloadItem(const Decl& declaration, Item& item) = 0;

    // Null for an unknown id.
    Item* GetItem(const char* id)
    {
        auto found = m_Items.find(InternString(Identifier(id)));
        return found == m_Items.end() ? nullptr : &found->second;
    }
    const Item* GetItem(const char* id) const { return const_cast<CResourceManager*>(this)->GetItem(id); }
    // The id of the manager's own item (not of a copy); null otherwise.
    const char* GetItemId(const Item& item) const
    {
        for (const auto& entry : m_Items)
            if (&entry.second == &item)
                return entry.first->c_str();
        return nullptr;
    }

private:
    static void Count(int* progress)
    {
        if (progress)
            ++*progress;
    }

    // Keys are pooled, ordered by their text.
    std::map<const Identifier*, Item, StringLess> m_Items;
};
} // namespace core
} // namespace bw
