/*
 * Packs each engine notice into the two integer parameters of one window message. Posting lets the
 * engine's threads go on without waiting for the window's handlers.
 */
#include "video/EngineMessages.h"

#include "core/AppMessages.h"
#include "platform/AppMessage.h"

void CEngineMessagePoster::SourceStateChanged(std::int64_t state)
{
    // The first parameter tells apart the two uses of this message: 1 for a state, 0 for a
    // position text.
    platform::PostAppMessage(&m_target, kMsgSourceState, 1, static_cast<std::intptr_t>(state));
}

void CEngineMessagePoster::PositionTextChanged(const wxString* text)
{
    // lParam 1: the text travels with the message; 0: the bar keeps its previous text.
    platform::PostAppMessage(&m_target, kMsgSourceState, 0, text != nullptr ? 1 : 0,
                             text != nullptr ? *text : wxString());
}

void CEngineMessagePoster::FrameShown(bool tracking, bool analysis)
{
    platform::PostAppMessage(&m_target, kMsgNewFrame, tracking ? 1 : 0, analysis ? 1 : 0);
}

void CEngineMessagePoster::CameraLost()
{
    platform::PostAppMessage(&m_target, kMsgCameraLost, 0, 0);
}

void CEngineMessagePoster::AnalysisStarting()
{
    // Sent, not posted, because the owner may reopen the source and must have finished before the
    // run begins.
    platform::SendAppMessage(&m_target, kMsgStatus, kStatusTestChanged, 1);
}

void CEngineMessagePoster::AnalysisEnded()
{
    platform::PostAppMessage(&m_target, kMsgStatus, kStatusAnalysisEnded, 0);
}

void CEngineMessagePoster::RecordingEnded(bool withFile)
{
    // The value is inverted: 0 means that a file waits, 1 that there is none.
    platform::PostAppMessage(&m_target, kMsgStatus, kStatusRecording, withFile ? 0 : 1);
}

void CEngineMessagePoster::RecordingFailed()
{
    platform::PostAppMessage(&m_target, kMsgStatus, kStatusRecordFailed, 0);
}
