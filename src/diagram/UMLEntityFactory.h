#pragma once

#include "diagram/UMLEntity.h"

#include <memory>

// One element of diagram text, without its ";", as a new object of the kind that accepts it;
// none for a kind it does not know.
std::unique_ptr<CUMLEntity> CreateUMLEntityFromText(const wxString& element);
