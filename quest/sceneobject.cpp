/*
 * Gives scene objects their identity, flags, scripts, drawing and XML form, and adds placement,
 * colour and a hit test for the kinds that have them. Game drawing sets the faded colour, then the
 * matrix, then calls the kind's own Draw; the editor has its own path with a selection frame.
 * Saving and loading work in layers: base attributes first, then placement, then type and colour,
 * with a state-only form that writes less. Tree nodes and their integer handles are tied together
 * by two shared maps, which a node leaves when it is destroyed.
 */
#include "quest/sceneobject.h"

#include "core/settings.h"
#include "core/textconvert.h"
#include "core/xmlwriter.h"
#include "graphics/renderer.h"
#include "quest/area.h"
#include "quest/quest.h"
#include "quest/questxml.h"
#include "quest/scenegroup.h"

#include <cmath>
#include <limits>
#include <unordered_map>

namespace qe
{
using bw::misc::MatrixRotation;
using bw::misc::MatrixTranslation;
using bw::misc::Poly4;

namespace
{
// The sign tells on which side of b the vector a lies; parallel vectors give 0. IsInsideOutline
// compares these signs.
float Cross(const FloatVector& a, const FloatVector& b)
{
    return a.X * b.Y - a.Y * b.X;
}

// Rotation about the position, then the move to it: a vertex drawn at v
// lands at the position plus v, turned about the position.
void ApplyPlacement(CRenderer* renderer, const FloatVector& pos, float angle)
{
    renderer->ApplyMatrix(MatrixRotation(angle, pos.X, pos.Y));
    renderer->ApplyMatrix(MatrixTranslation(pos.X, pos.Y));
}

const char* const kScriptAttributes[CBaseSceneObject::ScriptCount] = {"s1", "s2", "s3", "s4"};
} // namespace

namespace
{
struct TreeNodeHandles
{
    // The two maps mirror each other: a pair enters both and leaves both. The second is keyed by
    // address, so an entry left behind would pass a dead node's number to a new node at the same
    // address.
    std::unordered_map<int, CTreeNode*> nodes;
    std::unordered_map<const CTreeNode*, int> handles;
    int last = 0;
};

TreeNodeHandles& Handles()
{
    static TreeNodeHandles handles;
    return handles;
}
} // namespace

// A mask of several bits counts as set when one of them is: word 1 with flag 6 becomes 7 and gives
// false, but word 2 with flag 6 stays 2 and gives true.
bool RaiseBits(int& word, int flag)
{
    const bool before = (word & flag) != 0;
    if (!before)
        word |= flag;
    return before;
}

// Bits outside the mask stay: word 3 with flag 6 becomes 1 and gives true.
bool ClearBits(int& word, int flag)
{
    const bool before = (word & flag) != 0;
    if (before)
        word &= ~flag;
    return before;
}

CTreeNode::~CTreeNode()
{
    TreeNodeHandles& h = Handles();
    auto it = h.handles.find(this);
    if (it == h.handles.end())
        return;
    // The number is read through the iterator, so the handles entry has to go last.
    h.nodes.erase(it->second);
    h.handles.erase(it);
}

int GetTreeNodeHandle(const CTreeNode* node)
{
    if (!node)
        return 0;
    TreeNodeHandles& h = Handles();
    auto it = h.handles.find(node);
    if (it != h.handles.end())
        return it->second;
    // Numbers count up from 1 and start again at 1 after the largest int, passing over those still
    // in use. A freed number is therefore not reused at once: with 1 and 2 given out and 1 freed,
    // the next node gets 3, and looking up 1 finds null.
    do
        h.last = h.last == std::numeric_limits<int>::max() ? 1 : h.last + 1;
    while (h.nodes.count(h.last));
    h.nodes[h.last] = const_cast<CTreeNode*>(node);
    h.handles[node] = h.last;
    return h.last;
}

CTreeNode* FindTreeNodeByHandle(int handle)
{
    const TreeNodeHandles& h = Handles();
    auto it = h.nodes.find(handle);
    return it == h.nodes.end() ? nullptr : it->second;
}

// A transparency of -1 means no fade and leaves the alpha alone. Otherwise the product is cut to a
// whole number: alpha 255 at 0.5 becomes 127.
Color FadedColor(Color c, float transparency, const Color& current)
{
    if (transparency > -1)
        c.Alpha = static_cast<int16_t>(c.Alpha * transparency);
    return c * current;
}

CBaseSceneObject::CBaseSceneObject()
    : m_Flags(0), m_ObjectFlags(0), m_ParentGroup(nullptr), m_ParentScene(nullptr), m_Transparency(-1)
{
}

void CBaseSceneObject::SetSelected(bool selected)
{
    if (selected)
        RaiseFlag(FlagSelected);
    else
        ClearFlag(FlagSelected);
}

bool CBaseSceneObject::RaiseFlag(int flag)
{
    return RaiseBits(m_Flags, flag);
}

bool CBaseSceneObject::ClearFlag(int flag)
{
    return ClearBits(m_Flags, flag);
}

bool CBaseSceneObject::RaiseObjectFlag(int flag)
{
    return RaiseBits(m_ObjectFlags, flag);
}

bool CBaseSceneObject::ClearObjectFlag(int flag)
{
    return ClearBits(m_ObjectFlags, flag);
}

const std::string& CBaseSceneObject::GetLuaScript(int index) const
{
    // A static string, so that a bad index can still be answered with a reference.
    static const std::string empty;
    return index >= 0 && index < ScriptCount ? m_Scripts[index] : empty;
}

void CBaseSceneObject::SetLuaScript(const std::string& text, int index)
{
    if (index >= 0 && index < ScriptCount)
        m_Scripts[index] = text;
}

void CBaseSceneObject::TakeLuaScript(std::string&& text, int index)
{
    // With a bad index nothing is moved, and the caller's string keeps its text.
    if (index >= 0 && index < ScriptCount)
        m_Scripts[index] = std::move(text);
}

bool CBaseSceneObject::HasScript() const
{
    for (const std::string& script : m_Scripts)
        if (!script.empty())
            return true;
    return false;
}

// An object without a group counts as visible. This reads the group's editor flag FlagInvisible,
// not the game's ObjectFlagHidden.
bool CBaseSceneObject::IsParentGroupVisible() const
{
    return !(m_ParentGroup && m_ParentGroup->ReadFlag(FlagInvisible));
}

const std::string& CBaseSceneObject::GetFullId() const
{
    static std::string buffer;
    buffer = m_ParentScene ? std::string(m_ParentScene->GetId().c_str()) + "/" + GetId().c_str()
                           : std::string(GetId().c_str());
    return buffer;
}

Poly4 CBaseSceneObject::GetPoly() const
{
    const FloatVector p = GetPos(), s = GetSize();
    const float x0 = p.X - s.X * 0.5f, x1 = p.X + s.X * 0.5f, y0 = p.Y - s.Y * 0.5f, y1 = p.Y + s.Y * 0.5f;
    // A negative size swaps the sides, so they are sorted to keep the corner order fixed. Position
    // (100, 50) with size (-40, 20) gives x from 80 to 120 and y from 40 to 60, starting at (80,
    // 40).
    const float minX = std::fmin(x0, x1), maxX = std::fmax(x0, x1), minY = std::fmin(y0, y1),
                maxY = std::fmax(y0, y1);
    Poly4 poly(FloatVector(minX, minY), FloatVector(maxX, minY), FloatVector(maxX, maxY),
               FloatVector(minX, maxY));
    // No turn is the identity (its sine and cosine are 0 and 1): the corners
    // stay as they are, without the trigonometry.
    const float angle = GetAngle();
    if (angle != 0)
        poly.Transform(MatrixRotation(angle, p.X, p.Y));
    return poly;
}

bool CBaseSceneObject::IsDrawnInGame() const
{
    // A hidden object is still drawn while its transparency is above -1, which lets it fade out
    // after it is hidden; a removed one is not drawn even then.
    return !ReadObjectFlag(ObjectFlagRemoved) && (!ReadObjectFlag(ObjectFlagHidden) || m_Transparency > -1);
}

void CBaseSceneObject::DrawTransformed(CRenderer* renderer) const
{
    renderer->PushMatrix();
    ApplyPlacement(renderer, GetPos(), GetAngle());
    Draw(renderer);
    renderer->PopMatrix();
}

void CBaseSceneObject::DrawGame(CRenderer* renderer) const
{
    renderer->PushColor();
    // The renderer's current colour is multiplied in, so a tint or fade set by the caller carries
    // over to the object.
    renderer->SetColor(FadedColor(GetColor(), m_Transparency, renderer->GetColor()));
    DrawTransformed(renderer);
    renderer->PopColor();
}

void CBaseSceneObject::DoDrawForEditor(CRenderer* renderer) const
{
    renderer->PushState();
    Color c = GetColor();
    const bool invisible = ReadFlag(FlagInvisible) || !IsParentGroupVisible();
    const bool selected = ReadFlag(FlagSelected);
    if (!invisible || selected)
    {
        // An invisible object, or one in an invisible group, is drawn only while selected, and
        // then with this alpha in place of its own.
        if (invisible)
            c.Alpha = 100;
        renderer->PushState();
        renderer->SetColor(c);
        ApplyPlacement(renderer, GetPos(), GetAngle());
        Draw(renderer);
        renderer->PopState();
    }
    const bool isArea = dynamic_cast<const CArea*>(this) != nullptr;
    if (selected && !isArea)
    {
        const Color white;
        renderer->SetColor(white);
        renderer->PushState();
        const FloatVector p = GetPos(), s = GetSize();
        // The frame's corners already hold the position, so only the turn is applied;
        // ApplyPlacement would add the position a second time.
        renderer->ApplyMatrix(MatrixRotation(GetAngle(), p.X, p.Y));
        const FloatVector a(p.X - s.X / 2, p.Y - s.Y / 2), b(p.X + s.X / 2, p.Y + s.Y / 2);
        renderer->RenderLine(a, FloatVector(b.X, a.Y), white);
        renderer->RenderLine(FloatVector(b.X, a.Y), b, white);
        renderer->RenderLine(b, FloatVector(a.X, b.Y), white);
        renderer->RenderLine(FloatVector(a.X, b.Y), a, white);
        renderer->PopState();
    }
    renderer->PopState();
}

void CBaseSceneObject::SaveBase(CXmlElement& element, bool stateOnly) const
{
    // Zero flags can be left out of the state-only form because Load reads a missing attribute as
    // 0.
    if (!stateOnly || m_ObjectFlags != 0)
        element.Attr("object_flags", bw::misc::XmlFormatInt(m_ObjectFlags));
    xml::Attr(element, "id", GetId().c_str());
    if (!stateOnly || !m_Hint.empty())
        element.AttrW("hint", m_Hint.c_str());
    if (!stateOnly || !m_UserData.empty())
        xml::Attr(element, "ud", m_UserData);
    if (stateOnly)
        return;
    // Selection belongs to the editing session and is not stored: flags 5 are written as 4. Load
    // clears the bit as well, in case a file carries it.
    element.Attr("editor_flags", bw::misc::XmlFormatInt(m_Flags & ~FlagSelected));
    for (int i = 0; i < ScriptCount; ++i)
        xml::Attr(element, kScriptAttributes[i], m_Scripts[i]);
}

void CBaseSceneObject::Save(CXmlElement& element, bool stateOnly)
{
    SaveBase(element, stateOnly);
}

void CBaseSceneObject::Load(const CSettingsGroup* node, bool stateOnly)
{
    if (!node)
        return;
    m_ObjectFlags = xml::Int(node, "object_flags", 0);
    SetId(xml::Id(node, "id"));
    // The user data is the file's text as it stands: it round-trips byte
    // for byte through save games.
    if (xml::Has(node, "ud"))
        m_UserData = xml::Text(node, "ud");
    SetHint(xml::Wide(node, "hint"));
    if (stateOnly)
        return;
    SetFlags(xml::Int(node, "editor_flags", 0));
    ClearFlag(FlagSelected);
    for (int i = 0; i < ScriptCount; ++i)
        m_Scripts[i] = xml::Ansi(node, kScriptAttributes[i]);
}

bool CObject::IsContains(const FloatVector& pt)
{
    // The cheap distance test comes first and spares most points the polygon. With size (100, 60)
    // at (200, 100) the limit is about 81, so a point 82 away in x is rejected at once.
    return !IsFarFrom(pt) && IsInsideOutline(pt);
}

bool CObject::IsInsideOutline(const FloatVector& pt) const
{
    const Poly4 poly = GetPoly();
    const FloatVector* P = poly.Points;
    // The point is inside when it lies on the same side of all four edges, so the other three
    // cross products must share the sign of this one, whichever way the corners run. For a square
    // from (0, 0) to (10, 10), the point (5, 5) gives -50 on each edge, and the products are 2500.
    // For (15, 5) the right edge gives 50, and the product -2500 rejects it. An object without
    // width or height yields 0 and contains nothing.
    const float r = Cross(pt - P[2], P[3] - P[2]);
    const int edges[3][2] = {{3, 0}, {0, 1}, {1, 2}};
    for (const auto& edge : edges)
    {
        const FloatVector& s = P[edge[0]];
        const FloatVector& e = P[edge[1]];
        if (Cross(pt - s, e - s) * r < 0.001f)
            return false;
    }
    return true;
}

void CObject::Save(CXmlElement& element, bool stateOnly)
{
    SaveBase(element, stateOnly);
    if (!stateOnly || ReadObjectFlag(ObjectFlagSavePos))
        element.Attr("offset", bw::misc::XmlFormatVector(m_Position));
    if (stateOnly)
        return;
    element.Attr("angle", bw::misc::XmlFormatFloat(m_Angle));
    element.Attr("size", bw::misc::XmlFormatVector(m_Size));
}

void CObject::SaveTyped(CXmlElement& element, const char* type, bool stateOnly)
{
    // The qualified call writes the base and placement even when the kind overrides Save; a
    // virtual call would go to that override.
    CObject::Save(element, stateOnly);
    element.Attr("type", type);
    if (!stateOnly || m_Color != Color())
        element.Attr("color", bw::misc::XmlFormatColor(m_Color));
}

// A null node and the state-only form both give false, so the caller then leaves the resource
// alone.
bool CObject::LoadTyped(const CSettingsGroup* node, bool stateOnly)
{
    if (!node)
        return false;
    CObject::Load(node, stateOnly);
    SetColor(xml::ColorOf(node));
    return !stateOnly;
}

void CObject::Load(const CSettingsGroup* node, bool stateOnly)
{
    if (!node)
        return;
    CBaseSceneObject::Load(node, stateOnly);
    // The flag tested here was just read from the node by the base Load, so that call must come
    // first. An absent offset keeps the present position.
    if (!stateOnly || ReadObjectFlag(ObjectFlagSavePos))
        m_Position = xml::Vector(node, "offset", m_Position);
    if (stateOnly)
    {
        // The position was written directly, not through SetPos, so the far limit has to be
        // brought up to date on this exit as well as at the end.
        KeepFarLimit();
        return;
    }
    m_Angle = xml::Float(node, "angle", m_Angle);
    m_Size = xml::Vector(node, "size", m_Size);
    KeepFarLimit();
}
} // namespace qe
