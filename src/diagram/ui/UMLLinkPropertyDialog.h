#pragma once

#include "diagram/ui/DiagramPropertyDlg.h"

class CUMLLineSegment;
class wxCheckBox;
class wxComboBox;
class wxRadioButton;
class wxTextCtrl;

// Edits one link segment: its title, the four labels, the kind of link (a line style of the
// whole line) and the font face. Modeless, as every property dialog.
class CUMLLinkPropertyDialog : public CDiagramPropertyDlg
{
public:
    enum
    {
        IDD = 132,
        IDC_TITLE = 1000,
        IDC_FONT = 1008,
        IDC_ASSOCIATION = 1010,
        IDC_DIRECTIONAL = 1011,
        IDC_START_LABEL = 1012,
        IDC_END_LABEL = 1013,
        IDC_SECOND_START_LABEL = 1017,
        IDC_SECOND_END_LABEL = 1018,
        IDC_DEPENDENCY = 1019,
        IDC_INHERITANCE = 1020,
        IDC_COMPOSITION = 1021,
        IDC_PART_OF = 1022,
        IDC_INVISIBLE = 1023,
        IDC_INTERFACE = 1024,
        IDC_TITLE_LABEL = 1030,
        IDC_START_BOX = 1031,
        IDC_END_BOX = 1032,
        IDC_TYPE_BOX = 1033
    };
    // The kinds of link in the order of their buttons.
    enum eLinkType
    {
        kAssociation,
        kDependency,
        kInheritance,
        kComposition,
        kPartOf,
        kInvisible,
        kInterface,
        kLinkTypes
    };

    CUMLLinkPropertyDialog();

    void SetValues() override;
    // The kind a style shows as, from the or of the segment's, its first and its last segment's.
    static eLinkType LinkTypeOfStyle(int style);
    eLinkType GetLinkType() const;
    void SetLinkType(eLinkType type);
    // The face the font button chose, kept until OK.
    void SetChosenFont(const wxString& face) { m_strFont = face; }
    wxString GetChosenFont() const { return m_strFont; }

    wxComboBox* m_pTitle = nullptr;
    wxTextCtrl* m_pStartLabel = nullptr;
    wxTextCtrl* m_pSecondStartLabel = nullptr;
    wxTextCtrl* m_pEndLabel = nullptr;
    wxTextCtrl* m_pSecondEndLabel = nullptr;
    wxRadioButton* m_pType[kLinkTypes] = {};
    wxCheckBox* m_pDirectional = nullptr;

protected:
    void BuildControls() override;
    bool ApplyValues() override;
    wxString DefaultTitle() const override { return "Link properties"; }

private:
    CUMLLineSegment* Segment() const;
    void OnFont();

    wxString m_strFont;
};
