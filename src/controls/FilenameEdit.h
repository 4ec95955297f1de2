#pragma once

#include <wx/textctrl.h>

// A read-only field that shows a file path shortened in its middle to its width, with the whole
// path as its tooltip.
class CFilenameEdit : public wxTextCtrl
{
public:
    CFilenameEdit(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize);

    void SetPath(const wxString& path);
    const wxString& GetPath() const { return m_strPath; }

private:
    void ShowShortened();

    wxString m_strPath;
};
