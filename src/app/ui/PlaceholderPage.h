#pragma once

#include <wx/panel.h>

class wxStaticText;

// Stands where a page's content will be: only the program's version at the bottom right.
class CViewDummy : public wxPanel
{
public:
    static constexpr int kRightMargin = 20;

    CViewDummy(wxWindow* parent, wxWindowID id = wxID_ANY);

    wxStaticText* GetVersionText() const { return m_pVersion; }

private:
    void OnSize(wxSizeEvent& event);
    void PlaceVersion();

    wxStaticText* m_pVersion = nullptr;
};
