/*
 * Builds default stages and empties the lists of stages, factors and trials. Ownership runs
 * downwards through unique_ptr, so clearing a list of stages also destroys their factors and the
 * trials in them.
 */
#include "protocol/Stage.h"

#include "core/AppCore.h"

#include "LangIds.h"

namespace
{
constexpr int kFirstStageNameText = IDS_STAGE_DEFAULT;
constexpr int kOtherStageNameText = IDS_STAGE_NEW;
} // namespace

CFactor::CFactor(bool arenaFactor)
    : m_Id(-1), m_TrialFactor(!arenaFactor), m_ArenaAssignMode(0), m_AutoAssign(1)
{
}

void CFactor::DeleteTrials()
{
    m_Trials.clear();
}

void DeleteAllFactors(CFactorArray& factors)
{
    factors.clear();
}

void DeleteAllStages(CStageArray& stages)
{
    stages.clear();
}

CStage& AddDefaultStage(CStageArray& stages)
{
    auto stage = std::make_unique<CStage>();
    // The size before the append: 0 in an empty list, 2 when two stages are there.
    stage->m_Id = static_cast<int>(stages.size());
    stage->m_Name = LangString(stages.empty() ? kFirstStageNameText : kOtherStageNameText);
    stage->m_Factors.push_back(std::make_unique<CFactor>(true));
    stages.push_back(std::move(stage));
    // Refers to the stage itself, not to its slot, so it stays valid when the vector grows.
    return *stages.back();
}
