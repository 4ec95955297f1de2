#pragma once

// What the experiment drives when its current test or current video changes: the engine that
// opens the source and the picture that shows it. The windows that own them fill a tSourceView
// and clear it before they go. User-interface thread only.

#include <wx/string.h>

class CTestTrack;
class CVideoEngine;
struct tMyPoint;

// The picture of a page, as the experiment uses it; the picture control implements it.
class ISourcePicture
{
public:
    virtual ~ISourcePicture() = default;
    // No message text or value; redrawn at once.
    virtual void ClearSourceMessage() = 0;
    // Shows no image.
    virtual void ClearSourceImage() = 0;
    // Fit-to-window display with the scroll bars that go with it; invalidated without erasing.
    virtual void FitSourceToWindow() = 0;
    // A blank image of that size carrying the text as its message of that value.
    virtual void ShowBlankImage(int width, int height, const wxString& text, int value) = 0;
    // The text drawn over whatever is shown.
    virtual void SetSourceMessage(const wxString& text, int value) = 0;
    // No editing mode, target, selection, arenas or video uses.
    virtual void ResetSourceEditing() = 0;
    // The track to draw, rebuilt from scratch; null draws none.
    virtual void SetSourceTrack(const CTestTrack* track) = 0;
    // The outline of one sample; null shows none.
    virtual void ShowSourcePoint(const tMyPoint* point) = 0;
    virtual void InvalidateSource() = 0;
};

// The message value of a source that could not be shown.
inline constexpr int kSourceMessageFailure = 2;

// Not owned; either may be null (no page shows it yet).
struct tSourceView
{
    CVideoEngine* m_pEngine = nullptr;
    ISourcePicture* m_pPicture = nullptr;
};
