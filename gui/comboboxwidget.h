// A closed field showing the chosen line, with a drop button on its right;
// the field or the button opens a list below it. Choosing a line closes the
// list, shows the line in the field and tells the parent "line_selected".
#pragma once

#include "gui/buttonwidget.h"
#include "gui/listwidget.h"

namespace bw
{
namespace gui
{
class CComboBoxWidget : public CWidget
{
public:
    CComboBoxWidget();
    CComboBoxWidget(const Identifier& id, unsigned layer, int broadcastMask);
    ~CComboBoxWidget() override;

    void SetSize(float width, float height) override;
    misc::Vector<float> GetPreferredSize() const override;
    void OnChildAction(const char* action, CWidget* sender) override;
    bool OnMouseDown(const misc::Vector<int>& point, MouseButtons button, int modifiers,
                     bool broadcast) override;
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;
    void DoDraw(graphics::CRenderer* renderer) override;
    // Tells the parent "line_selected".
    virtual void OnLineSelected();

    void AddLine(const std::wstring& text) { m_List->AddLine(text); }
    unsigned EnumLines() const { return m_List->EnumLines(); }
    unsigned FindLine(const std::wstring& text) const { return m_List->FindLine(text); }
    std::wstring GetLine(unsigned index) const { return m_List->GetLine(index); }
    void SetLine(unsigned index, const std::wstring& text) { m_List->SetLine(index, text); }
    void RemoveLine(unsigned index) { m_List->RemoveLine(index); }
    int GetSelectedLine() const { return m_List->GetSelectedLine(); }
    void ClearLines();
    void SelectLine(int index, bool notify);
    void ShowList(bool show);
    bool IsListOpen() const;
    const LabelWidgetPtr& GetLabel() const { return m_Label; }
    const ButtonWidgetPtr& GetButton() const { return m_Button; }
    const ListWidgetPtr& GetList() const { return m_List; }

private:
    float ButtonHeight() const;
    void CloseList();
    void ShowSelectedText();

    LabelWidgetPtr m_Label;
    ButtonWidgetPtr m_Button;
    ImageWidgetPtr m_BackImage;
    ListWidgetPtr m_List;
    SoundName m_OpenSound;
    SoundName m_SelectSound;
};
typedef boost::intrusive_ptr<CComboBoxWidget> ComboBoxWidgetPtr;
} // namespace gui
} // namespace bw
