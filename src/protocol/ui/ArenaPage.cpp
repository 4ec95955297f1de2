// The editor's arenas page: the arena list with its zones page, and the placement page of the
// secondary arenas.

#include "protocol/Protocol.h"
#include "protocol/ui/DlgProtocol.h"
#include "protocol/ui/ProtocolPages.h"
#include "protocol/ui/ViewAdjustArena.h"
#include "zones/ui/ViewArena.h"

namespace
{

// Offers the arena view to the editor through IArenaPage. The overrides name CViewArena explicitly
// because an unqualified call would find the override itself and recurse without end.
class CViewProtArena final : public CViewArena, public IArenaPage
{
public:
    // The function given to the base class holds the context by reference, so it may run only
    // while the caller's context still exists.
    explicit CViewProtArena(const tProtocolPageContext& context)
        : CViewArena(context.m_pParent, *context.m_pProtocol, context.m_pPict, context.m_pEngine,
                     context.m_pEditor,
                     [&context](wxWindow* parent) { return MakeAdjustPage(context, parent); })
    {
    }

    wxWindow* GetWindow() override { return this; }
    void SelectMainArena() override { CViewArena::SelectMainArena(); }
    void ShowArenas() override { CViewArena::ShowArenas(); }
    int GetChosenRow() const override { return CViewArena::GetChosenRow(); }
    void ResetSecondaryAdjustment() override { CViewArena::ResetSecondaryAdjustment(); }
    void UpdateMainArenaRow() override { CViewArena::UpdateMainArenaRow(); }
    bool CheckBeforeSave() override { return CViewArena::CheckBeforeSave(); }
    void GetRuler(int& length, int& unit) const override { CViewArena::GetRuler(length, unit); }
    void SetAnalysedTests(bool analysed) override { CViewArena::SetAnalysedTests(analysed); }
    bool IsZonesPageShown() const override { return CViewArena::IsZonesPageShown(); }
    void OnPictureChanged(int wParam, int lParam) override { CViewArena::OnPictureChanged(wParam, lParam); }
    bool OnKey(wxKeyEvent& event) override { return CViewArena::OnKey(event); }

private:
    // The secondary arena is placed on the protocol's own layer, which the picture shows.
    static tArenaAdjustPage MakeAdjustPage(const tProtocolPageContext& context, wxWindow* parent)
    {
        auto* page = new CViewAdjustArena(parent, false);
        CVideoEngine* engine = context.m_pEngine;
        CMyPict* picture = context.m_pPict;
        // Points into the protocol, so the protocol must outlive the placement page that works on
        // this layer.
        CLstZones* zones = &context.m_pProtocol->m_Zones;
        tArenaAdjustPage adjust;
        adjust.m_pWindow = page;
        // Captures the plain pointers by value and not the context, so both functions can still be
        // called after the context is gone. They do need the page, the engine, the picture and the
        // zones to be alive.
        adjust.m_Attach = [page, engine, picture, zones](CAdjustArena* arena, int index)
        { page->FillArenas(engine, picture, arena, index, zones); };
        adjust.m_Reload = [page] { page->UpdateControls(false, false); };
        return adjust;
    }
};

} // namespace

// The result is handed out as the interface; GetWindow gives the window to place in a layout.
IArenaPage* CreateArenaPage(const tProtocolPageContext& context)
{
    return new CViewProtArena(context);
}
