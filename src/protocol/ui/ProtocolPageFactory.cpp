#include "core/AppCore.h"
#include "protocol/ui/DlgProtocol.h"
#include "protocol/ui/ProtocolPages.h"
#include "protocol/ui/ViewEvent.h"
#include "protocol/ui/ViewProtBehaviors.h"
#include "protocol/ui/ViewProtFields.h"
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

void CreateStagePages(const tProtocolPageContext& context)
{
    (new CViewProtStages(context.m_pParent, *context.m_pProtocol))->Hide();
    (new CViewProtStage(context.m_pParent, *context.m_pProtocol))->Hide();
}
