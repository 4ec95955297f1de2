#pragma once

// The tests list and experiment pages joined to the main window: their hooks, their share of
// the pane refreshes and of the ribbon's command states.

#include <cstdint>

class CMainFrame;
struct tCommandState;

// What the tests list page says of its selection and filters, and the counts the new-test
// commands need.
void FillTestsCommandState(const CMainFrame& frame, tCommandState& state);
// The pages that show the refreshed blocks rebuild their lists and summaries.
void RefreshTestsPages(CMainFrame& frame, std::intptr_t mask);
