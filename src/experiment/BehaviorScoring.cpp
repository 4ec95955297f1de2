#include "experiment/BehaviorScoring.h"

#include "LangIds.h"
#include "core/AppCore.h"
#include "core/Helpers.h"
#include "experiment/TestRecord.h"
#include "protocol/Behavior.h"
#include "protocol/Protocol.h"
#include "protocol/RecBehavior.h"

#include <algorithm>
#include <functional>

wxString BuildBehaviorSummaryHtml(const CInfosTestContext& experiment, const CTestRecord* test)
{
    wxString html = LangString(IDS_BEHAVIOR_SUMMARY_TITLE) + "<br><br><table>";
    const CProtocol* protocol =
        test && test->m_Id >= 0 ? experiment.FindProtocol(test->m_IdProtocol) : nullptr;
    if (protocol)
        for (const auto& behavior : protocol->m_Behaviors.m_Items)
        {
            if (!behavior)
                continue;
            wxString name = wxString::Format("%s", behavior->m_Name);
            name.Replace("<", "<<");
            const int red = behavior->m_Color & 0xFF;
            const int green = (behavior->m_Color >> 8) & 0xFF;
            const int blue = (behavior->m_Color >> 16) & 0xFF;
            const int key = behavior->m_Key;
            const wxString nameCell =
                behavior->m_Type == 1
                    ? FormatLang(IDS_BEHAVIOR_SUMMARY_TOGGLE, name, red, green, blue, key, key)
                    : FormatLang(IDS_BEHAVIOR_SUMMARY_SIMPLE, name, red, green, blue, key);
            int count = 0;
            std::uint32_t total = 0;
            if (const CListRecBehavior* list = FindRecBehavior(test->m_RecBehaviors, behavior->m_Id))
                for (const tRecBehavior& occurrence : list->GetOccurrences())
                    if (occurrence.m_End > occurrence.m_Start)
                    {
                        ++count;
                        total += occurrence.m_End - occurrence.m_Start;
                    }
            const wxString statistics =
                FormatLang(count >= 2 ? IDS_BEHAVIOR_SUMMARY_TIMES : IDS_BEHAVIOR_SUMMARY_ONCE,
                           FormatMsTime(total), count);
            html << wxString::Format("<tr><td>%s</td>", nameCell)
                 << wxString::Format("<td>%s</td></tr>", statistics);
        }
    return html + "</table>";
}

bool HasHeldBehaviors(const CRecBehaviors& behaviors)
{
    return std::any_of(behaviors.m_Lists.begin(), behaviors.m_Lists.end(),
                       [](const auto& list) { return list && list->HasPending(); });
}

bool CloseHeldBehaviors(CRecBehaviors& behaviors, std::uint32_t ms)
{
    bool held = false;
    for (const auto& list : behaviors.m_Lists)
        if (list && list->HasPending())
        {
            bool added = false;
            list->EndPending(ms, added);
            list->m_KeyHeld = false;
            held = true;
        }
    return held;
}

void DeleteOccurrences(CListRecBehavior& list, std::vector<int> rows)
{
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows)
        list.RemoveOccurrence(row);
}
