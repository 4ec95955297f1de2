#pragma once

// The tests group of the workspace tree, and the order of tests and animals in the lists that
// show them: protocols at the top, then per protocol the grouping levels the user chose (the
// animals, or the choices of a list field), then the tests, filtered by state and sorted by the
// experiment's sort field.

#include "experiment/TestTree.h"

#include <wx/string.h>

#include <array>
#include <vector>

class CAnimal;
class CExperiment;

// Fills parent with a node per protocol and everything below. Nodes whose key path is in
// collapsed (as "|" + path + "|") stay collapsed, all others are expanded. show: pending,
// acquired, analysed, excluded. Returns the number of tests inserted.
int FillTestTree(CExperiment& experiment, ITestTree& tree, ITestTree::Item parent, const wxString& collapsed,
                 const std::array<bool, 4>& show);

// Negative, 0 or positive: the order of two tests for the experiment's sort field (a test
// field's choice order, the acquisition date with undated tests last, or the title).
int CompareTestsById(const CExperiment& experiment, int idTest1, int idTest2);

// The animals in name order (ordinal, equal names in list order); with a protocol id, only
// those whose default arena belongs to it.
std::vector<CAnimal*> GetAnimalsInNameOrder(const CExperiment& experiment, int idProtocol = -1);
