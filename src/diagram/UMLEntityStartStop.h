#pragma once

#include "diagram/UMLEntity.h"

// The start or stop terminal of a flow; fixed size, never removed with a selection.
class CUMLEntityStartStop : public CUMLEntity
{
public:
    CUMLEntityStartStop();
    void Init();

    std::unique_ptr<CDiagramEntity> Clone() const override;
    bool Differs(const CDiagramEntity& other) const override;
    bool FromString(const wxString& element) override;
    wxString GetString() const override;
    bool IsDeletable() const override { return false; }

    bool IsStart() const { return m_start; }
    void SetStart(bool start) { m_start = start; }

private:
    bool m_start = true;
};
