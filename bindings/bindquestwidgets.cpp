// The quest widgets in qe: the scene widget, the inventory with its widget,
// the alpha image widget and the full-screen shader pass.
#include "bindings/holders.h"
#include "bindings/questparts.h"

#include "app/application.h"
#include "core/settings.h"
#include "graphics/image.h"
#include "graphics/renderer.h"
#include "gui/buttonwidget.h"
#include "quest/alphaimagewidget.h"
#include "quest/objectsbox.h"
#include "quest/scenewidget.h"
#include "quest/shaderdraw.h"

#include <stdexcept>
#include <string>

namespace bw
{
namespace bindings
{
namespace questparts
{
namespace
{
using namespace qe;

// A widget's script base is the GUI class it derives from where the state
// declares that class, else the nearest one it does declare: the quest's
// widgets stay widgets for the scripts whatever part of bw.gui is bound.
template <class T, class B, class... Fallbacks> raderero::ClassDecl<T>& WidgetBase(raderero::ClassDecl<T>& c)
{
    raderero::CHost* host = raderero::CHost::GetDeclaringHost();
    if (host && raderero::IsClassDeclared(*host, raderero::KeyOf<B>()))
        return c.template Base<B>();
    if constexpr (sizeof...(Fallbacks) > 0)
        return WidgetBase<T, Fallbacks...>(c);
    else
        return c;
}

// The click scripts need the object they run for.
void RunMouseClick(CSceneWidget& widget, CBaseSceneObject* object, const FloatVector& position)
{
    if (!object)
        throw std::invalid_argument("there is no object to click");
    widget.RunMouseCickScript(object, position);
}
void RunInventoryClick(CSceneWidget& widget, CBaseSceneObject* object)
{
    if (!object)
        throw std::invalid_argument("there is no object to click");
    widget.RunIventoryClickScript(object);
}

// The inventory finds its entries by full identifiers, which scripts give as
// identifiers of the quest (StringA88).
template <auto F> struct ByFullId;
template <class B, class R, class... A, R (B::*F)(const std::string&, A...)> struct ByFullId<F>
{
    static R Call(B& box, const ObjectId& fullId, A... rest) { return (box.*F)(fullId.c_str(), rest...); }
};
template <class B, class R, class... A, R (B::*F)(const std::string&, A...) const> struct ByFullId<F>
{
    static R Call(const B& box, const ObjectId& fullId, A... rest)
    {
        return (box.*F)(fullId.c_str(), rest...);
    }
};
template <auto F> constexpr auto FullIdCall = &ByFullId<F>::Call;

// An entry names its object and the state shown for it; the holders count both.
BoxItem MakeBoxItem(CBaseSceneObject* item, CSceneObject* state)
{
    return BoxItem(item, state);
}
// An entry lives in the box's list: a script that keeps it finds out at its
// next use once the box let it go.
bool BoxHolds(const void* box, const void* item)
{
    for (const BoxItem& entry : static_cast<const CObjectsBox*>(box)->GetObjects())
        if (&entry == item)
            return true;
    return false;
}
raderero::Anchored<BoxItem> BoxEntry(CObjectsBox& box, unsigned index)
{
    return {box.GetObject(index), &BoxHolds, &box};
}
void InsertIntoBox(CObjectsBox& box, SceneObjectPtrT item, CBaseSceneObject* after)
{
    box.InsertObject(item, after);
}

// The pass draws at the application's window size.
void InitShaders(CShaderDraw& pass)
{
    graphics::CRenderer* renderer = core::g_Application ? core::g_Application->GetRenderer() : nullptr;
    if (!renderer)
        throw std::invalid_argument("there is no application renderer to draw through");
    pass.Init(renderer);
}
void SetTargetSurface(CShaderDraw& pass, graphics::CRenderer* renderer, bool flag)
{
    pass.SetTargetShaderSurface(NeedRenderer(renderer), flag);
}
} // namespace

ClassPart SceneWidgetClass()
{
    typedef CSceneWidget W;
    auto c = raderero::Class<W>("CSceneWidget");
    return WidgetBase<W, gui::CWidget>(c)
        .Constructor<>()
        .Constructor<const std::string&, bool, const core::CSettingsGroup&>()
        .Method("SetScene", &W::SetScene)
        .Method("GetScene", &W::GetScene)
        .Method("CloseChildScenes", &W::CloseChildScenes)
        .Method("CloseChildSceneById", &W::CloseChildSceneById)
        .Method("GetSceneId", &W::GetSceneId)
        .Method("RunMouseCickScript", &RunMouseClick)
        .Method("RunIventoryClickScript", &RunInventoryClick)
        .Method("SetInitPos", &W::SetInitPos)
        .Method("GetInitPos", &W::GetInitPos)
        .Method("SetCloseButtonText", &W::SetCloseButtonText)
        .Method("UpdateCloseButtonPos", &W::UpdateCloseButtonPos)
        .Method("DisableCloseButton", &W::DisableCloseButton)
        .Method("IsDead", &W::IsDead)
        .Method("SetTransformationMatrix", &W::SetTransformationMatrix)
        .Method("GetTransformationMatrix", &W::GetTransformationMatrix)
        .Method("GetCloseButton", &W::GetCloseButton)
        .Method("UpdateFocusedObject", &W::UpdateFocusedObject)
        .Method("SetBorderFillColor", &W::SetBorderFillColor);
}

ClassPart SceneWidgetHolder()
{
    return Holder<CSceneWidget>("CSceneWidgetPtrT");
}

ClassPart ObjectsBoxWidgetClass()
{
    typedef CObjectsBoxWidget W;
    auto c = raderero::Class<W>("CObjectsBoxWidget");
    return WidgetBase<W, gui::CWidget>(c)
        .Constructor<>()
        .Method("SetObjectsBox", &W::SetObjectsBox)
        .Method("GetSelectedObject", &W::GetSelectedObject)
        .Method("GetOverObject", &W::GetOverObject);
}

ClassPart ObjectsBoxWidgetHolder()
{
    return Holder<CObjectsBoxWidget>("CObjectsBoxWidgetPtrT");
}

ClassPart ObjectsBoxClass()
{
    typedef CObjectsBox B;
    return raderero::Class<B>("CObjectsBox")
        .Constructor<>()
        .Method("RemoveObject", FullIdCall<&B::RemoveObject>)
        .Method("InsertObject", &InsertIntoBox)
        .Method("EnumObjects", &B::EnumObjects)
        .Method("Clear", &B::Clear)
        .Method("FindObjectInBox", FullIdCall<&B::FindObjectInBox>)
        .Method("SetItemNextState", FullIdCall<&B::SetItemNextState>)
        .Method("SetItemStateById", FullIdCall<&B::SetItemStateById>)
        .Method("GetObject", &BoxEntry)
        .Method("GetObjects", &WalkOf<raderero::Overload<B::ItemList&()>(&B::GetObjects)>)
        .Method("GetObjects", &ConstWalkOf<raderero::Overload<const B::ItemList&() const>(&B::GetObjects)>);
}

raderero::NamespaceDeclaration& ObjectsBoxScope()
{
    return IteratorScope<CObjectsBox::ItemList>("CObjectsBox", "ObjectsListIteratorT",
                                                "ConstObjectsListIteratorT");
}

ClassPart ObjectsBoxHolder()
{
    return Holder<CObjectsBox>("CObjectsBoxPtrT");
}

ClassPart BoxItemClass()
{
    return raderero::Class<BoxItem>("BoxItem")
        .Creator<&MakeBoxItem>()
        .Member("Item", &BoxItem::Item)
        .Member("InventState", &BoxItem::InventState);
}

ClassPart AlphaImageWidgetClass()
{
    typedef CAlphaImageWidget W;
    auto c = raderero::Class<W>("CAlphaImageWidget");
    return WidgetBase<W, gui::CImageWidget, gui::CWidget>(c)
        .Constructor<const ObjectId&, const Identifier&, unsigned, int>()
        .Constructor<const graphics::CImage&, const Identifier&, unsigned, int>();
}

ClassPart AlphaImageWidgetHolder()
{
    return Holder<CAlphaImageWidget>("CAlphaImageWidgetPtrT");
}

ClassPart ShaderDrawClass()
{
    typedef CShaderDraw S;
    return raderero::Class<S>("CShaderDraw")
        .Constructor<>()
        .Method("Init", &InitShaders)
        .Method("LoadShader", &S::LoadShader)
        .Method("SetShaderValue", &S::SetShaderValue)
        .Method("StartSurface", &Drawing<&S::StartSurface>)
        .Method("FlushSurface", &Drawing<&S::FlushSurface>)
        .Method("SetTargetShaderSurface", &SetTargetSurface)
        .Method("IsShadersEnabled", &S::IsShadersEnabled);
}
} // namespace questparts
} // namespace bindings
} // namespace bw
