#include "controls/FilenameEdit.h"

#include <wx/control.h>
#include <wx/dcclient.h>

CFilenameEdit::CFilenameEdit(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxTextCtrl(parent, id, wxString(), pos, size, wxTE_READONLY)
{
    Bind(wxEVT_SIZE,
         [this](wxSizeEvent& event)
         {
             event.Skip();
             ShowShortened();
         });
}

void CFilenameEdit::SetPath(const wxString& path)
{
    m_strPath = path;
    SetToolTip(path);
    ShowShortened();
}

void CFilenameEdit::ShowShortened()
{
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    // The field's own frame and margins take some of its width: what the toolkit adds around text.
    const int width = GetSize().x - (GetSizeFromTextSize(1).x - 1);
    ChangeValue(wxControl::Ellipsize(m_strPath, dc, wxELLIPSIZE_MIDDLE, std::max(width, 0)));
}
