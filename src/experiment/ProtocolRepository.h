#pragma once

// The experiment's protocols, in id order.

#include "experiment/ListRepository.h"
#include "protocol/Protocol.h"

#include <wx/string.h>

class CProtocolRepository : public CListRepository<CProtocol>
{
public:
    // Null for a negative id, a protocol not saved yet.
    CProtocol* Find(int idProtocol) const { return FindProtocolById(All(), idProtocol); }
    // The zone layer of a protocol; null without that protocol.
    const CLstZones* FindZones(int idProtocol) const;
    bool HasBehaviors(int idProtocol) const;
    bool IsCameraConnected(int idProtocol) const;
    bool NameExists(const wxString& name) const;
    // A copy of the protocol takes the place of the one of its id, else joins the list in id
    // order.
    void Put(const CProtocol& protocol) { UpdateProtocolInList(Edit(), protocol); }
};
