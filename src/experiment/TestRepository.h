#pragma once

// The summaries of the experiment's tests by id; the current test keeps a full record apart.

#include "experiment/InfosTest.h"
#include "experiment/MapRepository.h"

class CTestRepository : public CMapRepository<CInfosTest>
{
};
