/*
 * Creates the editor's pages: one by its number, or the four stage pages together. The new windows
 * belong to the window tree under their parent, so the pointers returned are for use and not for
 * deletion.
 */
#include "core/AppCore.h"
#include "protocol/ui/DlgProtocol.h"
#include "protocol/ui/ProtocolPages.h"
#include "protocol/ui/ViewEvent.h"
#include "protocol/ui/ViewProtBehaviors.h"
#include "protocol/ui/ViewProtFields.h"
#include "protocol/ui/ViewProtStageTrials.h"
#include "protocol/ui/ViewProtStages.h"
#include "protocol/ui/ViewProtocolResults.h"

#include "LangIds.h"

namespace
{

// A page whose editor is not built: the protocol's data stays as it was read.
class CPagePlaceholder final : public CViewProtPlaceholder, public IProtocolPage
{
public:
    CPagePlaceholder(wxWindow* parent, int textId) : CViewProtPlaceholder(parent, LangString(textId)) {}
    wxWindow* GetWindow() override { return this; }
};

} // namespace

// A number without a case of its own gets the results page, so a new page needs its case here or
// it will show as results.
IProtocolPage* CreateProtocolPage(int page, const tProtocolPageContext& context)
{
    switch (page)
    {
    case CDlgProtocol::kPageFlow:
        return new CViewEvent(context);
    case CDlgProtocol::kPageFields:
        return new CViewProtFields(context);
    case CDlgProtocol::kPageBehaviors:
        return new CViewProtBehaviors(context);
    default:
        return new CViewProtocolResults(context);
    }
}

tStagePages CreateStagePages(const tProtocolPageContext& context)
{
    // The first three take the protocol by reference, so the context's protocol must not be null.
    // Child windows are created shown, so each is hidden before the editor gets it.
    tStagePages pages;
    pages.m_pStages = new CViewProtStages(context.m_pParent, *context.m_pProtocol);
    pages.m_pStage = new CViewProtStage(context.m_pParent, *context.m_pProtocol);
    pages.m_pTrials = new CViewProtStageTrials(context.m_pParent, *context.m_pProtocol);
    pages.m_pAnalyse = new CViewProtStageAnalyse(context);
    for (wxWindow* page :
         std::initializer_list<wxWindow*>{pages.m_pStages, pages.m_pStage, pages.m_pTrials, pages.m_pAnalyse})
        page->Hide();
    return pages;
}
