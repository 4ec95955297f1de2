/*
 * Edits the detection settings of the current test with the result visible in the picture. One
 * parameter record, m_params, is shared by pointer with five method pages; a change in the
 * controls is written to it and Apply hands it to the video engine. SetParams loads a record and
 * ApplyMode swaps the page and the picture's mouse mode. The test's own record is replaced only
 * when an analysis starts, when a save succeeds or when the entry state is restored. The ways out
 * all end in Leave, which gives the engine back the test's own detection, so the test must be up
 * to date before it runs.
 */
#include "detect/ui/ViewDetection.h"

#include "animals/Animal.h"
#include "controls/RangeSlider.h"
#include "controls/ReadOnlyCB.h"
#include "controls/Translate.h"
#include "core/AppCore.h"
#include "detect/DetectionRanges.h"
#include "detect/PickParams.h"
#include "detect/ReferenceRecipe.h"
#include "detect/ui/DetectionDialogs.h"
#include "detect/ui/ViewDetectPages.h"
#include "experiment/ExperimentDb.h"
#include "experiment/ReferenceImage.h"
#include "experiment/TestRecord.h"
#include "experiment/TestRows.h"
#include "experiment/TestViewContext.h"
#include "platform/AppMessage.h"
#include "platform/UiServices.h"
#include "protocol/ProtocolFlowRunner.h"
#include "video/VideoEngine.h"
#include "video/ui/MyPict.h"

#include "LangIds.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstddef>
#include <ctime>
#include <iterator>

namespace
{

// Upper end of the size slider and of both spins. The number fields are not held to it: a stored
// maximum of 250 shows as 250 in the field while its spin is clamped to 200.
constexpr int kSizeSliderMax = 200;

// Value of m_nSizeFilter for each combo entry: 0 no filter, 1 the animal's size, 2 the range set
// by hand. The two arrays run in parallel, so an entry added to one needs its partner at the same
// index in the other.
const int kSizeFilters[] = {0, 1, 2};
const int kSizeFilterTexts[] = {IDS_SIZE_FILTER_NONE, IDS_SIZE_FILTER_WEIGHT, IDS_SIZE_FILTER_CUSTOM};

void SetInt(wxTextCtrl* edit, int value)
{
    // ChangeValue, unlike SetValue, sends no text event, so filling a field from code cannot be
    // taken for user input.
    edit->ChangeValue(wxString::Format("%d", value));
}

} // namespace

// Order of the modes in the combo, which need not be their numeric order. The combo is filled from
// this list and its index is translated through it in both directions, so reordering here is
// enough.
const std::vector<DetectionMode>& CViewDetection::ModeOrder()
{
    using M = DetectionMode;
    static const std::vector<DetectionMode> order = {
        M::Automatic, M::Grey, M::Difference, M::AdvancedDifference, M::SimplifiedColour, M::FullColour};
    return order;
}

CViewDetection::CViewDetection(wxWindow* parent, const tDetectionHost& host)
    : wxPanel(parent, IDD), m_host(host)
{
    const int gap = FromDIP(6);
    auto* modeLabel = new wxStaticText(this, IDC_MODE_LABEL, "Mode :");
    // Wide enough for the longest mode name in French.
    m_pMode = new CReadOnlyCB(this, IDC_MODE, wxDefaultPosition, FromDIP(wxSize(250, -1)));
    m_pImport = new wxButton(this, IDC_IMPORT, "Import");
    auto* modeRow = new wxBoxSizer(wxHORIZONTAL);
    modeRow->Add(modeLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    modeRow->Add(m_pMode, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    modeRow->Add(m_pImport, 0, wxALIGN_CENTER_VERTICAL);

    // Each page keeps a copy of this callback and the address of m_params. The record must
    // therefore stay where it is; loading new settings assigns to it in place.
    const auto apply = [this] { Apply(); };
    m_pGray = new CViewDetectGray(this, &m_params, apply);
    m_pColor = new CViewDetectColor(this, &m_params, apply);
    m_pHsv = new CViewDetectRgbOrHsv(this, &m_params, apply);
    m_pImgDiff = new CViewDetectImgDiff(this, &m_params, apply, m_host);
    m_pAuto = new CViewDetectAuto(this, &m_params, apply, m_host);
    m_pPages = new wxBoxSizer(wxVERTICAL);
    for (CViewDetectPage* page :
         {static_cast<CViewDetectPage*>(m_pGray), static_cast<CViewDetectPage*>(m_pColor),
          static_cast<CViewDetectPage*>(m_pHsv), static_cast<CViewDetectPage*>(m_pImgDiff),
          static_cast<CViewDetectPage*>(m_pAuto)})
    {
        m_pPages->Add(page, 0, wxEXPAND);
        // All pages start hidden, so GetShownPage returns null until ApplyMode has shown the first
        // one.
        page->Hide();
    }

    auto* sizeGroup =
        new wxStaticBoxSizer(new wxStaticBox(this, IDC_SIZE_GROUP, " Filter by size "), wxVERTICAL);
    wxWindow* box = sizeGroup->GetStaticBox();
    m_pSizeFilter = new CReadOnlyCB(box, IDC_SIZE_FILTER, wxDefaultPosition, FromDIP(wxSize(260, -1)));
    m_pSizeText = new wxStaticText(box, IDC_SIZE_TEXT, "20 < Animal size < 100");
    m_pEditAnimal = new wxBitmapButton(box, IDC_EDIT_ANIMAL, DetectionBitmap(327));
    m_pRange = new CRangeSlider(box, IDC_RANGE, wxDefaultPosition, FromDIP(wxSize(240, 28)));
    m_pRange->SetChannelBitmaps();
    m_pRange->SetThumbBitmap();
    m_pRange->m_nMin = 0;
    m_pRange->m_nMax = kSizeSliderMax;
    m_pRange->m_nThumbOffset = 10;
    // The slider's only zone: its two ends are the smallest and largest size, read back later as
    // m_Zones[0].
    m_pRange->AddZone(0, 100);
    m_pMinLabel = new wxStaticText(box, IDC_MIN_LABEL, "Min (cm²)");
    m_pMaxLabel = new wxStaticText(box, IDC_MAX_LABEL, "Max (cm²)");
    // Read-only, so the sizes change by slider or spin alone and no typed text has to be parsed or
    // checked.
    m_pMin = new wxTextCtrl(box, IDC_MIN, "0", wxDefaultPosition, FromDIP(wxSize(44, -1)),
                            wxTE_READONLY | wxTE_RIGHT);
    m_pMax = new wxTextCtrl(box, IDC_MAX, "0", wxDefaultPosition, FromDIP(wxSize(44, -1)),
                            wxTE_READONLY | wxTE_RIGHT);
    m_pMinSpin = new wxSpinButton(box, IDC_MIN_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    m_pMaxSpin = new wxSpinButton(box, IDC_MAX_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    m_pMinSpin->SetRange(0, kSizeSliderMax);
    m_pMaxSpin->SetRange(0, kSizeSliderMax);
    auto* animalRow = new wxBoxSizer(wxHORIZONTAL);
    animalRow->Add(m_pSizeText, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    animalRow->Add(m_pEditAnimal, 0, wxALIGN_CENTER_VERTICAL);
    auto* numbers = new wxBoxSizer(wxHORIZONTAL);
    numbers->Add(m_pMinLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap / 2);
    numbers->Add(m_pMin, 0, wxALIGN_CENTER_VERTICAL);
    numbers->Add(m_pMinSpin, 0, wxALIGN_CENTER_VERTICAL);
    numbers->AddStretchSpacer();
    numbers->Add(m_pMaxLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap / 2);
    numbers->Add(m_pMax, 0, wxALIGN_CENTER_VERTICAL);
    numbers->Add(m_pMaxSpin, 0, wxALIGN_CENTER_VERTICAL);
    sizeGroup->Add(m_pSizeFilter, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, gap);
    sizeGroup->Add(animalRow, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    sizeGroup->Add(m_pRange, 0, wxEXPAND | wxLEFT | wxRIGHT, gap);
    sizeGroup->Add(numbers, 0, wxEXPAND | wxALL, gap);

    m_pAnalyse = new wxButton(this, IDC_ANALYSE, "Analyse");
    m_pStop = new wxButton(this, IDC_STOP, "Stop");
    // Analyse and Stop share one place in the row: EnableEditing shows one and hides the other.
    m_pStop->Hide();
    auto* analyseRow = new wxBoxSizer(wxHORIZONTAL);
    analyseRow->Add(m_pAnalyse, 0);
    analyseRow->Add(m_pStop, 0);

    m_pHelp = new wxButton(this, IDC_HELP, "Help");
    m_pOk = new wxButton(this, IDOK, "OK");
    m_pCancel = new wxButton(this, IDCANCEL, "Cancel");
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(m_pHelp, 0, wxRIGHT, gap);
    buttons->Add(m_pOk, 0, wxRIGHT, gap);
    buttons->Add(m_pCancel, 0);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(modeRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, gap);
    top->Add(m_pPages, 0, wxEXPAND | wxLEFT | wxRIGHT, gap);
    top->Add(sizeGroup, 0, wxEXPAND | wxALL, gap);
    top->Add(analyseRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, gap);
    top->AddStretchSpacer();
    top->Add(buttons, 0, wxEXPAND | wxALL, gap);
    SetSizer(top);

    // Appended in table order, because the handlers use the selected index directly to look up the
    // filter or the mode.
    for (const int text : kSizeFilterTexts)
        m_pSizeFilter->Append(LangString(text));
    for (const DetectionMode mode : ModeOrder())
        m_pMode->Append(GetDetectionModeName(mode));

    m_pMode->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { ApplyMode(); });
    m_pSizeFilter->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnSizeFilterChanged(); });
    m_pOk->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SaveSettings(); });
    m_pCancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CheckUnsavedChanges(true); });
    m_pImport->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnImport(); });
    m_pEditAnimal->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnEditAnimal(); });
    m_pAnalyse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAnalyse(); });
    m_pStop->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnStop(); });
    m_pHelp->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnHelp(); });
    // The spins act as plain step buttons: their handlers ignore the spin's own position and move
    // the slider's value by one.
    m_pMinSpin->Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) { StepSizeRange(true, 1); });
    m_pMinSpin->Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) { StepSizeRange(true, -1); });
    m_pMaxSpin->Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) { StepSizeRange(false, 1); });
    m_pMaxSpin->Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) { StepSizeRange(false, -1); });
    // The slider tells its parent, the size box.
    box->Bind(platform::EVT_APP_MESSAGE,
              [this](wxThreadEvent& event)
              {
                  // Both messages are handled, the one during the drag and the one at its end, so
                  // the detection follows the thumb while it moves.
                  const platform::AppMessage message = platform::GetAppMessage(event);
                  if ((message.message == WM_RANGESLIDER_MOVING || message.message == WM_RANGESLIDER_MOVED) &&
                      message.wParam == IDC_RANGE)
                      OnSizeRangeChanged();
              });
    // Comes last because it touches the controls and all five pages, which must exist by then. It
    // also gives the mode combo its first selection.
    ApplyLanguage();
}

void CViewDetection::ApplyLanguage()
{
    TranslateDialog(AppCore().m_LangDb, this, IDD);
    // Both selections are read before the entries are rewritten and set again afterwards, so a
    // language change keeps the user's choice. With nothing selected yet the mode falls back to
    // the first entry. Only the combos are touched here, not m_params.
    const std::optional<DetectionMode> mode = SelectedMode();
    for (size_t i = 0; i < ModeOrder().size(); ++i)
        m_pMode->SetString(static_cast<unsigned>(i), GetDetectionModeName(ModeOrder()[i]));
    const int filter = m_pSizeFilter->GetSelection();
    for (size_t i = 0; i < std::size(kSizeFilterTexts); ++i)
        m_pSizeFilter->SetString(static_cast<unsigned>(i), LangString(kSizeFilterTexts[i]));
    m_pSizeFilter->SetSelection(filter);
    SelectMode(mode.value_or(ModeOrder()[0]));
    m_pGray->ApplyLanguage();
    m_pColor->ApplyLanguage();
    m_pHsv->ApplyLanguage();
    m_pImgDiff->ApplyLanguage();
    m_pAuto->ApplyLanguage();
    m_pEditAnimal->SetToolTip(LangString(IDS_EDIT));
    UpdateAnimalSizeText();
    Layout();
}

// Parent for dialogs: the host's main window, or this view if the host gives none. The cast is
// needed because wxWidgets takes a non-const parent.
wxWindow* CViewDetection::Owner() const
{
    wxWindow* owner = m_host.m_mainWindow ? m_host.m_mainWindow() : nullptr;
    return owner != nullptr ? owner : const_cast<CViewDetection*>(this);
}

// Asked from the host at every use rather than kept, and null when there is no engine, so each
// caller has to test the result.
CVideoEngine* CViewDetection::Engine() const
{
    return m_host.m_engine ? m_host.m_engine() : nullptr;
}

void CViewDetection::SelectMode(DetectionMode mode)
{
    const auto& order = ModeOrder();
    const auto it = std::find(order.begin(), order.end(), mode);
    // A mode the combo does not offer, such as None, selects index 0, Automatic. In SetParams the
    // following ApplyMode reads the combo back, so the record then becomes Automatic too.
    m_pMode->SetSelection(it == order.end() ? 0 : static_cast<int>(it - order.begin()));
}

CViewDetectPage* CViewDetection::PageOf(DetectionMode mode) const
{
    // Indexed by mode; the difference page for None, which the combo never offers.
    CViewDetectPage* const pages[] = {m_pAuto, m_pGray, m_pColor, m_pHsv, m_pImgDiff, m_pImgDiff, m_pImgDiff};
    // Stops the build when a mode is added before None without a page in the table, which would
    // otherwise shift or shorten the lookup.
    static_assert(sizeof(pages) / sizeof(pages[0]) == static_cast<std::size_t>(DetectionMode::None) + 1);
    const auto index = static_cast<std::size_t>(mode);
    return index < std::size(pages) ? pages[index] : m_pImgDiff;
}

// Empty when the combo has no selection, so that callers can tell this from the first mode.
std::optional<DetectionMode> CViewDetection::SelectedMode() const
{
    const int selection = m_pMode->GetSelection();
    if (selection < 0 || selection >= static_cast<int>(ModeOrder().size()))
        return std::nullopt;
    return ModeOrder()[static_cast<size_t>(selection)];
}

// IsShown tells the page's own state, not that of its parents, so the page is found even while the
// whole view is hidden.
CViewDetectPage* CViewDetection::GetShownPage() const
{
    for (CViewDetectPage* page :
         {static_cast<CViewDetectPage*>(m_pGray), static_cast<CViewDetectPage*>(m_pColor),
          static_cast<CViewDetectPage*>(m_pHsv), static_cast<CViewDetectPage*>(m_pImgDiff),
          static_cast<CViewDetectPage*>(m_pAuto)})
        if (page->IsShown())
            return page;
    return nullptr;
}

void CViewDetection::Apply()
{
    CVideoEngine* engine = Engine();
    if (engine == nullptr)
        return;
    wxBusyCursor wait;
    tAnimalArea animal;
    // Without an experiment the animal area keeps its default values. Otherwise it is resolved
    // anew on each call, so an edited animal takes effect without a change in m_params.
    if (CTestViewContext* experiment = m_host.m_pExperiment)
        animal = ResolveTestDetection(&experiment->CurrentTestRecord(), *experiment,
                                      experiment->GetDefaultAnimalSize())
                     .m_animal;
    engine->SetDetectionParams(&m_params, animal);
    // The setter detects again only when the engine processes on changes.
    if (!engine->IsProcessOnChange())
        engine->ProcessCurrentFrame();
}

void CViewDetection::SetParams(const CParamsDetection* params)
{
    // Null gives default settings. The record is copied, so the caller's may go away afterwards.
    m_params = params != nullptr ? *params : CParamsDetection();
    m_pGray->UpdateControls();
    m_pColor->UpdateControls();
    m_pHsv->UpdateControls();
    m_pImgDiff->UpdateControls();
    SelectMode(m_params.m_nMode);
    ApplyMode();

    CTestViewContext* experiment = m_host.m_pExperiment;
    // A negative id means that no test is current; the size and the Analyse button are then
    // handled as if there were no experiment.
    const CTestRecord* test = experiment != nullptr && experiment->CurrentTestRecord().m_Id >= 0
                                  ? &experiment->CurrentTestRecord()
                                  : nullptr;
    // These values only fill the controls. With filter 2 they are the record's own limits, with
    // filter 1 the scaled size of the animal, or the default size if the test has none, cut to
    // whole numbers: 12.7 would show as 12. In other cases the range reads 0 to 100.
    int low = 0, high = 100;
    if (m_params.m_nSizeFilter == 2)
    {
        low = m_params.m_nSizeMin;
        high = m_params.m_nSizeMax;
    }
    else if (m_params.m_nSizeFilter == 1 && test != nullptr)
    {
        const CAnimal* animal = test->GetAnimal(*experiment);
        const tAnimalSize& size = animal != nullptr
                                      ? animal->GetEffectiveSize(experiment->GetDefaultAnimalSize())
                                      : experiment->GetDefaultAnimalSize();
        low = static_cast<int>(size.m_ScaledMin);
        high = static_cast<int>(size.m_ScaledMax);
    }
    m_pRange->SetSelection(low, high);
    SetInt(m_pMin, low);
    SetInt(m_pMax, high);
    m_pMinSpin->SetValue(std::clamp(low, 0, kSizeSliderMax));
    m_pMaxSpin->SetValue(std::clamp(high, 0, kSizeSliderMax));
    const auto filter = std::find(std::begin(kSizeFilters), std::end(kSizeFilters), m_params.m_nSizeFilter);
    // An unknown filter value selects entry 1, and OnSizeFilterChanged below writes it back: a
    // record holding 7 ends up with filter 1.
    m_pSizeFilter->SetSelection(
        filter == std::end(kSizeFilters) ? 1 : static_cast<int>(filter - std::begin(kSizeFilters)));
    // Called by hand to bring the record, the visible controls and the engine into line with the
    // selection just set.
    OnSizeFilterChanged();
    m_pAnalyse->Enable(test != nullptr && test->IsSourceAvailable(*experiment));
}

void CViewDetection::ApplyMode()
{
    const std::optional<DetectionMode> selected = SelectedMode();
    if (!selected)
        return;
    const DetectionMode mode = *selected;
    // Written first, because the page calls below and the final Apply work with the record, not
    // with the combo.
    m_params.m_nMode = mode;
    CMyPict* picture = m_host.m_picture ? m_host.m_picture() : nullptr;
    CViewDetectPage* shown = PageOf(mode);
    for (CViewDetectPage* page :
         {static_cast<CViewDetectPage*>(m_pGray), static_cast<CViewDetectPage*>(m_pColor),
          static_cast<CViewDetectPage*>(m_pHsv), static_cast<CViewDetectPage*>(m_pImgDiff),
          static_cast<CViewDetectPage*>(m_pAuto)})
        if (page != shown)
            page->Hide();
    // Shown before its reference is asked for, since a page that is still hidden puts the build
    // off until it appears.
    shown->Show();
    Layout();
    if (mode == DetectionMode::Automatic)
    {
        m_pAuto->UpdateControls();
        if (picture != nullptr)
        {
            // Automatic mode takes nothing from clicks, so the picture goes back to plain display
            // and this view is no longer its receiver.
            picture->SetMode(kPictDisplay, nullptr, true);
            picture->Refresh(false);
        }
        m_pAuto->Apply();
    }
    else if (mode == DetectionMode::Difference || mode == DetectionMode::AdvancedDifference)
    {
        // The difference page sets the picture's mode itself, so unlike the other branches nothing
        // is set on the picture here.
        m_pImgDiff->ShowModeControls();
        m_pImgDiff->FillReferenceCombo(m_params.m_nIdImgRef);
        m_pImgDiff->PrepareReferenceWhenShown();
        m_pImgDiff->UpdateViewWindow();
        m_pImgDiff->UpdatePictureMode();
    }
    else if (picture != nullptr)
        picture->SetMode(kPictPickPoint, this, true);
    Apply();
}

// Turns a click into parameters for the current mode. Without an engine or a frame there is no
// pixel to read and the click is dropped.
void CViewDetection::OnPictPointPicked(CMyPict& picture, cv::Point point)
{
    (void)picture;
    CVideoEngine* engine = Engine();
    if (engine == nullptr || engine->Source().Frame().empty())
        return;
    platform::PixelRect arena;
    {
        // The arena is copied under the engine's lock, and the block ends the lock before the
        // picking and the new detection, so it is held only for the copy.
        CRecursiveLockGuard guard(engine->GetLock(), INFINITE);
        const CRect& r = engine->Detection().m_rcArena;
        arena = {r.left, r.top, r.right, r.bottom};
    }
    PickDetectionParams(m_params, engine->Source().Frame(), {point.x, point.y}, arena);
    Apply();
    // Only the range and colour pages show what the click set.
    CViewDetectPage* page = PageOf(m_params.m_nMode);
    if (page != m_pAuto && page != m_pImgDiff)
        page->UpdateControls();
}

// Filter 1 shows the size text, and the edit button if the test has an animal; filter 2 shows the
// slider with its fields; filter 0 hides them all.
void CViewDetection::ShowSizeControls()
{
    const int filter = m_params.m_nSizeFilter;
    CTestViewContext* experiment = m_host.m_pExperiment;
    const bool hasAnimal = experiment != nullptr && experiment->CurrentTestRecord().m_Id >= 0 &&
                           experiment->CurrentTestRecord().GetAnimal(*experiment) != nullptr;
    m_pSizeText->Show(filter == 1);
    m_pEditAnimal->Show(filter == 1 && hasAnimal);
    for (wxWindow* w : std::initializer_list<wxWindow*>{m_pRange, m_pMin, m_pMax, m_pMinSpin, m_pMaxSpin,
                                                        m_pMinLabel, m_pMaxLabel})
        w->Show(filter == 2);
    Layout();
}

void CViewDetection::OnSizeFilterChanged()
{
    const int selection = m_pSizeFilter->GetSelection();
    if (selection < 0 || selection >= static_cast<int>(std::size(kSizeFilters)))
        return;
    // The record comes first: the two calls below read the filter from it, not from the combo.
    m_params.m_nSizeFilter = kSizeFilters[selection];
    ShowSizeControls();
    UpdateAnimalSizeText();
    Apply();
}

// The animal's effective size comes first, then the default size, given as a range when its class
// is -1 and by its class otherwise. With another filter or no test the text is empty.
void CViewDetection::UpdateAnimalSizeText()
{
    CTestViewContext* experiment = m_host.m_pExperiment;
    wxString text;
    if (experiment != nullptr && experiment->CurrentTestRecord().m_Id >= 0 && m_params.m_nSizeFilter == 1)
    {
        const tAnimalSize& fallback = experiment->GetDefaultAnimalSize();
        if (const CAnimal* animal = experiment->CurrentTestRecord().GetAnimal(*experiment))
        {
            const tAnimalSize& size = animal->GetEffectiveSize(fallback);
            text = FormatAnimalSizeRange(size.m_Min, size.m_Max);
        }
        else if (fallback.m_Class == -1)
            text = FormatAnimalSizeRange(fallback.m_Min, fallback.m_Max);
        else
            text = FormatAnimalSizeClass(fallback.m_Class);
    }
    m_pSizeText->SetLabel(text);
    // The new text may be longer or shorter, so the row has to be laid out again.
    Layout();
}

// The slider holds the true values; spins, fields and record are copied from it. A zone of 30 to
// 90 gives m_nSizeMin 30 and m_nSizeMax 90.
void CViewDetection::OnSizeRangeChanged()
{
    if (m_pRange->m_Zones.empty())
        return;
    const int low = m_pRange->m_Zones[0].nLowValue;
    const int high = m_pRange->m_Zones[0].nHighValue;
    m_pMinSpin->SetValue(std::clamp(low, 0, kSizeSliderMax));
    m_pMaxSpin->SetValue(std::clamp(high, 0, kSizeSliderMax));
    SetInt(m_pMin, low);
    SetInt(m_pMax, high);
    m_params.m_nSizeMin = low;
    m_params.m_nSizeMax = high;
    Apply();
}

void CViewDetection::StepSizeRange(bool lowEnd, int delta)
{
    if (m_pRange->m_Zones.empty())
        return;
    int low = m_pRange->m_Zones[0].nLowValue;
    int high = m_pRange->m_Zones[0].nHighValue;
    // Changes low and high in place, given the slider's limits. The result then goes to the slider
    // and takes the same path as a drag, so both ways of editing leave the same state.
    StepPushedRange(low, high, lowEnd, delta, m_pRange->m_nMin, m_pRange->m_nMax);
    m_pRange->SetSelection(low, high);
    OnSizeRangeChanged();
}

void CViewDetection::OnEditAnimal()
{
    CTestViewContext* experiment = m_host.m_pExperiment;
    if (experiment == nullptr || experiment->CurrentTestRecord().m_Id < 0)
        return;
    CAnimal* animal = experiment->CurrentTestRecord().GetAnimal(*experiment);
    if (animal == nullptr || !m_host.m_editAnimal)
        return;
    // The animal is edited in place and m_params stays the same, so the text and the detection
    // have to be refreshed explicitly.
    m_host.m_editAnimal(*animal);
    UpdateAnimalSizeText();
    Apply();
}

void CViewDetection::EnableEditing(bool enable)
{
    for (wxWindow* w : std::initializer_list<wxWindow*>{m_pMode, m_pSizeFilter, m_pRange, m_pMin, m_pMax,
                                                        m_pMinSpin, m_pMaxSpin, m_pOk, m_pCancel, m_pImport})
        w->Enable(enable);
    if (enable)
        m_pEditAnimal->Enable();
    m_pGray->EnableChildren(enable);
    m_pColor->EnableChildren(enable);
    m_pHsv->EnableChildren(enable);
    m_pImgDiff->EnableChildren(enable);
    if (enable)
        m_pAuto->EnableChildren(true);
    // Editing and analysing exclude each other: Analyse shows while the settings can be changed,
    // Stop while they cannot.
    m_pAnalyse->Show(enable);
    m_pStop->Show(!enable);
    Layout();
}

void CViewDetection::EnableControls()
{
    EnableEditing(true);
}

void CViewDetection::OnAnalyse()
{
    CTestViewContext* experiment = m_host.m_pExperiment;
    CVideoEngine* engine = Engine();
    if (experiment == nullptr || engine == nullptr)
        return;
    if (experiment->IsReadOnly(false))
    {
        platform::Ui().MessageBox(LangString(IDS_MSG_READ_ONLY), LangString(IDS_ERROR),
                                  MB_OK | MB_ICONWARNING);
        return;
    }
    CTestRecord& test = experiment->CurrentTestRecord();
    if (test.m_Id < 0)
        return;
    // The inner block ends the busy cursor before a message box can open.
    bool prepared = false;
    {
        wxBusyCursor wait;
        prepared = PrepareReferenceImage(m_params, &test, *experiment);
    }
    if (prepared)
        engine->SetReferenceImage(m_params.m_imgRef);
    else if (m_params.BuildsFloorReference())
    {
        if (platform::Ui().MessageBox(LangString(IDS_MSG_NO_REFERENCE_RUN_WIZARD), LangString(IDS_ERROR),
                                      MB_YESNO | MB_ICONQUESTION) == IDYES)
            m_pAuto->RunImgRefWizard();
        return;
    }
    if (!m_params.CheckBeforeAnalysis() || !test.IsSourceAvailable(*experiment))
        return;
    // The checks that can refuse lie above; from here on the test is changed. The old analysis is
    // backed up before ClearAnalysis removes it.
    EnableEditing(false);
    test.BackupAnalysis(false);
    // Stamped in seconds before the copy, so the view's record and the test's carry the same
    // value. The analysis infos get it too, after ClearAnalysis, which ties the results to these
    // settings.
    m_params.m_nStamp = static_cast<std::int64_t>(std::time(nullptr));
    test.m_ParamsDetection = m_params;
    test.ClearAnalysis();
    // Engine and picture both let go of the old track before the new run begins.
    engine->SetTrackData(nullptr);
    if (CMyPict* picture = m_host.m_picture ? m_host.m_picture() : nullptr)
    {
        picture->SetTrack(nullptr);
        picture->Refresh(false);
    }
    if (m_host.m_analysisStarted)
        m_host.m_analysisStarted();
    test.m_InfosAnalyse.m_nStamp = test.m_ParamsDetection.m_nStamp;
    if (engine->IsCameraOpened() && m_host.m_prepareCameraRecording)
        m_host.m_prepareCameraRecording(*engine);
    // The run takes ownership of the flow, which is given pointers into the test, so the test must
    // stay in place while the analysis runs. The flow has to be set before StartAnalysis.
    engine->Run().SetFlow(
        std::make_unique<CProtocolFlowRunner>(test.m_Protocol, &test.m_EffectiveAdjust, &test));
    engine->StartAnalysis();
}

void CViewDetection::OnStop()
{
    CVideoEngine* engine = Engine();
    if (engine == nullptr || !engine->Run().IsAnalysing())
        return;
    engine->SetPositionText(nullptr, 0);
    // Marked before the threads are stopped, so whatever handles the end of the run can already
    // tell a user's stop from a normal finish.
    engine->Run().SetStoppedByUser(true);
    engine->StopThreads();
}

// Returns true when the view has been left, false when it stays open: read-only experiment,
// refused recipe, a cancelled question or a failed save.
bool CViewDetection::SaveSettings()
{
    CTestViewContext* experiment = m_host.m_pExperiment;
    if (experiment != nullptr && experiment->IsReadOnly(false))
    {
        platform::Ui().MessageBox(LangString(IDS_MSG_READ_ONLY), LangString(IDS_ERROR),
                                  MB_OK | MB_ICONWARNING);
        return false;
    }
    if (experiment == nullptr || experiment->CurrentTestRecord().m_Id < 0)
    {
        Leave(true);
        return true;
    }
    CTestRecord& test = experiment->CurrentTestRecord();
    if (!IsReferenceRecipeText(m_params.m_strRefFrames))
    {
        platform::Ui().MessageBox(LangString(IDS_MSG_RECIPE_REFUSED), LangString(IDS_ERROR),
                                  MB_OK | MB_ICONWARNING);
        return false;
    }
    // A date other than the one in the entry backup means the test was analysed while the view was
    // open, so the track points are saved with the settings. The question about changing an
    // analysed test is then skipped.
    bool savePoints = false;
    if (test.m_DateAnalyse != test.GetBackup(true).m_DateAnalyse)
        savePoints = true;
    else if (!m_params.IsDifferent(test.m_ParamsDetection))
    {
        test.DiscardAnalysisBackup(true);
        test.DiscardAnalysisBackup(false);
        Leave(true);
        return true;
    }
    else if (test.IsAnalysed())
    {
        const int answer = platform::Ui().ShowMsgBox(
            kMsgIdModifyAnalysed, 5, LangString(IDS_MSG_TEST_ANALYSED_EDIT_DETECTION),
            LangString(IDS_CONFIRMATION), MB_YESNOCANCEL | MB_ICONWARNING);
        if (answer == IDCANCEL)
            return false;
        if (answer == IDNO)
        {
            RestoreEntryAndLeave();
            return true;
        }
    }
    bool storeImage = false;
    wxString name;
    // A grabbed image dropped since (New, or an entry without image) leaves nothing to keep.
    if (m_pImgDiff->m_bNewImage && m_params.m_nIdImgRef <= 0 && !m_params.m_imgRefRaw.empty())
    {
        CDlgSaveImg ask(Owner());
        const int answer = ask.Ask();
        if (answer == IDCANCEL)
            return false;
        storeImage = answer == IDYES;
        name = ask.m_strName;
    }
    SQLite::Database db;
    // A failed opening skips the save. In both failures the test's record and backups are
    // untouched and the view stays open, so the user can try again.
    if (!OpenExperimentDb(db, nullptr, false, false, false) ||
        !SaveParamsDetection(db, *experiment, m_params, test, storeImage, name, savePoints))
        return false;
    test.m_ParamsDetection = m_params;
    test.DiscardAnalysisBackup(true);
    test.DiscardAnalysisBackup(false);
    Leave(true);
    return true;
}

// Returns false if the view stays open, after Cancel or when SaveSettings does not go through.
// Without a current test, or with nothing changed, it leaves without asking.
bool CViewDetection::CheckUnsavedChanges(bool rememberAnswer)
{
    CTestViewContext* experiment = m_host.m_pExperiment;
    if (experiment == nullptr || experiment->CurrentTestRecord().m_Id < 0)
    {
        Leave(true);
        return true;
    }
    CTestRecord& test = experiment->CurrentTestRecord();
    if (test.m_DateAnalyse == test.GetBackup(false).m_DateAnalyse &&
        !m_params.IsDifferent(test.m_ParamsDetection))
    {
        test.DiscardAnalysisBackup(true);
        test.DiscardAnalysisBackup(false);
        Leave(true);
        return true;
    }
    // In a read-only experiment nothing could be saved, so no question is asked and the entry
    // state is restored.
    if (!experiment->IsReadOnly(false))
    {
        const wxString text = LangString(IDS_MSG_TEST_ANALYSED_KEEP_DETECTION);
        const unsigned style = MB_YESNOCANCEL | MB_ICONQUESTION;
        const int answer =
            rememberAnswer
                ? platform::Ui().ShowMsgBox(kMsgIdLeave, 2, text, LangString(IDS_CONFIRMATION), style)
                : platform::Ui().MessageBox(text, LangString(IDS_CONFIRMATION), style);
        if (answer == IDCANCEL)
            return false;
        if (answer == IDYES)
            return SaveSettings();
    }
    RestoreEntryAndLeave();
    return true;
}

// Needs an experiment: the pointer is used unchecked, and both callers have tested it before.
void CViewDetection::RestoreEntryAndLeave()
{
    CTestRecord& test = m_host.m_pExperiment->CurrentTestRecord();
    CVideoEngine* engine = Engine();
    test.RestoreAnalysisBackup(true,
                               [engine](const CTestTrack& track)
                               {
                                   if (engine != nullptr)
                                       engine->SetTrackData(&track);
                               });
    // Taken from the entry backup before that is discarded below, and before Leave, which resolves
    // the engine's detection from the test.
    test.m_ParamsDetection = test.GetBackup(true).m_Params;
    test.DiscardAnalysisBackup(true);
    test.DiscardAnalysisBackup(false);
    Leave(true);
}

void CViewDetection::Leave(bool resume)
{
    (void)resume;
    CloseFloatingImageWindow();
    if (CMyPict* picture = m_host.m_picture ? m_host.m_picture() : nullptr)
    {
        // Display mode with no receiver, so later clicks no longer reach this view.
        picture->SetMode(kPictDisplay, nullptr, true);
        picture->Refresh(false);
    }
    if (CVideoEngine* engine = Engine())
    {
        engine->Display().m_bDetectionPreview = false;
        // Replaces the settings tried out in the view with those of the test, whether just saved
        // or restored.
        if (CTestViewContext* experiment = m_host.m_pExperiment)
            engine->SetTestDetection(ResolveTestDetection(&experiment->CurrentTestRecord(), *experiment,
                                                          experiment->GetDefaultAnimalSize()));
    }
    // Last, since the host may take the view down in this call.
    if (m_host.m_leave)
        m_host.m_leave();
}

void CViewDetection::OnImport()
{
    CTestViewContext* experiment = m_host.m_pExperiment;
    if (experiment == nullptr)
        return;
    CDlgImportDetection dialog(Owner(), *experiment);
    if (dialog.ShowModal() != IDOK || dialog.m_nTestId < 0)
        return;
    // Loaded into a local record, so a failed read leaves the edited settings as they were. A good
    // one goes through SetParams like any other and reaches the test only when saved or analysed.
    CParamsDetection imported;
    SQLite::Database db;
    if (!OpenExperimentDb(db, nullptr, true, false, false) ||
        !LoadParamsDetection(db, imported, -1, dialog.m_nTestId))
    {
        platform::Ui().MessageBox(LangString(IDS_MSG_DETECTION_READ_ERROR), LangString(IDS_ERROR),
                                  MB_OK | MB_ICONWARNING);
        return;
    }
    SetParams(&imported);
}

void CViewDetection::OnHelp()
{
    // The topic follows the mode being edited, so each mode can open its own help page.
    if (m_host.m_help)
        m_host.m_help(ModeTraits(m_params.m_nMode).m_nHelpTopic);
}
