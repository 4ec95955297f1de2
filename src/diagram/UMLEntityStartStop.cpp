/*
 * A flow terminal whose only state beyond the common fields is one flag, written as a trailing 1
 * for start or 0 for stop and read back from the same place.
 */
#include "diagram/UMLEntityStartStop.h"

CUMLEntityStartStop::CUMLEntityStartStop()
{
    Init();
}

void CUMLEntityStartStop::Init()
{
    SetType("uml_startstop");
    // Equal minimum and maximum keep the size fixed.
    SetSizeLimits({58, 78}, {58, 78});
    SetBkColor(0xD9FFFF);
    SetTitle(wxString());
    SetPropertyDialog(nullptr, 0);
}

std::unique_ptr<CDiagramEntity> CUMLEntityStartStop::Clone() const
{
    return CloneAs(*this, [this](CUMLEntityStartStop& clone) { clone.m_start = m_start; });
}

bool CUMLEntityStartStop::Differs(const CDiagramEntity& other) const
{
    return DiffersAs(*this, other,
                     [this](const CUMLEntityStartStop& node) { return node.m_start == m_start; });
}

bool CUMLEntityStartStop::FromString(const wxString& element)
{
    wxString rest;
    if (!ReadHead(element, rest))
        return false;
    // Only the value 1 means start; any other number gives a stop.
    m_start = ParseDiagramInt(SplitString(rest, ',')[0]) == 1;
    UpdateSizeLimits();
    return true;
}

wxString CUMLEntityStartStop::GetString() const
{
    return FormatCommonFields() + (m_start ? ",1;" : ",0;");
}
