// The inventory: CObjectsBox is the ordered list of collected objects, each
// with the object that stands for it in the inventory; CObjectsBoxWidget is
// the strip of equal cells that draws the first items of a box and reports
// the cell under the mouse ("mouse_over") and the one clicked
// ("object_selected").
#pragma once

#include "core/liveobject.h"
#include "gui/widget.h"
#include "quest/sceneobject.h"

#include <list>

namespace qe
{
// An entry is known by its identity (a live object): a script holding one
// finds out when the box lets it go, also when a new entry took its place.
struct BoxItem : public bw::misc::CLiveObject
{
    BoxItem(const SceneObjectPtrT& item, const SceneObjectPtrT& inventState)
        : Item(item), InventState(inventState)
    {
    }

    SceneObjectPtrT Item;
    // A state of a group, else the object itself; may be null.
    SceneObjectPtrT InventState;
};

class CObjectsBox : public bw::misc::CRefCountedObj
{
public:
    typedef std::list<BoxItem> ItemList;

    ~CObjectsBox() override;

    // Behind the first item of after; at the front when after is null or
    // not in the box.
    void InsertObject(const SceneObjectPtrT& item, const CBaseSceneObject* after);
    // Every item of that full id.
    void RemoveObject(const std::string& fullId);
    bool FindObjectInBox(const std::string& fullId) const;
    // The group's state behind the current one, without wrapping round.
    void SetItemNextState(const std::string& fullId);
    void SetItemStateById(const std::string& fullId, const ObjectId& stateId);
    // Null past the end.
    BoxItem* GetObject(unsigned index);
    unsigned EnumObjects() const { return static_cast<unsigned>(m_Items.size()); }
    const ItemList& GetObjects() const { return m_Items; }
    ItemList& GetObjects() { return m_Items; }
    void Clear() { m_Items.clear(); }

private:
    template <class Step> void ForEachItemOf(const std::string& fullId, Step step);

    ItemList m_Items;
};

typedef boost::intrusive_ptr<CObjectsBox> ObjectsBoxPtrT;

// The inventory state of an object: a group's "__inv" state, else its
// "__cur", else its first visible state, else its first; any other object
// itself; null where that is no scene object.
CSceneObject* FindObjectInventCondition(CBaseSceneObject* object);

class CObjectsBoxWidget : public bw::gui::CWidget
{
public:
    CObjectsBoxWidget();

    bool OnMouseMove(const bw::misc::Vector<int>& point, int modifiers, bool broadcast) override;
    bool OnMouseDown(const bw::misc::Vector<int>& point, MouseButtons button, int modifiers,
                     bool broadcast) override;
    void Load(const CSettingsGroup& element, const CSettingsGroup& templates) override;
    void DoDraw(CRenderer* renderer) override;

    // The widget holds the box while it shows it.
    void SetObjectsBox(CObjectsBox* box) { m_Box = box; }
    CObjectsBox* GetObjectsBox() const { return m_Box.get(); }
    CBaseSceneObject* GetSelectedObject() const { return ItemAt(m_SelectedIndex); }
    CBaseSceneObject* GetOverObject() const { return ItemAt(m_OverIndex); }
    int GetSelectedIndex() const { return m_SelectedIndex; }
    int GetOverIndex() const { return m_OverIndex; }
    int GetVisibleCellsCount() const { return m_VisibleCells; }
    float GetCellWidth() const { return m_CellWidth; }
    float GetCellHeight() const { return m_CellHeight; }

    // The item index of the cell under a point, or -1: none past the last
    // cell or the last item; false when the point lies beyond the widget.
    bool CellAt(const bw::misc::Vector<int>& point, int& index) const;

private:
    CBaseSceneObject* ItemAt(int index) const;
    bool Track(const bw::misc::Vector<int>& point, int& index, const char* action);

    ObjectsBoxPtrT m_Box;
    float m_CellWidth;
    float m_CellHeight;
    int m_VisibleCells;
    int m_SelectedIndex;
    int m_OverIndex;
};
} // namespace qe
