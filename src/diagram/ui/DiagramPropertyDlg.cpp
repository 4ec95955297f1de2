/*
 * Runs a modeless property dialog: the window is created at the first show and later merely
 * hidden, and on OK the values go into the object before the editor repaints and takes back the
 * focus.
 */
#include "diagram/ui/DiagramPropertyDlg.h"

#include <wx/weakref.h>

bool CDiagramPropertyDlg::Create(int templateId, wxWindow* parent)
{
    m_nTemplateId = templateId;
    if (!CPositionDialog::Create(parent, templateId, DefaultTitle(), wxString(),
                                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER))
        return false;
    SetRedrawWnd(parent);
    BuildControls();
    return true;
}

void CDiagramPropertyDlg::Redraw()
{
    if (m_pRedrawWnd == nullptr)
        return;
    m_pRedrawWnd->Refresh();
    m_pRedrawWnd->Update();
}

void CDiagramPropertyDlg::Show(wxWindow* parent, int templateId)
{
    // Once a window exists, the parent and template id passed here are ignored; a failed creation
    // shows nothing.
    if (GetHandle() == nullptr && !Create(templateId, parent))
        return;
    CPositionDialog::Show(true);
    Raise();
    if (wxWindow* focus = GetInitialFocus())
        focus->SetFocus();
    else
        SetFocus();
}

void CDiagramPropertyDlg::Hide()
{
    if (GetHandle() != nullptr)
        CPositionDialog::Show(false);
}

bool CDiagramPropertyDlg::TransferDataFromWindow()
{
    // Rejected values end the transfer here, with neither a repaint nor a focus change.
    if (!ApplyValues())
        return false;
    Redraw();
    // Once the dialog has hidden itself; the editor may be gone by then.
    if (m_pRedrawWnd != nullptr)
        CallAfter(
            [editor = wxWeakRef<wxWindow>(m_pRedrawWnd)]
            {
                if (editor)
                    editor->SetFocus();
            });
    return true;
}
