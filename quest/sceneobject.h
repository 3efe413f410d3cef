// The base of every node of the quest tree and of every scene object: the
// identity, the editor and game flags, the four scripts, the hint and user
// data, the parent links and the drawing variants shared by pictures, clips,
// groups and areas.
#pragma once

#include "core/bwstring.h"
#include "core/color.h"
#include "core/geometry.h"
#include "core/refcounted.h"

#include <boost/intrusive_ptr.hpp>

#include <cmath>
#include <limits>
#include <string>

namespace bw
{
namespace core
{
class CSettingsGroup;
}
namespace misc
{
class CXmlElement;
}
namespace graphics
{
class CRenderer;
}
} // namespace bw

namespace qe
{
typedef bw::String<char, 88> ObjectId;
typedef bw::misc::Vector<float> FloatVector;
using bw::core::CSettingsGroup;
using bw::graphics::Color;
using bw::graphics::CRenderer;
using bw::misc::CXmlElement;

class CScene;
class CSceneGroup;

class CTreeNode : public bw::misc::CRefCountedObj
{
public:
    // Its handle, if it has one, names nothing from now on.
    ~CTreeNode() override;
    virtual bool IsSelected() const { return false; }
    virtual void SetSelected(bool) {}
};

// Flag words change only when it tests true first: raising sets the bits when
// none is set, clearing clears them when any is set; both give whether any was.
bool RaiseBits(int& word, int flag);
bool ClearBits(int& word, int flag);

// Numbers that stand for tree nodes where only an integer fits (the user data
// of GUI tree nodes): one per node, never 0, valid while the node lives.
int GetTreeNodeHandle(const CTreeNode* node);
// The living node of a handle; null for 0 and for any other number.
CTreeNode* FindTreeNodeByHandle(int handle);

class CBaseSceneObject : public CTreeNode
{
public:
    enum Flags
    {
        FlagSelected = 1,
        FlagNoDrag = 2,
        FlagInvisible = 4,
        FlagExpanded = 8
    };
    enum SceneObjectFlags
    {
        ObjectFlagDisable = 1,
        ObjectFlagHidden = 2,
        ObjectFlagRemoved = 4,
        ObjectFlagDoNotNeed = 8,
        ObjectCanAlwaysTake = 16,
        ObjectFlagSavePos = 32
    };
    enum Scripts
    {
        ScriptMouseClick = 0,
        ScriptMouseEnter = 1,
        ScriptMouseLeave = 2,
        ScriptInventoryClick = 3,
        ScriptCount = 4
    };
    enum Types
    {
        ObjectType = 1,
        GroupType = 2
    };

    CBaseSceneObject();
    CBaseSceneObject(const CBaseSceneObject& other) = default;

    bool IsSelected() const override { return ReadFlag(FlagSelected); }
    void SetSelected(bool selected) override;

    virtual ObjectId GetSourceId() const { return ObjectId(); }
    virtual const ObjectId& GetId() const { return m_Id; }
    virtual FloatVector GetPos() const { return FloatVector(); }
    virtual FloatVector GetSize() const { return FloatVector(); }
    virtual float GetAngle() const { return 0; }
    virtual Color GetColor() const { return Color(); }
    virtual void SetId(const ObjectId& id) { m_Id = id; }
    // The id from its image form (bwstring.h), read in place; false (and
    // no id) when it cannot be read.
    bool ReadIdImage(const uint8_t* image) { return m_Id.ReadImage(image); }
    virtual void SetPos(const FloatVector&) {}
    virtual void SetSize(const FloatVector&) {}
    virtual void SetAngle(float) {}
    virtual void SetColor(const Color&) {}
    virtual void SetHint(const std::wstring& hint) { m_Hint = hint; }
    // Once per frame.
    virtual void Update() {}
    // Draws the object around its own origin.
    virtual void Draw(CRenderer*) const {}
    virtual void DoDrawForEditor(CRenderer* renderer) const;
    // Places the object at its position and angle, then Draw.
    virtual void DrawTransformed(CRenderer* renderer) const;
    // In the object's colour, faded by its transparency.
    virtual void DrawGame(CRenderer* renderer) const;

    virtual bool RaiseFlag(int flag);
    virtual bool ClearFlag(int flag);
    virtual bool ReadFlag(int flag) const { return (m_Flags & flag) != 0; }
    virtual int GetFlags() const { return m_Flags; }
    virtual void SetFlags(int flags) { m_Flags = flags; }
    virtual bool RaiseObjectFlag(int flag);
    virtual bool ClearObjectFlag(int flag);
    virtual bool ReadObjectFlag(int flag) const { return (m_ObjectFlags & flag) != 0; }

    // A group passes the scene on to its states.
    virtual void SetParentScene(CScene* scene) { m_ParentScene = scene; }
    virtual int GetType() const { return ObjectType; }
    virtual bool IsContains(const FloatVector&) { return false; }
    virtual void Save(CXmlElement& element, bool stateOnly);
    virtual void Load(const CSettingsGroup* node, bool stateOnly);
    // A deep copy without holders.
    virtual CBaseSceneObject* Clone() const = 0;

    const std::wstring& GetHint() const { return m_Hint; }
    const std::string& GetUserData() const { return m_UserData; }
    void SetUserData(const std::string& data) { m_UserData = data; }
    // Indices outside 0..3 read empty and are ignored on write.
    const std::string& GetLuaScript(int index) const;
    void SetLuaScript(const std::string& text, int index);
    // The same taking the texts over: the binary reader's way, without
    // copies.
    void TakeLuaScript(std::string&& text, int index);
    void TakeHint(std::wstring&& hint) { m_Hint = std::move(hint); }
    bool HasScript() const;
    int GetObjectFlags() const { return m_ObjectFlags; }
    void SetObjectFlags(int flags) { m_ObjectFlags = flags; }
    float GetTransparency() const { return m_Transparency; }
    void SetTransparency(float transparency) { m_Transparency = transparency; }
    CSceneGroup* GetParentGroup() const { return m_ParentGroup; }
    void SetParentGroup(CSceneGroup* group) { m_ParentGroup = group; }
    CScene* GetParentScene() const { return m_ParentScene; }
    bool IsParentGroupVisible() const;
    // "scene/object", or the id alone without a scene; one buffer that the
    // next call overwrites.
    const std::string& GetFullId() const;
    // The object's rectangle in scene coordinates, turned by its angle.
    bw::misc::Poly4 GetPoly() const;
    // Not hidden: drawn by the game view unless removed, also while fading.
    bool IsDrawnInGame() const;
    // Sure to miss the point: farther from the position than the kept far
    // limit in either direction. The scene widget asks this before the
    // virtual IsContains. Kinds whose hit test does not begin with the far
    // test keep an infinite limit: nothing is far from them.
    bool IsBeyondFarLimit(const FloatVector& pt) const { return IsBeyond(pt, m_Position, m_FarLimit); }

protected:
    static bool IsBeyond(const FloatVector& pt, const FloatVector& centre, float limit)
    {
        return std::fabs(pt.X - centre.X) > limit || std::fabs(pt.Y - centre.Y) > limit;
    }
    void SetFarLimit(float limit) { m_FarLimit = limit; }

    // "object_flags", "id", "hint", "ud" and, unless state-only, the editor
    // flags and scripts: the attributes that every kind writes first.
    void SaveBase(CXmlElement& element, bool stateOnly) const;

private:
    // What a hit test reads stands together at the front: the flags, the
    // group, and the placement of a picture or clip.
    int m_Flags;
    int m_ObjectFlags;
    CSceneGroup* m_ParentGroup;

protected:
    // The placement of a picture or clip (unused by other kinds), the angle
    // and the far limit last: the test of a far point reads the first 64
    // bytes of an object.
    FloatVector m_SourceSize;
    FloatVector m_Position;
    FloatVector m_Size;
    float m_Angle = 0;

private:
    float m_FarLimit = std::numeric_limits<float>::infinity();
    CScene* m_ParentScene;
    float m_Transparency;
    ObjectId m_Id;
    std::wstring m_Hint;
    std::string m_Scripts[ScriptCount];
    std::string m_UserData;
};

typedef boost::intrusive_ptr<CBaseSceneObject> SceneObjectPtrT;

class CSceneObject : public CBaseSceneObject
{
public:
    virtual std::string GetSound() const { return std::string(); }
    virtual void SetSound(std::string) {}
};

// A positioned, sized and coloured object: the base of pictures and clips.
class CObject : public CSceneObject
{
public:
    FloatVector GetPos() const final { return m_Position; }
    void SetPos(const FloatVector& pos) override
    {
        m_Position = pos;
        KeepFarLimit();
    }
    float GetAngle() const final { return m_Angle; }
    void SetAngle(float angle) override { m_Angle = angle; }
    FloatVector GetSize() const final { return m_Size; }
    void SetSize(const FloatVector& size) override
    {
        m_Size = size;
        KeepFarLimit();
    }
    Color GetColor() const override { return m_Color; }
    void SetColor(const Color& color) override { m_Color = color; }
    // The rectangle test: a point on an edge is outside.
    bool IsContains(const FloatVector& point) override;
    void Save(CXmlElement& element, bool stateOnly) override;
    void Load(const CSettingsGroup* node, bool stateOnly) override;
    CBaseSceneObject* Clone() const override { return nullptr; }

    FloatVector GetSourceSize() const { return m_SourceSize; }

protected:
    // Farther from the position than half the size across in either
    // direction (with room for the rounding of the corners): outside however
    // the object turns. Most objects are passed by this.
    bool IsFarFrom(const FloatVector& pt) const { return IsBeyond(pt, m_Position, FarLimit()); }
    float FarLimit() const
    {
        const float reach = (std::fabs(m_Size.X) + std::fabs(m_Size.Y)) * 0.50005f;
        const float room = (std::fabs(m_Position.X) + std::fabs(m_Position.Y)) * 1e-4f + 1;
        return reach + room;
    }
    // A kind whose IsContains begins with IsFarFrom says so once, in its
    // constructor; from then on every move and resize keeps its far limit.
    void UseFarLimit()
    {
        m_KeepsFarLimit = true;
        KeepFarLimit();
    }
    void KeepFarLimit()
    {
        if (m_KeepsFarLimit)
            SetFarLimit(FarLimit());
    }
    // Inside the turned rectangle, by more than a hair (the far test aside).
    bool IsInsideOutline(const FloatVector& pt) const;

    // The "object" attributes of a picture or clip up to its resource: the
    // base and placement, "type", and "color" (left out of the state-only
    // form when opaque white).
    void SaveTyped(CXmlElement& element, const char* type, bool stateOnly);
    // The base, placement and "color" (opaque white when absent) of a
    // picture or clip; true when its resource is to be read too.
    bool LoadTyped(const CSettingsGroup* node, bool stateOnly);

    Color m_Color;
    bool m_KeepsFarLimit = false;
};

// The colour of an object in the game view: its alpha faded by a
// transparency above -1, then multiplied by the renderer's colour.
Color FadedColor(Color color, float transparency, const Color& current);
} // namespace qe
