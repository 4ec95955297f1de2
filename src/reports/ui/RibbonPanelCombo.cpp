/*
 * Lays out a ribbon panel that holds a combo box and its buttons. The panel's sizer works out no
 * positions itself: it collects its children's sizes in order and asks the static PlaceElements
 * for their places, both to report the minimum size and to move the children. The order of the
 * AddElement calls therefore decides the layout, the first element being taken as the combo.
 */
#include "reports/ui/RibbonPanelCombo.h"

#include <wx/ribbon/buttonbar.h>
#include <wx/sizer.h>

#include <algorithm>

namespace
{

constexpr int kMargin = 2;

class CComboPanelSizer : public wxSizer
{
public:
    wxSize CalcMin() override
    {
        int width = 0;
        const std::vector<wxPoint> places = CMyRibbonPanelCombo::PlaceElements(Sizes(), width);
        int height = 0;
        const std::vector<wxSize> sizes = Sizes();
        for (std::size_t i = 0; i < places.size(); ++i)
            height = std::max(height, places[i].y + sizes[i].y);
        return wxSize(width + 2 * kMargin, height + 2 * kMargin);
    }

    // The size offered is ignored: elements keep their own sizes and places, so spare room stays
    // empty at the right and bottom.
    void RepositionChildren(const wxSize&) override
    {
        int width = 0;
        const std::vector<wxSize> sizes = Sizes();
        const std::vector<wxPoint> places = CMyRibbonPanelCombo::PlaceElements(sizes, width);
        std::size_t i = 0;
        for (wxSizerItem* item : GetChildren())
        {
            if (i >= places.size())
                break;
            item->SetDimension(m_position + wxPoint(kMargin, kMargin) + places[i], sizes[i]);
            ++i;
        }
    }

private:
    std::vector<wxSize> Sizes() const
    {
        std::vector<wxSize> sizes;
        for (const wxSizerItem* item : GetChildren())
            sizes.push_back(SizeOf(*item));
        return sizes;
    }

    static wxSize SizeOf(const wxSizerItem& item)
    {
        wxWindow* window = item.GetWindow();
        if (!window)
            return item.GetMinSize();
        // A bar of one button is as big as its button; its own size is that of a whole column.
        if (auto* bar = dynamic_cast<wxRibbonButtonBar*>(window); bar && bar->GetButtonCount() == 1)
        {
            const wxRect button = bar->GetItemRect(bar->GetItemId(bar->GetItem(0)));
            // With an empty rectangle there is no button size to use, and the bar's best size
            // serves instead.
            if (!button.IsEmpty())
                return button.GetSize();
        }
        return window->GetBestSize();
    }
};

} // namespace

CMyRibbonPanelCombo::CMyRibbonPanelCombo(wxWindow* parent, const wxString& label, const wxBitmap& icon,
                                         long style)
    : wxRibbonPanel(parent, wxID_ANY, label, icon, wxDefaultPosition, wxDefaultSize, style)
{
    SetSizer(new CComboPanelSizer);
}

void CMyRibbonPanelCombo::AddElement(wxWindow* element)
{
    GetSizer()->Add(element);
}

// For a combo of 120x24 and four buttons of 50x22, b and c are both 100, width is 120, and the
// places are (0,0), (0,24), (60,24), (0,46) and (60,46).
std::vector<wxPoint> CMyRibbonPanelCombo::PlaceElements(const std::vector<wxSize>& sizes, int& width)
{
    const std::size_t n = sizes.size();
    std::vector<wxPoint> places(n);
    width = 0;
    if (n == 0)
        return places;
    // The widest of the combo, the second row and the third.
    const int a = sizes[0].x;
    int b = 0;
    int c = 0;
    if (n < 4)
    {
        b = n > 1 ? sizes[1].x : 0;
        c = n > 2 ? sizes[n - 1].x : 0;
    }
    else
    {
        b = sizes[1].x + sizes[2].x;
        for (std::size_t i = 3; i < n; ++i)
            c += sizes[i].x;
    }
    width = std::max({a, b, c});
    int y = sizes[0].y;
    // Two elements: the button goes to the third row.
    if (n == 2)
        y += sizes[0].y;
    for (std::size_t i = 1; i < n; ++i)
    {
        // Three elements are stacked at the left. From four on, even indexes start at half the
        // width, and y moves down only after index 2, when the second row is full.
        const int x = n == 3 ? 0 : (i % 2 == 0 ? width / 2 : 0);
        places[i] = wxPoint(x, y);
        if (n < 4 || i == 2)
            y += sizes[i].y;
    }
    return places;
}
