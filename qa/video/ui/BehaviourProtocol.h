#pragma once

#include "protocol/Behavior.h"
#include "protocol/Protocol.h"

#include <memory>

// Protocol 5, which scores one visible behaviour, 9, pinned in orange where the animal is.
inline std::unique_ptr<CProtocol> MakeProtocolScoringOneBehaviour()
{
    auto protocol = std::make_unique<CProtocol>();
    protocol->m_Id = 5;
    auto behaviour = std::make_unique<CBehavior>();
    behaviour->m_Id = 9;
    behaviour->m_Visible = 1;
    behaviour->m_Color = 0x00A5FF;
    behaviour->m_PositionMode = 0;
    behaviour->m_MarkerSize = 0;
    protocol->m_Behaviors.m_Items.push_back(std::move(behaviour));
    return protocol;
}
