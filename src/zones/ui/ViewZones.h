#pragma once

// The zones page of the protocol editor: the drawing tools, the list of the arena, the zones and the
// ruler, and the commands on the selected zones (properties, delete, copy, combined zone, transform,
// arena choice, undo and redo), with the ruler length from which the image resolution follows.
// Every change stays in the protocol's zone layer; the editor writes it when it saves.

#include "animals/Field.h"
#include "zones/Geometry.h"

#include <opencv2/core/mat.hpp>
#include <wx/panel.h>

#include <array>
#include <vector>

class CDrawObj;
class CDrawObjListCtrl;
class CLstZones;
class CMyEdit;
class CMyPict;
class CProtocol;
class CProtocolEditorContext;
class CVideoEngine;
class wxBitmapButton;
class wxBitmapToggleButton;
class wxChoice;
class wxKeyEvent;
class wxListEvent;
class wxStaticBoxSizer;
class wxStaticText;

// What the zones page asks of the protocol editor that hosts it.
class IZonesEditor
{
public:
    virtual ~IZonesEditor() = default;
    // The editor's own user fields, which the combined zones link to.
    virtual CFieldArray& GetEditorFields() = 0;
    // The protocol's name as typed in the editor.
    virtual wxString GetEditorProtocolName() const = 0;
    virtual const CProtocolEditorContext* GetEditorExperiment() const = 0;
    // An exclusive-choice zone was made or edited: its linked user field follows its members.
    virtual void SyncChoiceFieldOfZone(const CDrawObj& zone) = 0;
    // Before the zones (ids and names by index) go: each user field linked to one is deleted or
    // kept as a plain list, as the user answers.
    virtual void CheckZoneFieldLinksOnDelete(const std::vector<int>& ids,
                                             const std::vector<wxString>& names) = 0;
    // The editor shows a live camera and keeps no image of the set-up yet.
    virtual bool CanKeepStillImage() const = 0;
    // The frame the editor shows.
    virtual void GetStillImage(cv::Mat& image) = 0;
    // The image becomes the protocol's stored image, and is shown.
    virtual void KeepStillImage(const cv::Mat& image) = 0;
};

class CViewZones : public wxPanel
{
public:
    enum
    {
        IDD = 1467,
        // Its texts are the arenas page's.
        IDD_TEXTS = 345,
        IDC_SELECT = 1126,
        IDC_RECTANGLE = 1013,
        IDC_ELLIPSE = 1014,
        IDC_POLYGON = 1016,
        IDC_ARENA = 1027,
        IDC_DELETE = 1025,
        IDC_COPY = 1026,
        IDC_PROPERTIES = 1028,
        IDC_COMBINED = 1017,
        IDC_TRANSFORM = 1015,
        IDC_UNDO = 1580,
        IDC_REDO = 1581,
        IDC_LIST = 1043,
        IDC_ZONES_BOX = 1051,
        IDC_RULER_LABEL = 1232,
        IDC_RULER_LENGTH = 1057,
        IDC_RULER_UNIT = 1078,
        IDC_RESOLUTION = 1053
    };
    // The copy's offset step.
    static constexpr int kCopyOffset = 15;

    // editor: the protocol editor that hosts the page, or null (then no combined zone is made).
    CViewZones(wxWindow* parent, CProtocol& protocol, CMyPict* picture, CVideoEngine* engine,
               IZonesEditor* editor);
    ~CViewZones() override;

    void FillZoneList();
    void SetSelectedAsArena();
    bool CheckBeforeSave();
    // A key-down of the page or the picture; true when taken.
    bool HandleKey(wxKeyEvent& event);
    // The picture's notice (its wParam and lParam).
    void OnPictureChanged(int wParam, int lParam);
    void SetAnalysedTests(bool analysed) { m_bAnalysedTests = analysed; }
    // The camera's frame kept while a zone is edited, so that the arena's image can be offered.
    void TakeStillImage();
    const cv::Mat& GetStill() const { return m_Still; }
    // The undo history records while the page is shown.
    void EnableHistory(bool enable);

    void DeleteSelectedZones();
    void CopySelectedZones();
    void EditSelectedZone(bool isNew);
    void CreateCombinedZone();
    void TransformSelectedZone();
    void Undo();
    void Redo();
    void ChooseTool(int shape);
    // The ruler length and unit typed here (unit 0 centimetres, 1 millimetres).
    void GetRuler(int& length, int& unit) const;
    void SetRulerLength(int length, int unit);
    // What the resolution line shows.
    wxString GetResolutionText() const;

    CDrawObjListCtrl* GetList() const { return m_pList; }
    wxWindow* GetButton(int id) const;
    bool IsToolPressed(int id) const;
    CMyEdit* GetRulerEdit() const { return m_pRulerLength; }
    wxChoice* GetRulerUnitList() const { return m_pRulerUnit; }
    // Text of the arena row (its name, marked as the arena when the name does not say so).
    static wxString ArenaRowText(const CDrawObj* arena);

private:
    void UpdateButtons();
    void UpdateToolButtons();
    void UpdateResolution();
    void SyncRowSelection();
    bool PushHistory();
    void RestoreHistory(int index);
    void DropDrawnPolygon();
    void StopEngineThreads();
    void RestartEngineThread();
    void OnRulerChanged();
    void OnRowSelectionChanged();
    void OnEndLabelEdit(wxListEvent& event);
    // The selected rows' zones, in row order.
    std::vector<CDrawObj*> SelectedRowZones(bool& arenaRow, bool& rulerRow) const;

    CProtocol& m_Protocol;
    CLstZones& m_Zones;
    CMyPict* m_pPicture;
    CVideoEngine* m_pEngine;
    IZonesEditor* m_pEditor;
    bool m_bListReady = true;
    bool m_bNewZoneOpen = false;
    CRect m_ArenaRect;
    bool m_bAnalysedTests = false;
    wxString m_strCopyKey;
    int m_nCopyCount = 1;
    int m_nRowCount = 0;
    bool m_bEngineWasRunning = false;
    cv::Mat m_Still;

    std::array<wxBitmapToggleButton*, 4> m_pTools{};
    std::vector<wxBitmapButton*> m_pButtons;
    CDrawObjListCtrl* m_pList = nullptr;
    CMyEdit* m_pRulerLength = nullptr;
    wxChoice* m_pRulerUnit = nullptr;
    wxStaticText* m_pResolution = nullptr;
};
