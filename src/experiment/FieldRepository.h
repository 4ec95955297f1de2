#pragma once

// The experiment's user fields, in category and display order.

#include "animals/Field.h"
#include "experiment/ListRepository.h"

class CFieldRepository : public CListRepository<CField>
{
};
