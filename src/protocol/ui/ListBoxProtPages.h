#pragma once

// The protocol editor's drawn page list: each entry an icon, indented by its level, then its text;
// the entry under the mouse is drawn hot. Each entry's data packs its page, stage, icon and level.
// The editor makes it hidden beside its icon list, which is the one shown. User-interface thread.

#include <opencv2/core.hpp>
#include <wx/bitmap.h>
#include <wx/vlbox.h>

#include <cstdint>
#include <vector>

// What one entry's data holds: bits 0-15 the page, 16-31 the stage (kNoStage when the entry
// belongs to none), 32-47 the icon, 48-55 the indent level.
struct tProtPageEntry
{
    static constexpr int kNoStage = 0xFFFF;
    int m_nPage = 0;
    int m_nStage = kNoStage;
    int m_nIcon = 0;
    int m_nLevel = 0;

    std::uint64_t Pack() const;
    static tProtPageEntry Unpack(std::uint64_t data);
};

class CListBoxProtPages : public wxVListBox
{
public:
    enum
    {
        IDC = 1679
    };

    // icons: the strip of square icons side by side, each as wide as the strip is high; may be
    // empty. look: the interface look the hot entry is drawn in.
    CListBoxProtPages(wxWindow* parent, const cv::Mat& icons, int look);

    void AddEntry(const wxString& text, std::uint64_t data);
    // Every entry from index on goes.
    void RemoveEntriesFrom(size_t index);
    size_t GetEntryCount() const { return m_Entries.size(); }
    const wxString& GetEntryText(size_t index) const { return m_Entries[index].m_strText; }
    void SetEntryText(size_t index, const wxString& text);
    std::uint64_t GetEntryData(size_t index) const { return m_Entries[index].m_nData; }
    // -1 when the mouse is over no entry.
    int GetHot() const { return m_nHot; }
    int GetIconSize() const { return m_nIconSize; }
    // The entry's height: 1.5 lines of text and 4 pixels, at least the icon and 10 pixels.
    wxCoord OnMeasureItem(size_t index) const override;

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t index) const override;
    void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t index) const override;

private:
    struct tEntry
    {
        wxString m_strText;
        std::uint64_t m_nData = 0;
    };

    void SetHot(int index);

    std::vector<tEntry> m_Entries;
    std::vector<wxBitmap> m_Icons;
    int m_nIconSize = 0;
    int m_nLook;
    int m_nHot = -1;
    mutable int m_nTextHeight = -1;
};
