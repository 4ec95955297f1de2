#pragma once

// The controls that choose an animal size: a size combo, and for a customised size two bounds
// with their spins and a range slider, or the class's range text in their place. Made in a
// parent window into a sizer by the dialog or page that holds them; they live with that parent.

#include <wx/string.h>

#include <functional>
#include <vector>

class CMyEdit;
class CRangeSlider;
class CReadOnlyCB;
class wxSizer;
class wxSpinButton;
class wxStaticText;
class wxWindow;

class CAnimalSizeControls
{
public:
    enum
    {
        IDC_SIZE = 1087,
        IDC_SIZE_LABEL = 1230,
        IDC_MIN = 1043,
        IDC_MIN_SPIN = 1075,
        IDC_MIN_LABEL = 1140,
        IDC_MAX = 1044,
        IDC_MAX_SPIN = 1076,
        IDC_MAX_LABEL = 1141,
        IDC_RANGE = 1036,
        IDC_RANGE_TEXT = 1048,
    };
    static constexpr int kRangeMax = 600;

    // sizer: receives the size row, the bounds, the slider and the class text, in that order.
    CAnimalSizeControls(wxWindow* parent, wxSizer* sizer, int gap);

    // The custom controls shown, or the range text of the class (empty outside 0..7).
    void ShowCustom(bool custom, int sizeClass);
    // Slider, spins and edits on low..high.
    void SetRange(int low, int high);
    // The spins and edits follow the slider.
    void OnRangeChanged();
    // The spins: low (isMin) or high bound moved by delta, the other pushed or pulled along.
    void MoveRangeBound(bool isMin, int delta);

    CReadOnlyCB* m_pSize = nullptr;
    CMyEdit* m_pMin = nullptr;
    CMyEdit* m_pMax = nullptr;
    wxSpinButton* m_pMinSpin = nullptr;
    wxSpinButton* m_pMaxSpin = nullptr;
    CRangeSlider* m_pRange = nullptr;
    wxStaticText* m_pRangeText = nullptr;
    // Shown only for a customised size.
    std::vector<wxWindow*> m_CustomControls;
    // The size combo's selection changed.
    std::function<void()> m_OnSizeChosen;
};
