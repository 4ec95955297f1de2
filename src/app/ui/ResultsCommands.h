#pragma once

// The results page's place in the main window: its ribbon elements, its page switch, the
// experiment's hooks that reach it, and what the ribbon's rules read of it.

class CMainFrame;
class CViewResults;
struct tCommandState;

// Null when the page is a placeholder (no experiment object).
CViewResults* GetResultsPage(const CMainFrame& frame);
// After the frame made its ribbon, child view and panes.
void InstallResultsPage(CMainFrame& frame);
void NotifyResultsExperimentOpened(const CMainFrame& frame);
void FillResultsCommandState(const CMainFrame& frame, tCommandState& state);
