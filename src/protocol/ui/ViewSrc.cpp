/*
 * Lets the user choose a protocol's video source, a file or a camera, and its recording settings.
 * Changes of source lead to UpdateVideoSource, which closes what the engine has open, opens the
 * new choice and passes its size to the zones through ApplyNewSize. The other choices stay in the
 * controls until SaveSettings writes them to the zones and the protocol. The device and resolution
 * lists are filled late, on the first camera-mode update. The editor supplies the engine, the
 * picture and the protocol, so it must outlive the page.
 */
#include "protocol/ui/ViewSrc.h"

#include "controls/FilenameEdit.h"
#include "controls/FillChoices.h"
#include "controls/MyEdit.h"
#include "controls/ReadOnlyCB.h"
#include "controls/Translate.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "db/StoredPath.h"
#include "platform/UiServices.h"
#include "platform/ui/ImageConvert.h"
#include "protocol/Protocol.h"
#include "protocol/ui/DlgProtocol.h"
#include "protocol/ui/PageControls.h"
#include "protocol/ui/ProtocolUi.h"
#include "protocol/ui/SourceChoices.h"
#include "video/ui/MyPict.h"

#include "LangIds.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <utility>

namespace
{

wxString SizeText(int width, int height)
{
    // An unknown size gives empty text instead of zeros or negative numbers.
    if (width < 1 || height < 1)
        return wxString();
    return FormatLang(IDS_SIZE_W_H, width, height);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CViewRecord

CViewRecord::CViewRecord(wxWindow* parent) : wxPanel(parent, IDD)
{
    auto* group = new wxStaticBoxSizer(new wxStaticBox(this, IDC_GROUP, "Recording"), wxVERTICAL);
    wxWindow* box = group->GetStaticBox();
    m_pDelay = new CMyEdit(box, IDC_DELAY, wxString(), wxDefaultPosition, FromDIP(wxSize(70, -1)));
    m_pDelay->m_bIntegersOnly = true;
    m_pDelay->m_bShowZero = true;
    m_pDelayUnit = new wxChoice(box, IDC_DELAY_UNIT);
    m_pMaxCheck = new wxCheckBox(box, IDC_MAX_CHECK, "Maximum duration :");
    m_pMax = new CMyEdit(box, IDC_MAX, wxString(), wxDefaultPosition, FromDIP(wxSize(70, -1)));
    m_pMax->m_bIntegersOnly = true;
    m_pMax->m_bShowZero = true;
    m_pMaxUnit = new wxChoice(box, IDC_MAX_UNIT);
    m_pFormat = new wxChoice(box, IDC_FORMAT);
    FillDurationUnits(m_pDelayUnit);
    FillDurationUnits(m_pMaxUnit);
    m_pMaxUnit->SetSelection(1);
    m_pDelayUnit->SetSelection(1);
    // The edit's limit is chosen by the index of the unit, so it has to match the selection made
    // just above. The same pairing is kept wherever the unit changes.
    m_pDelay->SetDurationMax(1);
    m_pMax->SetDurationMax(1);
    m_pDelay->SetIntValue(0);
    m_pMax->SetIntValue(0);

    const int gap = FromDIP(6);
    auto* grid = new wxFlexGridSizer(3, gap, gap);
    grid->AddGrowableCol(2);
    grid->Add(new wxStaticText(box, IDC_DELAY_LABEL, "Start recording after :"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_pDelay, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_pDelayUnit, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_pMaxCheck, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_pMax, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_pMaxUnit, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxStaticText(box, IDC_FORMAT_LABEL, "Format :"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_pFormat, 0, wxEXPAND);
    // The format row has no unit, so an empty cell completes its three columns.
    grid->AddSpacer(0);
    group->Add(grid, 0, wxEXPAND | wxALL, gap);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(group, 0, wxEXPAND);
    SetSizer(top);
    TranslateDialog(AppCore().m_LangDb, this, IDD);

    m_pMaxCheck->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateMaxDurationControls(); });
    // Only the limit follows a new unit; the number typed is not converted here.
    m_pDelayUnit->Bind(wxEVT_CHOICE,
                       [this](wxCommandEvent&) { m_pDelay->SetDurationMax(m_pDelayUnit->GetSelection()); });
    m_pMaxUnit->Bind(wxEVT_CHOICE,
                     [this](wxCommandEvent&) { m_pMax->SetDurationMax(m_pMaxUnit->GetSelection()); });
    // The box starts without a tick, so this hides the maximum and its unit from the start.
    UpdateMaxDurationControls();
}

void CViewRecord::UpdateMaxDurationControls()
{
    const bool shown = m_pMaxCheck->GetValue();
    m_pMax->Show(shown);
    m_pMaxUnit->Show(shown);
    // Hidden controls give up their place in the sizer, so the grid has to be laid out again after
    // each switch.
    Layout();
}

void CViewRecord::FillFormats(std::uint32_t current)
{
    FillChoices(m_pFormat, GetCodecChoices(current));
}

void CViewRecord::LoadFromProtocol(const CProtocol& protocol)
{
    FillFormats(protocol.m_FormatRecordNoA);
    // -1 stands for no maximum. A stored 0 is a real limit and shows as a ticked box with 0 in the
    // edit.
    const bool limited = protocol.m_DurationRecordNoA != -1;
    m_pMaxCheck->SetValue(limited);
    // A stored unit outside 0 to 2 is pulled to the nearest end, so 5 becomes 2 and -3 becomes 0.
    m_pMaxUnit->SetSelection(std::clamp(protocol.m_TypeDurationRecordNoA, 0, 2));
    // The order is unit, limit, value, so that the number is put in under the limit of its own
    // unit and not that of the unit shown before.
    m_pMax->SetDurationMax(m_pMaxUnit->GetSelection());
    m_pMax->SetIntValue(limited ? protocol.m_DurationRecordNoA : 0);
    m_pDelayUnit->SetSelection(std::clamp(protocol.m_TypeDelayRecordNoA, 0, 2));
    m_pDelay->SetDurationMax(m_pDelayUnit->GetSelection());
    m_pDelay->SetIntValue(protocol.m_DelayRecordNoA);
    UpdateMaxDurationControls();
}

void CViewRecord::StoreIntoProtocol(CProtocol& protocol) const
{
    // The format is kept unsigned, so a -1 coming back from the list is stored as 0xFFFFFFFF.
    protocol.m_FormatRecordNoA = std::uint32_t(GetSelectedData(m_pFormat, -1));
    // Whatever the edit holds, no tick means no maximum.
    if (m_pMaxCheck->GetValue())
    {
        // The unit is stored only along with a maximum; without a tick the protocol keeps the unit
        // it had.
        protocol.m_DurationRecordNoA = m_pMax->GetIntValue();
        protocol.m_TypeDurationRecordNoA = m_pMaxUnit->GetSelection();
    }
    else
        protocol.m_DurationRecordNoA = -1;
    protocol.m_DelayRecordNoA = m_pDelay->GetIntValue();
    protocol.m_TypeDelayRecordNoA = m_pDelayUnit->GetSelection();
}

// ---------------------------------------------------------------------------------------------
// CViewSrc

CViewSrc::CViewSrc(wxWindow* parent, CDlgProtocol& editor)
    : wxPanel(parent, IDD), m_Editor(editor), m_Zones(editor.GetProtocol().m_Zones),
      m_Protocol(editor.GetProtocol())
{
    // The device search is a replaceable function, and the folder is read from the engine at each
    // call, not once here.
    m_enumDevices = [this]
    { return platform::EnumVideoDevices(m_Editor.GetEngine().Camera().GetDeviceFolder()); };
    // BuildControls creates every control used below, the recording panel included, so it must
    // come first.
    BuildControls();
    m_pRecord->LoadFromProtocol(m_Protocol);
    TranslateDialog(AppCore().m_LangDb, this, IDD);
    m_Zones.m_pNotifyWnd = &editor;

    // The device list is filled when the page first shows, so that tests and the editor can
    // set the device source before.
    const bool camera = m_Zones.m_bWebcam || m_Zones.m_Source.empty();
    // Marks camera mode that was picked only because the protocol names no source at all.
    // UpdateVideoSource may then fall back to file mode if no camera is connected; a protocol with
    // m_bWebcam set stays in camera mode.
    m_bCameraByDefault = !m_Zones.m_bWebcam && m_Zones.m_Source.empty();
    if (!camera)
    {
        m_pPath->SetPath(m_Zones.m_Source);
        m_pPath->SetToolTip(m_Zones.m_Source);
    }
    (camera ? m_pCameraRadio : m_pFileRadio)->SetValue(true);
    ShowCameraLayout(camera);
    m_pSize->ChangeValue(SizeText(m_Zones.m_Width, m_Zones.m_Height));
    FillChoices(m_pRates, GetFrameRateChoices(m_Zones.m_MaxFps));
    m_pDifferentSizes->SetValue(m_Protocol.m_AllowDifferentSizes);
    // Nothing is opened yet: the picture shows this text until UpdateVideoSource runs.
    ShowBlank(LangString(IDS_INITIALIZATION_IN_PROGRESS));
}

void CViewSrc::BuildControls()
{
    const int gap = FromDIP(6);
    auto* group = new wxStaticBoxSizer(new wxStaticBox(this, IDC_GROUP, " Source "), wxVERTICAL);
    wxWindow* box = group->GetStaticBox();
    // wxRB_GROUP starts the group that the next button joins, so that ticking one clears the
    // other.
    m_pFileRadio =
        new wxRadioButton(box, IDC_FILE, "Video file", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_pCameraRadio = new wxRadioButton(box, IDC_CAMERA, "Webcam");
    m_pSourceLabel = new wxStaticText(box, IDC_SOURCE_LABEL, "Source :");
    m_pDevices = new CReadOnlyCB(box, IDC_DEVICES, wxDefaultPosition, FromDIP(wxSize(220, -1)));
    m_pPath = new CFilenameEdit(box, IDC_PATH, wxDefaultPosition, FromDIP(wxSize(220, -1)));
    m_pSelect = new wxButton(box, IDC_SELECT, "Select");
    m_pRefresh = new wxBitmapButton(box, IDC_REFRESH, ProtocolBitmap(314));
    m_pRefresh->SetToolTip(LangString(IDS_REFRESH_THE_LIST));
    m_pResolutionLabel = new wxStaticText(box, IDC_RESOLUTION_LABEL, "Resolution : ");
    m_pResolutions = new wxChoice(box, IDC_RESOLUTIONS, wxDefaultPosition, FromDIP(wxSize(220, -1)));
    m_pSize =
        new wxTextCtrl(box, IDC_SIZE, wxString(), wxDefaultPosition, FromDIP(wxSize(220, -1)), wxTE_READONLY);
    m_pRefreshResolutions = new wxBitmapButton(box, IDC_REFRESH_RESOLUTIONS, ProtocolBitmap(314));
    m_pRefreshResolutions->SetToolTip(LangString(IDS_REFRESH_THE_LIST));
    m_pRateLabel = new wxStaticText(box, IDC_RATE_LABEL, "Frame rate :");
    m_pRates = new wxChoice(box, IDC_RATES);

    auto* radios = new wxBoxSizer(wxHORIZONTAL);
    radios->Add(m_pFileRadio, 0, wxRIGHT, 2 * gap);
    radios->Add(m_pCameraRadio);
    group->Add(radios, 0, wxALL, gap);
    auto* grid = new wxFlexGridSizer(4, gap, gap);
    grid->AddGrowableCol(1);
    // The device list and the file path share one grid cell. ShowCameraLayout shows one of them at
    // a time, and the hidden one takes no room.
    auto* source = new wxBoxSizer(wxHORIZONTAL);
    source->Add(m_pDevices, 1, wxEXPAND);
    source->Add(m_pPath, 1, wxEXPAND);
    grid->Add(m_pSourceLabel, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(source, 1, wxEXPAND);
    grid->Add(m_pSelect, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_pRefresh, 0, wxALIGN_CENTER_VERTICAL);
    // The resolution list and the read-only size text share a cell in the same way.
    auto* resolution = new wxBoxSizer(wxHORIZONTAL);
    resolution->Add(m_pResolutions, 1, wxEXPAND);
    resolution->Add(m_pSize, 1, wxEXPAND);
    grid->Add(m_pResolutionLabel, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(resolution, 1, wxEXPAND);
    // This row has nothing under the Select button; the empty cell keeps its refresh button in the
    // fourth column, below the other one.
    grid->AddSpacer(0);
    grid->Add(m_pRefreshResolutions, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_pRateLabel, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_pRates, 1, wxEXPAND);
    group->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);

    m_pRecord = new CViewRecord(this);
    m_pDifferentSizes = new wxCheckBox(this, IDC_DIFFERENT_SIZES, "Allow videos of a different size.");
    m_pStoredImage = new wxBitmapButton(this, IDC_STORED_IMAGE, ProtocolBitmap(573));
    m_pStoredImage->SetToolTip(LangString(IDS_TIP_STORED_IMAGE_SHOWN));
    m_pStoredImage->Hide();

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(group, 0, wxEXPAND | wxALL, gap);
    top->Add(m_pRecord, 0, wxEXPAND | wxLEFT | wxRIGHT, gap);
    top->Add(m_pDifferentSizes, 0, wxALL, gap);
    top->Add(m_pStoredImage, 0, wxLEFT | wxRIGHT, gap);
    SetSizer(top);

    // Setting a radio button from code sends no event, so OnSourceKind runs only when the user
    // clicks and not when UpdateVideoSource falls back to file mode.
    m_pFileRadio->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnSourceKind(false); });
    m_pCameraRadio->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnSourceKind(true); });
    m_pSelect->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSelectFile(); });
    m_pRefresh->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RefreshDevices(true); });
    m_pDevices->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnDeviceChosen(); });
    // A resolution takes effect by opening the camera again, hence the same path as for a new
    // device.
    m_pResolutions->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { AfterSourceChange(); });
    m_pRefreshResolutions->Bind(wxEVT_BUTTON,
                                [this](wxCommandEvent&)
                                {
                                    // Here alone the sizes are asked for with probe set; the other
                                    // calls pass false.
                                    UpdateResolutions(false, true);
                                    AfterSourceChange();
                                });
    m_pDifferentSizes->Bind(wxEVT_CHECKBOX,
                            [this](wxCommandEvent&)
                            {
                                // The message appears only on ticking. The choice itself reaches
                                // the protocol in SaveSettings.
                                if (m_pDifferentSizes->GetValue())
                                    platform::Ui().MessageBox(LangString(IDS_MSG_DIFFERENT_SIZES_ALLOWED),
                                                              LangString(IDS_INFORMATION),
                                                              MB_OK | MB_ICONWARNING);
                            });
}

bool CViewSrc::IsCameraMode() const
{
    return m_pCameraRadio->GetValue();
}

int CViewSrc::GetDeviceData() const
{
    const int selection = m_pDevices->GetSelection();
    // No selection gives a value one below the placeholder's, so a test against the placeholder
    // alone does not catch it. Callers have to check the selection as well.
    if (selection == wxNOT_FOUND)
        return kDevicePlaceholder - 1;
    // The client data is a small number stored in the pointer, not an address, so there is nothing
    // to free or dereference.
    return int(reinterpret_cast<std::intptr_t>(m_pDevices->GetClientData(unsigned(selection))));
}

void CViewSrc::ShowCameraLayout(bool camera)
{
    m_pDevices->Show(camera);
    m_pRefresh->Show(camera);
    m_pResolutions->Show(camera);
    m_pRefreshResolutions->Show(camera);
    m_pRateLabel->Show(camera);
    m_pRates->Show(camera);
    m_pRecord->Show(camera);
    m_pSelect->Show(!camera);
    m_pPath->Show(!camera);
    m_pSize->Show(!camera);
    // The label serves both layouts: it heads the resolution list for a camera and the size text
    // for a file.
    m_pResolutionLabel->SetLabel(LangString(camera ? IDS_RESOLUTION_LABEL : IDS_SIZE_LABEL));
    Layout();
}

void CViewSrc::ShowBlank(const wxString& text)
{
    // Without a picture the text is simply not shown.
    if (CMyPict* pict = m_Editor.GetPicture())
    {
        pict->SetBlankImage(text, 1, m_Zones.m_Width, m_Zones.m_Height);
        pict->Refresh(false);
    }
}

// Rebuilds the device list while keeping the user's camera selected by name, since row numbers can
// change between two searches. With reopen set, the selected camera is opened again as well.
void CViewSrc::RefreshDevices(bool reopen)
{
    wxString keep;
    const int selection = m_pDevices->GetSelection();
    // With nothing selected, as on the first fill, the name comes from the zones if they hold a
    // camera. A selected placeholder row leaves the name empty, because its text is no device.
    if (selection == wxNOT_FOUND)
        keep = m_Zones.m_bWebcam ? m_Zones.m_Source : wxString();
    else if (GetDeviceData() != kDevicePlaceholder)
        keep = m_pDevices->GetString(unsigned(selection));

    std::vector<platform::tVideoDevice> devices =
        m_enumDevices ? m_enumDevices() : std::vector<platform::tVideoDevice>();
    // Devices beyond the platform's maximum are cut off the end.
    if (int(devices.size()) > platform::kMaxVideoDevices)
        devices.resize(platform::kMaxVideoDevices);
    m_pDevices->Clear();
    for (const platform::tVideoDevice& device : devices)
        m_pDevices->Append(device.m_strName, reinterpret_cast<void*>(std::intptr_t(kDeviceListed)));

    // The comparison is case-sensitive, so a name that differs only in case counts as another
    // device.
    int found = keep.empty() ? wxNOT_FOUND : m_pDevices->FindString(keep, true);
    if (found == wxNOT_FOUND)
    {
        // A camera that is not connected now keeps a row marked as missing. It stays selected, so
        // SaveSettings writes its name again instead of losing it.
        if (!keep.empty())
            found = m_pDevices->Append(keep, reinterpret_cast<void*>(std::intptr_t(kDeviceMissing)));
        else
        {
            // The hint takes row 0 and is marked as a placeholder. It says either that no camera
            // is connected or that one has to be chosen, depending on what the search found.
            const wxString text = LangString(devices.empty() ? IDS_NO_WEBCAM_CONNECTED : IDS_SELECT_A_WEBCAM);
            m_pDevices->Insert(text, 0, reinterpret_cast<void*>(std::intptr_t(kDevicePlaceholder)));
            found = 0;
        }
    }
    // Selecting from code sends no event, so the source is opened again only if the caller asked
    // for it.
    m_pDevices->SetSelection(found);
    if (reopen)
        UpdateVideoSource();
}

wxSize CViewSrc::GetChosenResolution() const
{
    const int chosen = m_pResolutions->GetSelection();
    if (chosen == wxNOT_FOUND)
        return wxSize(-1, -1);
    // The client data is a position in the engine's resolution table, not the row in this list. If
    // positions 0, 2 and 5 are listed, row 1 leads to entry 2.
    const auto position = reinterpret_cast<std::intptr_t>(m_pResolutions->GetClientData(unsigned(chosen)));
    const std::vector<cv::Size>& sizes = m_Editor.GetEngine().Camera().GetResolutions();
    // A position outside the table counts as no choice. Callers recognise that by a width that is
    // not above 0.
    if (position < 0 || size_t(position) >= sizes.size())
        return wxSize(-1, -1);
    return wxSize(sizes[size_t(position)].width, sizes[size_t(position)].height);
}

void CViewSrc::UpdateResolutions(bool addIfMissing, bool probe)
{
    (void)addIfMissing;
    m_pSize->ChangeValue(SizeText(m_Zones.m_Width, m_Zones.m_Height));
    const int data = GetDeviceData();
    // The placeholder is no camera, so it has no sizes to offer.
    if (data == kDevicePlaceholder)
    {
        m_pResolutions->Clear();
        return;
    }
    // Needed besides the placeholder test, because a missing selection has a value of its own and
    // the name below is read from the selected row.
    if (m_pDevices->GetSelection() == wxNOT_FOUND)
        return;
    wxBusyCursor wait;
    // The sizes the engine found for the open camera; the layer's size when it knows none.
    wxSize keep(m_Zones.m_Width, m_Zones.m_Height);
    // The chosen size must be read before the list is cleared, as it is found through the selected
    // row.
    if (const wxSize chosen = GetChosenResolution(); chosen.x > 0)
        keep = chosen;
    CVideoEngine& engine = m_Editor.GetEngine();
    // Only the sizes this camera takes: probed once, then read from the cameras' cache.
    const wxString name = m_pDevices->GetString(unsigned(m_pDevices->GetSelection()));
    const std::vector<int> sizes = engine.GetCameraSizes(name, engine.Camera().FindIndex(name), probe);
    m_pResolutions->Clear();
    for (const int position : sizes)
    {
        const cv::Size size = engine.Camera().GetResolutions()[size_t(position)];
        const int index = m_pResolutions->Append(SizeText(size.width, size.height),
                                                 reinterpret_cast<void*>(std::intptr_t(position)));
        // The size kept from before is selected again if this camera offers it, even at another
        // row.
        if (size.width == keep.x && size.height == keep.y)
            m_pResolutions->SetSelection(index);
    }
    // If the kept size is not on offer, the last entry is taken: with five entries that is index
    // 4. An empty list stays without a selection.
    if (m_pResolutions->GetSelection() == wxNOT_FOUND && !m_pResolutions->IsEmpty())
        m_pResolutions->SetSelection(int(m_pResolutions->GetCount()) - 1);
}

void CViewSrc::OnDeviceChosen()
{
    ShowBlank(LangString(IDS_INITIALIZATION_IN_PROGRESS));
    // Once a real camera is chosen, the hint in row 0 has served its purpose and goes. The rows
    // below it move up by one, so a camera selected at row 2 must be selected again at row 1.
    if (m_pDevices->GetCount() > 1 && GetDeviceData() != kDevicePlaceholder &&
        int(reinterpret_cast<std::intptr_t>(m_pDevices->GetClientData(0))) == kDevicePlaceholder)
    {
        const int selection = m_pDevices->GetSelection();
        m_pDevices->Delete(0);
        m_pDevices->SetSelection(selection - 1);
    }
    {
        wxBusyCursor wait;
        // The sizes are listed before the camera is opened, so that UpdateVideoSource picks a
        // resolution from this camera's list and not from the former one's.
        UpdateResolutions(true, false);
    }
    AfterSourceChange();
}

void CViewSrc::AfterSourceChange()
{
    // The stored image is dropped before the source is updated: while IsShowingStoredImage holds,
    // UpdateVideoSource closes the camera and shows that image instead of opening anything.
    m_Editor.DropStoredImage();
    m_Editor.RecalcLayout();
    m_Editor.UpdateImageButtons();
    UpdateVideoSource();
}

void CViewSrc::OnSourceKind(bool camera)
{
    ShowCameraLayout(camera);
    Refresh();
    // File mode without a path has nothing to open, so the user is asked for a file; a chosen one
    // is opened through ChooseFile.
    if (camera || !m_pPath->GetPath().empty())
        UpdateVideoSource();
    else
        OnSelectFile();
    m_Editor.DropStoredImage();
    m_Editor.RecalcLayout();
    m_Editor.UpdateImageButtons();
}

void CViewSrc::OnSelectFile()
{
    platform::FileDialogRequest request;
    request.wildcard = FilterWildcard(IDS_FILTER_VIDEO_IMAGE_FILES);
    const wxString current = m_pPath->GetPath();
    // The dialog starts at the current file, or in the experiment's folder if there is none yet.
    if (!current.empty())
    {
        const wxFileName name(current);
        request.defaultDir = name.GetPath();
        request.defaultFile = name.GetFullName();
    }
    else
        request.defaultDir = m_Editor.GetExperimentFolder();
    std::vector<wxString> paths;
    if (!platform::Ui().FileOpen(request, paths) || paths.empty())
    {
        // The hint to select a file appears only when no path is set; after cancelling with a
        // path, its own message or picture stays.
        if (current.empty())
            m_Editor.GetPicture()->SetMessageText(LangString(IDS_MSG_CLICK_SELECT_BUTTON_OPEN), 1);
        m_Editor.GetPicture()->Refresh(false);
        return;
    }
    ChooseFile(paths.front());
}

// Takes a path for the file source and opens it. False means the user declined a file outside the
// experiment's folder, and the former path is then kept. True means the path was taken, not that
// the video could be opened.
bool CViewSrc::ChooseFile(const wxString& path)
{
    const wxString folder = m_Editor.GetExperimentFolder();
    // With no experiment folder there is nothing to compare with, and the question is skipped.
    if (!folder.empty() && !IsPathInFolder(path, folder))
    {
        const int answer =
            platform::Ui().MessageBox(LangString(IDS_MSG_VIDEO_OUTSIDE_EXPERIMENT_FOLDER),
                                      LangString(IDS_CONFIRMATION), MB_YESNO | MB_ICONINFORMATION);
        if (answer != IDYES)
        {
            if (m_pPath->GetPath().empty())
                m_Editor.GetPicture()->SetMessageText(LangString(IDS_MSG_CLICK_SELECT_BUTTON_OPEN), 1);
            return false;
        }
    }
    // The path must be in the control first, because UpdateVideoSource reads it from there.
    m_pPath->SetPath(path);
    m_pPath->SetToolTip(path);
    UpdateVideoSource();
    return true;
}

void CViewSrc::ApplyNewSize(int width, int height)
{
    // UpdateVideoSource passes an unset size when it has none to offer; the zones then keep
    // theirs.
    if (width < 1 || height < 1)
        return;
    // The user is told only if SetImageSize returns true.
    if (m_Zones.SetImageSize(width, height, true, true))
        platform::Ui().ShowMsgBox(1, 0, LangString(IDS_MSG_OBJECTS_RESIZED_FIT_SIZE),
                                  LangString(IDS_INFORMATION), MB_OK | MB_ICONINFORMATION);
    CMyPict* pict = m_Editor.GetPicture();
    // The blank image is replaced only when its size is wrong and no source is open; an open
    // source is not covered with a blank.
    if (pict && (pict->m_szImage.x != width || pict->m_szImage.y != height) &&
        !m_Editor.GetEngine().IsOpened())
    {
        pict->SetBlankImage(wxString(), 1, width, height);
        pict->Refresh(false);
    }
}

// Brings the engine, the picture and the controls in line with the choices on the page. Camera
// mode shows the stored image, a hint or the opened camera; file mode opens the path. The result
// is true only if a camera or a file was opened, so showing the stored image returns false.
bool CViewSrc::UpdateVideoSource()
{
    wxBusyCursor wait;
    CVideoEngine& engine = m_Editor.GetEngine();
    CMyPict* pict = m_Editor.GetPicture();
    // The exchange stands first, so the flag is cleared on the first call in either mode and the
    // fallback to file mode can happen only once.
    if (std::exchange(m_bCameraByDefault, false) && IsCameraMode())
    {
        if (m_pDevices->GetCount() == 0)
            RefreshDevices(false);
        bool connected = false;
        // Only devices found by the search count; neither the placeholder nor a missing camera is
        // connected.
        for (unsigned i = 0; i < m_pDevices->GetCount(); ++i)
            connected |= reinterpret_cast<std::intptr_t>(m_pDevices->GetClientData(i)) == kDeviceListed;
        if (!connected)
        {
            // IsCameraMode reads the radio buttons, so from here on the call goes through the file
            // branch below.
            m_pFileRadio->SetValue(true);
            ShowCameraLayout(false);
        }
    }
    if (IsCameraMode())
    {
        // Still needed after the block above, which is skipped when the protocol already names a
        // camera.
        if (m_pDevices->GetCount() == 0)
            RefreshDevices(false);
        // The resolutions are loaded on the first camera update only; later ones come from a new
        // device or the refresh button.
        if (!m_bResolutionsLoaded)
        {
            m_bResolutionsLoaded = true;
            UpdateResolutions(false, false);
        }
        wxSize size;
        bool opened = false;
        if (m_Editor.IsShowingStoredImage())
        {
            engine.CloseSource(false);
            // The clone gives the picture pixels of its own, so nothing done to them reaches the
            // image stored in the protocol.
            cv::Mat image = m_Protocol.m_Image.GetImage().clone();
            pict->SetImage(&image, -1, true);
            // The source cannot be changed while the stored image is on view. The other branch
            // enables these controls again.
            for (wxWindow* control :
                 std::initializer_list<wxWindow*>{m_pFileRadio, m_pCameraRadio, m_pDevices, m_pRefresh,
                                                  m_pResolutions, m_pRefreshResolutions})
                control->Disable();
            m_pStoredImage->Show();
        }
        else
        {
            // The two resolution controls are left out because their state depends on how the
            // opening below turns out.
            for (wxWindow* control :
                 std::initializer_list<wxWindow*>{m_pFileRadio, m_pCameraRadio, m_pDevices, m_pRefresh})
                control->Enable();
            m_pStoredImage->Hide();
            const int data = GetDeviceData();
            if (data == kDevicePlaceholder)
            {
                engine.CloseSource(true);
                m_pResolutions->Disable();
                m_pRefreshResolutions->Disable();
                // A single row can only be the placeholder here, so no camera was found; with more
                // rows the user has yet to choose one.
                const bool none = m_pDevices->GetCount() == 1;
                ShowBlank(LangString(none ? IDS_MSG_NO_WEBCAM_ON_COMPUTER : IDS_MSG_SELECT_A_WEBCAM));
            }
            else if (m_pDevices->GetSelection() == wxNOT_FOUND)
            {
                m_pRefresh->SetToolTip(LangString(IDS_REFRESH_THE_LIST));
                pict->SetMessageText(LangString(IDS_NO_WEBCAM_FOUNDED), 1);
                m_pResolutions->Hide();
                m_pRefreshResolutions->Hide();
                m_pSize->Show();
            }
            else
            {
                const wxString name = m_pDevices->GetString(unsigned(m_pDevices->GetSelection()));
                // The size to ask for is the chosen resolution, else that of the current source,
                // else that of the zones. With no source size, zones of 640 by 480 and 1280 by 720
                // chosen, the camera is asked for 1280 by 720. The source's size has to be read
                // before CloseSource.
                int width = engine.Source().GetWidth() > 0 ? engine.Source().GetWidth() : m_Zones.m_Width;
                int height = engine.Source().GetHeight() > 0 ? engine.Source().GetHeight() : m_Zones.m_Height;
                if (const wxSize chosen = GetChosenResolution(); chosen.x > 0)
                {
                    width = chosen.x;
                    height = chosen.y;
                }
                // SaveSettings reads the rate with the same call and default, so the rate tried
                // here is the one saved.
                const int rate = GetSelectedData(m_pRates, 10);
                engine.Source().ClearLastError();
                engine.CloseSource(true);
                opened = engine.OpenCamera(name, rate, width, height);
                if (opened)
                {
                    m_bCameraListFilled = true;
                    m_pRefresh->SetToolTip(LangString(IDS_REFRESH_THE_LIST));
                    pict->SetMessageText(wxString(), 0);
                    m_pResolutions->Show();
                    m_pResolutions->Enable();
                    m_pRefreshResolutions->Show();
                    m_pRefreshResolutions->Enable();
                    m_pSize->Hide();
                    // The size is read back from the opened camera and not assumed to be the one
                    // asked for.
                    size = wxSize(engine.Source().GetWidth(), engine.Source().GetHeight());
                }
                else
                {
                    m_pRefresh->SetToolTip(LangString(IDS_TIP_CAMERA_NOT_OPENED));
                    wxString message;
                    // If the camera refused only the size, the resolution list stays usable so
                    // that the user can pick another.
                    if (engine.Source().GetOpenError() == kCameraRefusedSize)
                    {
                        message = FormatLang(IDS_MSG_CAMERA_REFUSED_SIZE, name, width, height);
                        m_pResolutions->Show();
                        m_pResolutions->Enable();
                        m_pRefreshResolutions->Show();
                        m_pRefreshResolutions->Enable();
                    }
                    else
                    {
                        message = FormatLang(IDS_UNABLE_TO_OPEN_SOURCE, name);
                        // After another failure the resolutions stay usable if there are any, but
                        // asking the camera for its sizes again is disabled.
                        const bool empty = m_pResolutions->IsEmpty();
                        m_pResolutions->Show(!empty);
                        m_pResolutions->Enable(!empty);
                        m_pRefreshResolutions->Show(!empty);
                        m_pRefreshResolutions->Disable();
                    }
                    m_pSize->Hide();
                    ShowBlank(message);
                }
            }
        }
        // Without an open camera, a resolution chosen in the visible list still sets the image
        // size, so the zones can be prepared for it.
        if (!opened && m_pDevices->GetSelection() != wxNOT_FOUND && m_pResolutions->IsShown())
            if (const wxSize chosen = GetChosenResolution(); chosen.x > 0)
                size = chosen;
        ApplyNewSize(size.x, size.y);
        // The toggle has a use only with a stored image to show or an open source to return to.
        // While the stored image is shown, its state is left alone.
        if (!m_Editor.IsShowingStoredImage())
            if (wxWindow* toggle = m_Editor.FindWindow(CDlgProtocol::IDC_TOGGLE_IMAGE))
                toggle->Enable(!m_Protocol.m_Image.IsEmpty() || engine.IsOpened());
        Layout();
        return opened;
    }

    // From here on the source is a file. The radio buttons are enabled again because showing a
    // stored image may have disabled them.
    m_pStoredImage->Hide();
    m_pFileRadio->Enable();
    m_pCameraRadio->Enable();
    m_pResolutions->Hide();
    m_pRefreshResolutions->Hide();
    m_pSize->Show();
    engine.CloseSource(true);
    const wxString path = m_pPath->GetPath();
    bool opened = false;
    // Only kOpenDone counts as success; an empty path does not reach the engine.
    if (!path.empty() && engine.OpenVideoFile(&path) == kOpenDone)
    {
        opened = true;
        pict->SetMessageText(wxString(), 0);
        m_pSize->ChangeValue(SizeText(engine.Source().GetWidth(), engine.Source().GetHeight()));
        ApplyNewSize(engine.Source().GetWidth(), engine.Source().GetHeight());
    }
    else
    {
        // A failed opening is cleaned up here, so the engine holds neither a half-open source nor
        // an old error. The size is blanked, but the zones keep theirs.
        engine.CloseSource(true);
        engine.Source().ClearLastError();
        m_pSize->ChangeValue(wxString());
        // A path that failed is named in the message; without one the user is told to select a
        // file.
        if (!path.empty())
            ShowBlank(FormatLang(IDS_UNABLE_TO_OPEN_SOURCE, path));
        else
            pict->SetMessageText(LangString(IDS_MSG_CLICK_SELECT_BUTTON_OPEN), 1);
    }
    pict->Refresh(false);
    Layout();
    return opened;
}

bool CViewSrc::HasUsableSource() const
{
    const CVideoEngine& engine = m_Editor.GetEngine();
    // A size known to the zones is enough, so a source that is not open at the moment can still be
    // usable.
    const bool sized =
        (engine.IsOpened() && engine.Source().GetWidth() > 0 && engine.Source().GetHeight() > 0) ||
        (m_Zones.m_Width > 0 && m_Zones.m_Height > 0);
    if (!IsCameraMode())
        return !m_pPath->GetPath().empty() && sized;
    // A camera listed as missing passes these tests, as it has a name; only an empty selection or
    // the placeholder fails.
    if (m_pDevices->GetSelection() == wxNOT_FOUND)
        return false;
    if (m_pDevices->GetCount() == 1 && GetDeviceData() == kDevicePlaceholder)
        return false;
    if (GetDeviceData() == kDevicePlaceholder)
        return false;
    return sized;
}

void CViewSrc::SaveSettings()
{
    const wxString folder = m_Editor.GetExperimentFolder();
    // A file saves its path and a camera its name. Camera mode with no camera chosen saves an
    // empty name but stays a camera source, so the page opens in camera mode next time.
    if (!IsCameraMode())
        m_Zones.SetSource(false, m_pPath->GetPath(), folder);
    else if (const int selection = m_pDevices->GetSelection();
             selection != wxNOT_FOUND && GetDeviceData() != kDevicePlaceholder)
        m_Zones.SetSource(true, m_pDevices->GetString(unsigned(selection)), folder);
    else
        m_Zones.SetSource(true, wxString(), folder);
    const CVideoEngine& engine = m_Editor.GetEngine();
    // The size of the open source replaces the zones' own; with nothing open, the earlier size
    // stays.
    if (engine.IsOpened() && engine.Source().GetWidth() > 0 && engine.Source().GetHeight() > 0)
    {
        m_Zones.m_Width = engine.Source().GetWidth();
        m_Zones.m_Height = engine.Source().GetHeight();
    }
    // The rate and the recording settings are stored in file mode too, although their controls are
    // hidden then.
    m_Zones.m_MaxFps = GetSelectedData(m_pRates, 10);
    m_Protocol.m_AllowDifferentSizes = m_pDifferentSizes->GetValue();
    m_pRecord->StoreIntoProtocol(m_Protocol);
}
