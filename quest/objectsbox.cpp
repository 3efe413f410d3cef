/*
 * Keeps collected objects in order and shows the first of them in a row of cells. Each item gets
 * its inventory state once, on insertion; later only the two state setters change it, for groups
 * alone, found by full id. The widget turns a mouse point into an item index, stores it and then
 * tells its parent widget. Only the index is kept, so the selected object is looked up anew on
 * each request and may differ once the box has changed.
 */
#include "quest/objectsbox.h"

#include "core/log.h"
#include "core/numbers.h"
#include "core/settings.h"
#include "graphics/renderer.h"
#include "gui/attributes.h"
#include "gui/widgetfactory.h"
#include "quest/childlist.h"
#include "quest/scenegroup.h"

#include <cmath>

namespace qe
{
namespace
{
using bw::misc::Vector;

const bw::gui::CWidgetRegistration kRegistration("objects_box_widget",
                                                 &bw::gui::CreateWidget<CObjectsBoxWidget>);

CSceneGroup* AsGroup(CBaseSceneObject* object)
{
    // The type is checked before the static_cast; null and non-groups both give null, so callers
    // need just one test.
    return object && object->GetType() == CBaseSceneObject::GroupType ? static_cast<CSceneGroup*>(object)
                                                                      : nullptr;
}

// The group shows state at once and the item stands for it.
void ShowState(BoxItem& item, CSceneGroup& group, const SceneObjectPtrT& state)
{
    group.SetCurrent(state->GetId(), false, 0, nullptr);
    item.InventState = state;
}
} // namespace

CSceneObject* FindObjectInventCondition(CBaseSceneObject* object)
{
    const CSceneGroup* group = AsGroup(object);
    if (!group)
        return dynamic_cast<CSceneObject*>(object);
    const MarkedStates states = FindMarkedStates(*group);
    // A null choice stays null through the dynamic_cast, and the item then has no state to draw.
    return dynamic_cast<CSceneObject*>(
        FirstChoice({states.Inventory, states.Cursor, states.FirstVisible, states.First}));
}

// ---- CObjectsBox

CObjectsBox::~CObjectsBox()
{
    Clear();
}

// Runs step on every match, so an object entered twice changes in both entries. step must not add
// or erase items while the loop walks the list.
template <class Step> void CObjectsBox::ForEachItemOf(const std::string& fullId, Step step)
{
    // The full id may live in the buffer that every GetFullId call rewrites.
    const std::string wanted = fullId;
    for (BoxItem& item : m_Items)
        if (item.Item && item.Item->GetFullId() == wanted)
            step(item);
}

void CObjectsBox::InsertObject(const SceneObjectPtrT& item, const CBaseSceneObject* after)
{
    if (RefusedAsEmpty(item.get(), "CObjectsBox::InsertObject"))
        return;
    const BoxItem added(item, FindObjectInventCondition(item.get()));
    auto behind = m_Items.begin();
    if (after)
        for (auto it = m_Items.begin(); it != m_Items.end(); ++it)
            if (it->Item.get() == after)
            {
                // A list inserts in front of the iterator, hence the step on: with A, B, C and
                // after = B the new item lands between B and C. Behind the last item this is
                // end(), which appends.
                behind = std::next(it);
                break;
            }
    m_Items.insert(behind, added);
}

void CObjectsBox::RemoveObject(const std::string& fullId)
{
    // Copied for the reason given in ForEachItemOf: if fullId were rewritten by each GetFullId
    // call, it would equal every item's id and the whole box would be emptied.
    const std::string wanted = fullId;
    m_Items.remove_if([&wanted](const BoxItem& item)
                      { return item.Item && item.Item->GetFullId() == wanted; });
}

bool CObjectsBox::FindObjectInBox(const std::string& fullId) const
{
    const std::string wanted = fullId;
    for (const BoxItem& item : m_Items)
        if (item.Item && item.Item->GetFullId() == wanted)
            return true;
    return false;
}

void CObjectsBox::SetItemNextState(const std::string& fullId)
{
    ForEachItemOf(fullId,
                  [](BoxItem& item)
                  {
                      CSceneGroup* group = AsGroup(item.Item.get());
                      // Without a state there is no place to step on from.
                      if (!group || !item.InventState)
                          return;
                      const CSceneGroup::ChildList& states = group->GetChilds();
                      // Written as i + 1 so that an empty list does not wrap below zero. The last
                      // state is not compared: with three states and the third one current,
                      // nothing matches and the item stays as it is.
                      for (size_t i = 0; i + 1 < states.size(); ++i)
                          if (states[i]->GetId() == item.InventState->GetId())
                          {
                              ShowState(item, *group, states[i + 1]);
                              return;
                          }
                  });
}

void CObjectsBox::SetItemStateById(const std::string& fullId, const ObjectId& stateId)
{
    ForEachItemOf(fullId,
                  [&stateId](BoxItem& item)
                  {
                      CSceneGroup* group = AsGroup(item.Item.get());
                      if (!group)
                          return;
                      // An id that no state has leaves the item unchanged.
                      for (const SceneObjectPtrT& state : group->GetChilds())
                          if (state->GetId() == stateId)
                          {
                              ShowState(item, *group, state);
                              return;
                          }
                  });
}

BoxItem* CObjectsBox::GetObject(unsigned index)
{
    // Must come first, as stepping a list iterator past its end is undefined. The pointer returned
    // stays valid until that entry is erased.
    if (index >= m_Items.size())
        return nullptr;
    return &*std::next(m_Items.begin(), index);
}

// ---- CObjectsBoxWidget

CObjectsBoxWidget::CObjectsBoxWidget()
    : CWidget(bw::Identifier(), 0, 0), m_CellWidth(0), m_CellHeight(0), m_VisibleCells(1),
      m_SelectedIndex(-1), m_OverIndex(-1)
{
}

void CObjectsBoxWidget::Load(const CSettingsGroup& element, const CSettingsGroup& templates)
{
    CWidget::Load(element, templates);
    m_CellHeight = GetSize().Y;
    int cells = m_VisibleCells;
    if (bw::gui::ReadIntAttribute(element, "visible_cells_count", cells) && cells < 1)
        bw::diag::CLog::GetInstance()->Write("gui", bw::diag::LogWarning,
                                             "%s: visible_cells_count %d is below 1; one cell is used",
                                             bw::gui::ElementPath(element).c_str(), cells);
    // At least one cell, which keeps the division below away from zero: a width of 400 with 5
    // cells gives cells of 80.
    m_VisibleCells = cells < 1 ? 1 : cells;
    m_CellWidth = GetSize().X / static_cast<float>(m_VisibleCells);
}

CBaseSceneObject* CObjectsBoxWidget::ItemAt(int index) const
{
    if (!m_Box || index < 0)
        return nullptr;
    // Indexes may be out of date, as the box can shrink after a click; GetObject then answers
    // null.
    BoxItem* item = m_Box->GetObject(static_cast<unsigned>(index));
    return item ? item->Item.get() : nullptr;
}

bool CObjectsBoxWidget::CellAt(const Vector<int>& point, int& index) const
{
    const Vector<float>& size = GetSize();
    // On false the index keeps its old value; on true it has been set, to -1 where no item is hit.
    if (point.X > size.X || point.Y > size.Y)
        return false;
    index = -1;
    if (!m_Box || point.X < 0 || m_CellWidth <= 0)
        return true;
    // The right edge belongs to the last cell.
    int cell = bw::misc::SaturateToInt(static_cast<float>(point.X) / m_CellWidth);
    // Example: in a strip of 400 with 5 cells, x = 400 gives 400 / 80 = 5, which becomes cell 4.
    if (cell >= m_VisibleCells)
        cell = m_VisibleCells - 1;
    // The cast is sound because a negative X has already returned above.
    if (static_cast<unsigned>(cell) < m_Box->EnumObjects())
        index = cell;
    return true;
}

bool CObjectsBoxWidget::Track(const Vector<int>& point, int& index, const char* action)
{
    if (!CellAt(point, index))
        return false;
    // index is one of the widget's own fields and is written before this call, so the parent can
    // ask for the selected or hovered object from inside OnChildAction. It is told also when the
    // index is -1.
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction(action, this);
    return true;
}

bool CObjectsBoxWidget::OnMouseDown(const Vector<int>& point, MouseButtons, int, bool)
{
    return Track(point, m_SelectedIndex, "object_selected");
}

bool CObjectsBoxWidget::OnMouseMove(const Vector<int>& point, int, bool)
{
    return Track(point, m_OverIndex, "mouse_over");
}

void CObjectsBoxWidget::DoDraw(CRenderer* renderer)
{
    if (!m_Box)
        return;
    int i = 0;
    for (const BoxItem& item : m_Box->GetObjects())
    {
        if (i >= m_VisibleCells)
            break;
        if (item.InventState)
        {
            const FloatVector p = item.InventState->GetPos();
            renderer->PushState();
            // Cancels the state's own position and moves to the cell's middle. With cells of 80 by
            // 60, i = 2 and p = (30, 40) the shift is (171, -10), which takes p to (201, 30).
            renderer->ApplyMatrix(bw::misc::MatrixTranslation(i * m_CellWidth + m_CellWidth / 2 - p.X + 1,
                                                              m_CellHeight / 2 - p.Y));
            item.InventState->DrawGame(renderer);
            renderer->PopState();
        }
        // Counted also for an item without a state: its cell stays blank, and the cells drawn keep
        // matching the indexes from CellAt.
        ++i;
    }
}
} // namespace qe
