#include "quest/treeselection.h"

#include <gtest/gtest.h>

#include "graphics/image.h"
#include "quest/imageobject.h"
#include "quest/quest.h"
#include "quest/scenegroup.h"
#include "tests/core/logcapture.h"

#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace qe;
using bw::gui::CTreeWidget;

namespace
{
typedef CTreeWidget::CNode Node;
const int Selected = Node::FlagSelected;

// An editor's view of a scene: the tree
//   level
//     scene
//       door (group)
//         open
//         shut
//       key
//       folder (shows nothing, group)
//         lamp
// each tree node named as its quest node, showing it through its handle.
class TreeSelectionTest : public ::testing::Test
{
protected:
    void SetUp() override { Build(); }
    void Build()
    {
        m_Tree.Clear();
        m_Nodes.clear();
        m_Objects.clear();
        m_Level = new CLevel();
        m_Scene = new CScene();
        m_Door = Object(new CSceneGroup(), "door");
        for (const char* id : {"open", "shut", "key", "lamp"})
            Object(new qe::CImageObject(), id);
        Add("level", nullptr, m_Level.get());
        Add("scene", "level", m_Scene.get());
        Add("door", "scene", m_Door);
        Add("open", "door", m_Objects["open"].get());
        Add("shut", "door", m_Objects["shut"].get());
        Add("key", "scene", m_Objects["key"].get());
        Add("folder", "scene", nullptr);
        Add("lamp", "folder", m_Objects["lamp"].get());
    }

    CBaseSceneObject* Object(CBaseSceneObject* object, const char* id)
    {
        object->SetId(ObjectId(id));
        m_Objects[id] = object;
        return object;
    }
    void Add(const char* name, const char* parent, const CTreeNode* shown)
    {
        Node* node = m_Tree.AddNode(bw::graphics::CImage(), std::wstring(name, name + strlen(name)),
                                    parent ? m_Nodes.at(parent) : nullptr, 0, GetTreeNodeHandle(shown));
        ASSERT_NE(nullptr, node) << name;
        node->RaiseFlag(Node::FlagGroup);
        m_Nodes[name] = node;
    }
    Node* Top() { return m_Tree.GetFirstNode()->GetParent(); }
    void SelectInTree(const std::vector<const char*>& names)
    {
        for (const char* name : names)
            m_Nodes.at(name)->RaiseFlag(Selected);
    }
    void SelectInQuest(const std::vector<const char*>& ids)
    {
        for (const char* id : ids)
            m_Objects.at(id)->SetSelected(true);
    }
    // The names of the tree nodes that show as selected, in tree order.
    std::string TreeSelection() const
    {
        std::vector<Node*> nodes;
        m_Tree.GetSelectedNodes(nodes);
        std::string names;
        for (const Node* node : nodes)
            names += std::string(node->GetText().begin(), node->GetText().end()) + " ";
        return names;
    }
    // The ids of the selected scene objects among these, in this order.
    std::string QuestSelection(const std::vector<const char*>& ids = {"door", "open", "shut", "key",
                                                                      "lamp"}) const
    {
        std::string selected;
        for (const char* id : ids)
            if (m_Objects.at(id)->ReadFlag(CBaseSceneObject::FlagSelected))
                selected += std::string(id) + " ";
        return selected;
    }

    CTreeWidget m_Tree;
    LevelPtrT m_Level;
    ScenePtrT m_Scene;
    CBaseSceneObject* m_Door = nullptr;
    std::map<std::string, SceneObjectPtrT> m_Objects;
    std::map<std::string, Node*> m_Nodes;
};

TEST_F(TreeSelectionTest, TheTreesSelectionSelectsTheQuestNodesAtAnyDepth)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> inTree, inQuest;
        const char* expected;
    } cases[] = {
        // A selected group's node selects the group, not its states.
        {"group only", {"door"}, {}, "door "},
        {"states and deep nodes", {"open", "lamp"}, {}, "open lamp "},
        // Nodes not selected in the tree clear what the quest had.
        {"clears the rest", {"key"}, {"door", "shut", "lamp"}, "key "},
        // A folder that shows nothing is skipped but its children are not.
        {"below a folder", {"folder"}, {"lamp"}, ""},
    };
    for (const Case& c : cases)
    {
        Build();
        SelectInTree(c.inTree);
        SelectInQuest(c.inQuest);
        const std::string tree = TreeSelection();
        SincSelection(Top(), false);
        EXPECT_EQ(c.expected, QuestSelection()) << c.name;
        EXPECT_EQ(tree, TreeSelection()) << c.name << ": the tree is only read";
        EXPECT_FALSE(m_Level->IsSelected() || m_Scene->IsSelected()) << c.name;
    }
}

TEST_F(TreeSelectionTest, TheQuestsSelectionShowsInTheTree)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> inTree, inQuest;
        const char* expected;
    } cases[] = {
        {"objects at any depth", {}, {"door", "shut", "lamp"}, "door shut lamp "},
        // Quest, level and scene nodes are never selected; a node that shows
        // nothing keeps its own flag either way.
        {"tree-only selections", {"level", "scene", "folder", "key"}, {"open"}, "open folder "},
    };
    for (const Case& c : cases)
    {
        Build();
        SelectInTree(c.inTree);
        SelectInQuest(c.inQuest);
        const std::string quest = QuestSelection();
        SincSelection(Top(), true);
        EXPECT_EQ(c.expected, TreeSelection()) << c.name;
        EXPECT_EQ(quest, QuestSelection()) << c.name << ": the quest is only read";
    }
}

TEST_F(TreeSelectionTest, OnlyNodesBelowTheGivenOneAreSynchronised)
{
    SelectInQuest({"open", "key"});
    SincSelection(m_Nodes["door"], true);
    EXPECT_EQ("open ", TreeSelection());
    SincSelection(m_Nodes["open"], true);
    EXPECT_EQ("open ", TreeSelection());
}

TEST_F(TreeSelectionTest, EachNodeIsHandledBeforeItsSubtree)
{
    // Two tree nodes show the key: the outer one first, then the inner one,
    // so the inner node's state is what the key keeps.
    Add("key again", "key", m_Objects["key"].get());
    SelectInTree({"key"});
    SincSelection(Top(), false);
    EXPECT_EQ("", QuestSelection());
    m_Nodes["key"]->ClearFlag(Selected);
    SelectInTree({"key again"});
    SincSelection(Top(), false);
    EXPECT_EQ("key ", QuestSelection());
}

TEST_F(TreeSelectionTest, GroupSelectionTouchesOnlyDirectGroupChildren)
{
    struct Case
    {
        const char* name;
        bool toTree;
        std::vector<const char*> inTree, inQuest;
        const char* tree;
        const char* quest;
    } cases[] = {
        // The door follows; the key's and the states' nodes stay as they were.
        {"to the tree", true, {"key", "shut"}, {"door", "open", "lamp"}, "door shut key ", "door open lamp "},
        {"to the tree, cleared", true, {"door"}, {}, "", ""},
        {"to the quest",
         false,
         {"door", "key", "open"},
         {"shut", "lamp"},
         "door open key ",
         "door shut lamp "},
        {"to the quest, cleared", false, {"key"}, {"door", "open"}, "key ", "open "},
    };
    for (const Case& c : cases)
    {
        Build();
        SelectInTree(c.inTree);
        SelectInQuest(c.inQuest);
        SincGroupSelection(m_Nodes["scene"], c.toTree);
        EXPECT_EQ(c.tree, TreeSelection()) << c.name;
        EXPECT_EQ(c.quest, QuestSelection()) << c.name;
    }
}

TEST_F(TreeSelectionTest, GroupSelectionPassesOverNodesThatAreNoSceneObjects)
{
    SelectInTree({"level", "scene"});
    SincGroupSelection(Top(), true);
    SincGroupSelection(m_Nodes["level"], true);
    EXPECT_EQ("level scene ", TreeSelection());
}

TEST_F(TreeSelectionTest, UserDataThatNamesNoLivingNodeIsLoggedAndLeftAlone)
{
    bwtest::LogCapture log;
    // The shut state is gone while its tree node still shows its handle.
    const int gone = GetTreeNodeHandle(m_Objects["shut"].get());
    m_Objects.erase("shut");
    m_Nodes["open"]->SetUserData(777777);
    m_Nodes["key"]->SetUserData(static_cast<intptr_t>(INT_MAX) + 5);
    SelectInTree({"shut", "key", "lamp"});
    SelectInQuest({"open"});
    SincSelection(Top(), false);
    EXPECT_EQ("open lamp ", QuestSelection({"open", "key", "lamp"}));
    for (long long value : {static_cast<long long>(gone), 777777LL, 2147483652LL})
        EXPECT_TRUE(log.HasLine("quest", 2,
                                "SincSelection: user data " + std::to_string(value) +
                                    " of a tree node names no quest node"))
            << value << "\n"
            << log.Text();
    SincSelection(Top(), true);
    EXPECT_EQ("shut key lamp ", TreeSelection());
}

TEST_F(TreeSelectionTest, NoNodeIsNoAction)
{
    bwtest::LogCapture log;
    SelectInTree({"open", "key"});
    SelectInQuest({"door", "lamp"});
    const std::string before = log.Text();
    for (bool toTree : {true, false})
    {
        SincSelection(nullptr, toTree);
        SincGroupSelection(nullptr, toTree);
    }
    EXPECT_EQ("open key ", TreeSelection());
    EXPECT_EQ("door lamp ", QuestSelection());
    EXPECT_EQ(before, log.Text());
}
} // namespace
