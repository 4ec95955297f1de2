#pragma once

// The rule that names the new tests of a protocol: a template of text and tags, typed with the
// tags' names in square brackets, the elements double-clicked in from a tree, and a sample title
// under it. Empty means the default template. User-interface thread only.

#include "animals/Field.h"
#include "controls/PositionDialog.h"

#include <functional>

class CProtocol;
class CProtocolEditorContext;
class wxCheckBox;
class wxTextCtrl;
class wxTreeCtrl;
class wxTreeItemId;

class CDlgNameTestAuto : public CPositionDialog
{
public:
    enum
    {
        IDD = 579,
        IDC_TEMPLATE_LABEL = 1229,
        IDC_TEMPLATE = 1029,
        IDC_DEFAULT = 1121,
        IDC_INSTRUCTION = 1020,
        IDC_TREE = 1303,
        IDC_EXAMPLE_LABEL = 1542,
        IDC_EXAMPLE = 1278,
        IDC_HELP = IDHELP,
    };
    static constexpr int kHelpTopic = 660;

    // fields: the list the editor works on; the experiment's when null.
    CDlgNameTestAuto(wxWindow* parent, const CProtocolEditorContext& experiment, const CProtocol& protocol,
                     const CFieldArray* fields);

    // After OK: the template in tag form, empty for the default one.
    const wxString& GetTemplate() const { return m_strTemplate; }

    // The selected element of the tree goes in at the caret (not while the default is used).
    void InsertSelectedElement();
    void OnDefaultClicked();
    bool TransferDataFromWindow() override;

    // The text in tag form: the built-ins' names first, then each field's in list order.
    wxString ToTagForm(const wxString& display) const;

    wxTextCtrl* GetTemplateEdit() const { return m_pTemplate; }
    wxCheckBox* GetDefaultCheck() const { return m_pDefault; }
    wxTreeCtrl* GetTree() const { return m_pTree; }
    wxTextCtrl* GetExample() const { return m_pExample; }

    // Opens a help topic; installed by the main window.
    static std::function<void(int topic)> s_ShowHelp;

private:
    void FillTree();
    void UpdateTemplateEdit();
    void UpdateExample();
    const CFieldArray& Fields() const;

    const CProtocolEditorContext& m_Experiment;
    const CProtocol& m_Protocol;
    const CFieldArray* m_pFields;
    // Display form while editing, tag form after OK.
    wxString m_strTemplate;
    bool m_bUpdating = false;
    wxTextCtrl* m_pTemplate = nullptr;
    wxCheckBox* m_pDefault = nullptr;
    wxTreeCtrl* m_pTree = nullptr;
    wxTextCtrl* m_pExample = nullptr;
};
