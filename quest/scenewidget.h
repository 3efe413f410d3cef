// The widget that shows one scene of the quest: an optional border (a
// background image and a close button from a template), the scene drawn
// through a transformation matrix, and mouse input turned into the quest
// scripts' hover, click, inventory-click and close hooks in "qe_level".
#pragma once

#include "gui/buttonwidget.h"
#include "gui/imagewidget.h"
#include "quest/quest.h"

#include <string>

namespace qe
{
using bw::gui::CWidget;
using bw::gui::WidgetPtr;
using bw::misc::FloatMatrix;

class CSceneWidget : public CWidget
{
public:
    // The factory's form ("scene_widget"): no border.
    CSceneWidget();
    // The scripts' form: layer 10 and a border for a child scene.
    CSceneWidget(const std::string& templateId, bool child, const CSettingsGroup& templates);
    ~CSceneWidget() override;

    void SetSize(float width, float height) override;
    void OnChildAction(const char* action, CWidget* sender) override;
    bool OnMouseMove(const bw::misc::Vector<int>& point, int modifiers, bool broadcast) override;
    bool OnMouseDown(const bw::misc::Vector<int>& point, MouseButtons button, int modifiers,
                     bool broadcast) override;
    bool OnMouseUp(const bw::misc::Vector<int>& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
    void Load(const CSettingsGroup& element, const CSettingsGroup& templates) override;
    void DoDraw(CRenderer* renderer) override;
    void DoUpdate() override;

    void SetScene(CScene* scene);
    CScene* GetScene() const { return m_Scene.get(); }
    const ObjectId& GetSceneId() const;
    void SetTransformationMatrix(const FloatMatrix& matrix) { m_Matrix = matrix; }
    const FloatMatrix& GetTransformationMatrix() const { return m_Matrix; }
    void SetInitPos(const FloatVector& pos) { m_InitPos = pos; }
    const FloatVector& GetInitPos() const { return m_InitPos; }
    // 0xAARRGGBB, filled behind the scene inside the border.
    void SetBorderFillColor(int color) { m_BorderFillColor = color; }
    // Null without border.
    bw::gui::CButtonWidget* GetCloseButton() const { return m_CloseButton.get(); }
    // Drawn under the scene, not a child; null without border.
    bw::gui::CImageWidget* GetBackground() const { return m_Background.get(); }
    const std::wstring& GetCloseButtonText() const { return m_CloseButtonText; }
    void SetCloseButtonText(const std::wstring& text);
    // Centred on the bottom edge.
    void UpdateCloseButtonPos();
    void DisableCloseButton(bool disable);
    bool IsDead() const { return m_Dead; }
    bool IsBorderShown() const { return m_ShowBorder; }
    const FloatVector& GetSceneOrigin() const { return m_SceneOrigin; }

    // Marks the widget dead and tells the scripts; the owner takes it out.
    void CloseScene(bool flag);
    void CloseChildScenes();
    void CloseChildSceneById(const ObjectId& sceneId, bool flag);

    // The click protocol on a hit object, in window coordinates.
    void RunMouseCickScript(CBaseSceneObject* object, const FloatVector& clickPos);
    void RunIventoryClickScript(CBaseSceneObject* object);
    // The hover logic again, at the GUI cursor's position.
    void UpdateFocusedObject();

    // The scene point under a widget point (the matrix inverted, the origin
    // taken off, truncated).
    bw::misc::Vector<int> ToScenePoint(const bw::misc::Vector<int>& point) const;
    // The front-most object that takes input at the scene point, then the
    // first area that is not disabled; null for none.
    CBaseSceneObject* HitTest(const bw::misc::Vector<int>& scenePoint) const;

private:
    void ApplyTemplate(const std::string& templateId, const CSettingsGroup& templates);
    void OnSceneMouseDown(const bw::misc::Vector<int>& scenePoint, const FloatVector& clickPos);
    void SizeCloseButton();

    bw::gui::ImageWidgetPtr m_Background;
    bw::gui::ButtonWidgetPtr m_CloseButton;
    ScenePtrT m_Scene;
    FloatVector m_SceneOrigin;
    bool m_ShowBorder;
    FloatVector m_InitPos;
    std::wstring m_CloseButtonText;
    bool m_Dead;
    FloatMatrix m_Matrix;
    int m_BorderFillColor;
};

typedef boost::intrusive_ptr<CSceneWidget> SceneWidgetPtrT;

// Objects that a click or hover passes over: disabled, hidden or removed,
// themselves or through their group.
bool IsInputSkipped(const CBaseSceneObject& object);
} // namespace qe
