#pragma once

// What the pages and pictures that show the current test use of the open experiment: the test
// summaries' look-ups, the current test and video, and the display options they draw by. The
// experiment object implements it; windows that need no more receive this instead of the whole
// experiment. User-interface thread only.

#include "experiment/InfosTest.h"

#include <cstdint>

struct tDisplayOptions;

class CExperimentDocument;
class CProtocolRepository;
class CTestRepository;
class CTestRecord;
class CVideoEngine;
class CVideoFile;

// The summaries' look-ups are a virtual base: the experiment implements other interfaces on them.
class CTestViewContext : public virtual CInfosTestContext
{
public:
    virtual bool IsOpen() const = 0;
    virtual bool IsLoading() const = 0;
    // With bShowMessage, a read-only experiment first says so; editing stops when it answers true.
    virtual bool IsReadOnly(bool bShowMessage) const = 0;
    // The current test's id is -1 when there is none.
    virtual CTestRecord& CurrentTestRecord() = 0;
    virtual const CTestRecord& CurrentTestRecord() const = 0;
    virtual const CVideoFile& GetCurrentVideo() const = 0;
    // Opens the video's file in an engine; a stored video's frame times come from the experiment
    // file. The engine's open result.
    virtual int OpenVideoInEngine(CVideoEngine& engine, const CVideoFile& video, const wxString& path) = 0;
    // The protocol of the current test detects the head.
    virtual bool IsHeadDetectionEnabled() const = 0;
    virtual tDisplayOptions& DisplayOptions() = 0;
    virtual const tDisplayOptions& DisplayOptions() const = 0;
    // A zone's display flag, on the current test's own copy of its protocol and on the
    // experiment's protocol of that id.
    virtual void SetZoneDisplayFlag(int idZone, int flagIndex, bool value) = 0;
    virtual const CProtocolRepository& Protocols() const = 0;
    virtual const CTestRepository& Tests() const = 0;
    // The file's paths and flags.
    virtual const CExperimentDocument& Document() const = 0;
    // A private message to the main window, queued; nothing without one.
    virtual void PostToMain(int message, std::intptr_t wParam, std::intptr_t lParam) const = 0;
    // A status code of the current test to the main window.
    virtual void PostStatus(int code, std::intptr_t param) const = 0;
};
