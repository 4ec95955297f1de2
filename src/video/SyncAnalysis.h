#pragma once

// What the synchronous analysis of a video takes from its caller: the test it analyses and the
// progress window of the worker it runs in (the batch analysis adapts its progress dialog).

#include <wx/string.h>

// The parts of the test record that the run reads.
struct tAnalysisTest
{
    // Shown in the progress text.
    wxString m_strTitle;
    // The head-detection switch of the test's protocol.
    bool m_bDetectHead = false;
};

// Called on the analysing thread only.
class IAnalysisProgress
{
public:
    virtual ~IAnalysisProgress() = default;
    virtual bool HasWindow() const = 0;
    virtual bool IsCancelled() const = 0;
    // The progress window's text line.
    virtual void SetText(const wxString& text) = 0;
    // How far the pass is, 0 to 100; called whether or not there is a window.
    virtual void SetPercent(int) {}
};
