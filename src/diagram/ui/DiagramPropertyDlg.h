#pragma once

#include "controls/PositionDialog.h"
#include "diagram/DiagramEntity.h"

// The base of the modeless dialogs that edit one diagram object. The window is made on first
// show from the template id (its id in the language database) with the editor as parent and
// redraw window; OK and Cancel hide it. Once made, the window is a child of the editor and is
// destroyed with it: an owner deletes the dialog before the editor goes, or keeps it by
// wxWeakRef and leaves it to the editor. UI thread only.
class CDiagramPropertyDlg : public CPositionDialog, public CDiagramPropertyView
{
public:
    explicit CDiagramPropertyDlg(int templateId) : m_nTemplateId(templateId) {}

    // The modeless window from the template with the parent; the parent becomes the redraw window.
    virtual bool Create(int templateId, wxWindow* parent);
    using CPositionDialog::Create;

    wxWindow* GetRedrawWnd() const { return m_pRedrawWnd; }
    void SetRedrawWnd(wxWindow* window) { m_pRedrawWnd = window; }
    // Repaints the redraw window at once; nothing when none is set.
    void Redraw();

    CDiagramEntity* GetEntity() const { return m_pEntity; }
    int GetTemplateId() const { return m_nTemplateId; }

    void SetEntity(CDiagramEntity* entity) override { m_pEntity = entity; }
    void SetValues() override = 0;
    // Makes the window when it has none, shows it and gives it the focus; the object then asks
    // for SetValues.
    void Show(wxWindow* parent, int templateId) override;
    using CPositionDialog::Show;
    void Hide() override;

protected:
    // Builds the controls once the window exists, ending with FinishLayout.
    virtual void BuildControls() = 0;
    // Writes the controls back into the object; false keeps the dialog open.
    virtual bool ApplyValues() = 0;
    // The caption before the language database sets it.
    virtual wxString DefaultTitle() const { return wxString(); }

    // On OK: the values written back, the editor redrawn; the dialog then hides and the editor
    // gets the focus back.
    bool TransferDataFromWindow() final;

private:
    int m_nTemplateId = 0;
    CDiagramEntity* m_pEntity = nullptr;
    wxWindow* m_pRedrawWnd = nullptr;
};
