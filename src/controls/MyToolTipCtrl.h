#pragma once

#include "controls/RichToolTip.h"

// The tooltip of the picture, the charts, the grids and the lists: an icon chosen by the owner
// and, for the results chart, the description of the test under the mouse.
class CMyToolTipCtrl : public CRichToolTip
{
public:
    explicit CMyToolTipCtrl(wxWindow* owner) : CRichToolTip(owner) {}

    // A bitmap of the resource folder, drawn at the icon size.
    void SetIconId(int id);
    void SetIconSize(int size) { m_nIconSize = size; }
    // The description of a test, its lines separated by "\r\n".
    void SetTestText(const wxString& text);
    const wxString& GetTestText() const { return m_strTestText; }

private:
    int m_nIconSize = 20;
    wxString m_strTestText;
};
