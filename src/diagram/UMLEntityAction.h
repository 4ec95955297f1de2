#pragma once

#include "diagram/UMLRecordEntity.h"

// An action of the flow (start or stop tracking or recording). It holds its action record as the
// stored text (the "%d|...|" form of eight values, the action's own reader gives the record) and
// reads the id and the triggering event's id from it; an unchanged record is written back as read.
class CUMLEntityAction : public CUMLRecordEntity
{
public:
    // The text of a new action record: id -1, start tracking, "FMP4", no triggering event.
    static const wxString kDefaultRecord;

    CUMLEntityAction();
    void Init();

    std::unique_ptr<CDiagramEntity> Clone() const override;
    bool Differs(const CDiagramEntity& other) const override;

    bool IsFlowAction() const override { return true; }

protected:
    // The action's reader stops at the first missing field and keeps what it read before.
    int ReadField(size_t index) const override;
    void WriteField(size_t index, int value) override;
};
