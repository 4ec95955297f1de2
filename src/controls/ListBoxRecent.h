#pragma once

#include <wx/bitmap.h>
#include <wx/vlbox.h>

#include <vector>

// The home page's list of recent experiments: per file an icon, its name in bold with its size,
// and its folder below.
class CListBoxRecent : public wxVListBox
{
public:
    CListBoxRecent(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize);

    // Full paths, most recent first.
    void SetFiles(const std::vector<wxString>& paths);
    const std::vector<wxString>& GetFiles() const { return m_Files; }
    // The picture beside every file; an empty one keeps the present one.
    void SetIcon(const wxBitmap& icon);
    const wxBitmap& GetIcon() const { return m_Icon; }

    // "( %.0f KB )" of the file's size, empty when the file is not there.
    static wxString SizeText(const wxString& path);
    // The name without folder and extension, and the folder.
    static wxString NameOf(const wxString& path);
    static wxString FolderOf(const wxString& path);

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
    wxCoord OnMeasureItem(size_t n) const override;
    void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const override;

private:
    int LineHeight(bool bold) const;

    std::vector<wxString> m_Files;
    wxBitmap m_Icon;
};
