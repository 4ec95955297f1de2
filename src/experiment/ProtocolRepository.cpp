/*
 * Answers questions about one protocol by its id, through Find, so that an unknown or negative id
 * gives null or false; the name test instead goes through the whole list and is case-sensitive.
 */
#include "experiment/ProtocolRepository.h"

#include "protocol/Behavior.h"

#include <algorithm>

const CLstZones* CProtocolRepository::FindZones(int idProtocol) const
{
    const CProtocol* protocol = Find(idProtocol);
    return protocol ? &protocol->m_Zones : nullptr;
}

bool CProtocolRepository::HasBehaviors(int idProtocol) const
{
    const CProtocol* protocol = Find(idProtocol);
    return protocol && GetBehaviorCount(protocol->m_Behaviors) > 0;
}

bool CProtocolRepository::IsCameraConnected(int idProtocol) const
{
    const CProtocol* protocol = Find(idProtocol);
    return protocol && protocol->m_Zones.IsWebcamConnected();
}

bool CProtocolRepository::NameExists(const wxString& name) const
{
    return std::any_of(begin(), end(), [&](const auto& protocol) { return protocol->m_Name == name; });
}
