// A protocol's flow comes from an experiment file that may be damaged: reading it, comparing it and
// running it over samples must never crash or loop, whatever the records and links say.
#include "diagram/UMLEntityContainer.h"
#include "protocol/FlowInterpreter.h"
#include "protocol/Protocol.h"
#include "zones/DrawRect.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace
{

void Check(bool condition, const char* what, const wxString& text)
{
    if (condition)
        return;
    fprintf(stderr, "%s [%s]\n", what, (const char*)text.utf8_str());
    __builtin_trap();
}

// Every event type gets a chance: zones 0..3 exist, the animal walks through zone 2.
void Run(CProtocol& protocol, std::uint32_t step)
{
    InitEventsForTest(protocol);
    CActionArray actions;
    tMyPoint sample;
    for (int i = 0; i < 64; ++i)
    {
        sample.NumFrame = i;
        sample.MilliSec = static_cast<int>(step * static_cast<std::uint32_t>(i));
        sample.ImgX = (i * 7) % 160 - 8;
        sample.ImgY = 120;
        EvaluateFlow(protocol, sample, static_cast<std::uint32_t>(sample.MilliSec), nullptr, actions,
                     nullptr);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint32_t step = static_cast<std::uint32_t>(data[0]) * 997u;
    const int maxDuration = static_cast<signed char>(data[1]);
    const wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(data + 2), size - 2);

    CProtocol protocol;
    for (int id = 0; id < 4; ++id)
    {
        auto* zone = new CDrawRect(CRect{id * 40, 100, id * 40 + 60, 140});
        zone->SetId(id);
        zone->SetArena(id == 0);
        protocol.m_Zones.AddZone(std::unique_ptr<CDrawObj>(zone));
    }
    protocol.m_MaxDuration = maxDuration;
    protocol.m_MaxTypeDuration = data[1] % 4;
    protocol.BuildEventsActionsFromFlow(text);
    Check(!protocol.IsFlowDifferent(text), "a flow differs from itself", text);
    Run(protocol, step);

    // As the flow page saves it: links resolved, written again, read again.
    CUMLEntityContainer diagram;
    diagram.LoadDiagramText(text);
    diagram.FillPrecedingIds();
    const wxString saved = diagram.GetDiagramText();
    CProtocol again(protocol);
    again.BuildEventsActionsFromFlow(saved);
    Check(protocol.IsFlowDifferent(saved) == again.IsFlowDifferent(text), "the comparison is not symmetric",
          text);
    bool affects = false;
    protocol.IsDifferent(again, affects);
    Run(again, step);
    return 0;
}
