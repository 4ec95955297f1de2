#include "diagram/ui/UMLLinkPropertyDialog.h"

#include "diagram/UMLEntityContainer.h"
#include "diagram/UMLLineSegment.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/fontdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{
constexpr int kTypeIds[CUMLLinkPropertyDialog::kLinkTypes] = {
    CUMLLinkPropertyDialog::IDC_ASSOCIATION, CUMLLinkPropertyDialog::IDC_DEPENDENCY,
    CUMLLinkPropertyDialog::IDC_INHERITANCE, CUMLLinkPropertyDialog::IDC_COMPOSITION,
    CUMLLinkPropertyDialog::IDC_PART_OF,     CUMLLinkPropertyDialog::IDC_INVISIBLE,
    CUMLLinkPropertyDialog::IDC_INTERFACE};
const char* const kTypeTexts[CUMLLinkPropertyDialog::kLinkTypes] = {
    "Association", "Dependency", "Inheritance", "Composition", "Part of", "Invisible", "Interface"};
} // namespace

CUMLLinkPropertyDialog::CUMLLinkPropertyDialog() : CDiagramPropertyDlg(IDD) {}

CUMLLineSegment* CUMLLinkPropertyDialog::Segment() const
{
    return dynamic_cast<CUMLLineSegment*>(GetEntity());
}

void CUMLLinkPropertyDialog::BuildControls()
{
    const int gap = FromDIP(6);
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* titleRow = new wxBoxSizer(wxHORIZONTAL);
    titleRow->Add(new wxStaticText(this, IDC_TITLE_LABEL, "Segment title"), 0,
                  wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    m_pTitle = new wxComboBox(this, IDC_TITLE, wxString(), wxDefaultPosition, FromDIP(wxSize(260, -1)));
    titleRow->Add(m_pTitle, 1, wxALIGN_CENTER_VERTICAL);
    top->Add(titleRow, 0, wxEXPAND | wxALL, gap);

    auto* labels = new wxBoxSizer(wxHORIZONTAL);
    auto* startBox = new wxStaticBoxSizer(new wxStaticBox(this, IDC_START_BOX, "Start label"), wxVERTICAL);
    m_pStartLabel = new wxTextCtrl(startBox->GetStaticBox(), IDC_START_LABEL, wxString(), wxDefaultPosition,
                                   FromDIP(wxSize(150, -1)));
    m_pSecondStartLabel = new wxTextCtrl(startBox->GetStaticBox(), IDC_SECOND_START_LABEL, wxString(),
                                         wxDefaultPosition, FromDIP(wxSize(150, -1)));
    startBox->Add(m_pStartLabel, 0, wxEXPAND | wxALL, gap);
    startBox->Add(m_pSecondStartLabel, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    auto* endBox = new wxStaticBoxSizer(new wxStaticBox(this, IDC_END_BOX, "End label"), wxVERTICAL);
    m_pEndLabel = new wxTextCtrl(endBox->GetStaticBox(), IDC_END_LABEL, wxString(), wxDefaultPosition,
                                 FromDIP(wxSize(150, -1)));
    m_pSecondEndLabel = new wxTextCtrl(endBox->GetStaticBox(), IDC_SECOND_END_LABEL, wxString(),
                                       wxDefaultPosition, FromDIP(wxSize(150, -1)));
    endBox->Add(m_pEndLabel, 0, wxEXPAND | wxALL, gap);
    endBox->Add(m_pSecondEndLabel, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    labels->Add(startBox, 1, wxEXPAND | wxRIGHT, gap);
    labels->Add(endBox, 1, wxEXPAND);
    top->Add(labels, 0, wxEXPAND | wxLEFT | wxRIGHT, gap);

    auto* typeBox = new wxStaticBoxSizer(new wxStaticBox(this, IDC_TYPE_BOX, "Link type"), wxVERTICAL);
    auto* types = new wxGridSizer(2, gap, gap * 2);
    for (int i = 0; i < kLinkTypes; ++i)
    {
        m_pType[i] = new wxRadioButton(typeBox->GetStaticBox(), kTypeIds[i], kTypeTexts[i], wxDefaultPosition,
                                       wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        types->Add(m_pType[i], 0, wxALIGN_CENTER_VERTICAL);
    }
    typeBox->Add(types, 0, wxEXPAND | wxALL, gap);
    m_pDirectional = new wxCheckBox(typeBox->GetStaticBox(), IDC_DIRECTIONAL, "Uni-directional");
    typeBox->Add(m_pDirectional, 0, wxLEFT | wxRIGHT | wxBOTTOM, gap);
    top->Add(typeBox, 0, wxEXPAND | wxALL, gap);

    auto* font = new wxButton(this, IDC_FONT, "Font...");
    font->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnFont(); });
    top->Add(font, 0, wxLEFT | wxRIGHT, gap);
    top->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL), 0, wxEXPAND | wxALL, gap);
    SetInitialFocus(m_pTitle);
    FinishLayout(top);
}

CUMLLinkPropertyDialog::eLinkType CUMLLinkPropertyDialog::LinkTypeOfStyle(int style)
{
    if ((style & STYLE_ARROWHEAD) != 0 && (style & STYLE_DASHED) != 0)
        return kInterface;
    if ((style & STYLE_INVISIBLE) != 0)
        return kInvisible;
    if ((style & STYLE_CIRCLECROSS) != 0)
        return kPartOf;
    if ((style & STYLE_FILLED_DIAMOND) != 0)
        return kComposition;
    if ((style & STYLE_ARROWHEAD) != 0)
        return kInheritance;
    if ((style & STYLE_DASHED) != 0)
        return kDependency;
    return kAssociation;
}

CUMLLinkPropertyDialog::eLinkType CUMLLinkPropertyDialog::GetLinkType() const
{
    for (int i = 0; i < kLinkTypes; ++i)
        if (m_pType[i] != nullptr && m_pType[i]->GetValue())
            return static_cast<eLinkType>(i);
    return kAssociation;
}

void CUMLLinkPropertyDialog::SetLinkType(eLinkType type)
{
    if (m_pType[type] != nullptr)
        m_pType[type]->SetValue(true);
}

void CUMLLinkPropertyDialog::SetValues()
{
    CUMLLineSegment* segment = Segment();
    if (segment == nullptr || m_pTitle == nullptr)
        return;
    m_pTitle->SetValue(segment->GetTitle());
    m_pStartLabel->SetValue(segment->m_startLabel);
    m_pSecondStartLabel->SetValue(segment->m_secondaryStartLabel);
    m_pEndLabel->SetValue(segment->m_endLabel);
    m_pSecondEndLabel->SetValue(segment->m_secondaryEndLabel);
    int style = segment->GetStyle();
    if (auto* container = dynamic_cast<CUMLEntityContainer*>(segment->GetParent()))
    {
        style |= container->GetFirstSegment(segment)->GetStyle();
        style |= container->GetLastSegment(segment)->GetStyle();
    }
    SetLinkType(LinkTypeOfStyle(style));
    m_pDirectional->SetValue((style & STYLE_FILLED_ARROWHEAD) != 0);
    m_strFont = segment->GetFont();
}

bool CUMLLinkPropertyDialog::ApplyValues()
{
    CUMLLineSegment* segment = Segment();
    if (segment == nullptr)
        return true;
    segment->m_startLabel = m_pStartLabel->GetValue();
    segment->m_secondaryStartLabel = m_pSecondStartLabel->GetValue();
    segment->m_endLabel = m_pEndLabel->GetValue();
    segment->m_secondaryEndLabel = m_pSecondEndLabel->GetValue();
    segment->SetTitle(m_pTitle->GetValue());
    if (!m_strFont.empty())
        segment->SetFont(m_strFont);
    static constexpr int kStyles[kLinkTypes] = {0,
                                                STYLE_DASHED,
                                                STYLE_ARROWHEAD,
                                                STYLE_FILLED_DIAMOND,
                                                STYLE_CIRCLECROSS,
                                                STYLE_INVISIBLE,
                                                STYLE_ARROWHEAD};
    const eLinkType type = GetLinkType();
    segment->SetLineStyle(kStyles[type]);
    if (type == kInterface)
        segment->AddLineStyle(STYLE_DASHED);
    if (m_pDirectional->GetValue())
        segment->AddLineStyle(STYLE_FILLED_ARROWHEAD);
    return true;
}

void CUMLLinkPropertyDialog::OnFont()
{
    wxFontData data;
    data.EnableEffects(true);
    data.SetInitialFont(wxFont(wxFontInfo(12).FaceName(m_strFont.empty() ? wxString("Arial") : m_strFont)));
    wxFontDialog dialog(this, data);
    if (dialog.ShowModal() == IDOK)
        m_strFont = dialog.GetFontData().GetChosenFont().GetFaceName();
}
