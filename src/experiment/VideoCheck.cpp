/*
 * Decides whether a video may serve a test in a given arena, and collects the reasons against it
 * as HTML. CheckVideoForTest runs the checks picked by a bit mask and gives two answers: its
 * result says whether nothing was found, and mayContinue says whether the user could go on
 * regardless. CheckNewVideoForTest runs a fixed choice of these checks and turns a blocking
 * outcome into a plain refusal text.
 */
#include "experiment/Experiment.h"

#include "LangIds.h"
#include "core/AppCore.h"
#include "core/Helpers.h"
#include "core/HtmlEscape.h"

namespace
{

void AppendReason(wxString& message, const wxString& reason)
{
    if (!message.empty())
        message += "<br>";
    message += reason;
}

} // namespace

bool CExperiment::CheckVideoForTest(const CVideoFile& video, int idProtocol, int idArena, int idTest,
                                    int wording, bool& mayContinue, int checks, wxString* message) const
{
    mayContinue = true;
    wxString reasons;
    bool result = true;
    const CProtocol* protocol = idProtocol >= 0 ? FindProtocol(idProtocol) : nullptr;
    const CInfosTest* test = idTest >= 0 ? FindTest(idTest) : nullptr;
    // The names go into HTML.
    const auto arenaName = [&]
    { return protocol ? EscapeHtmlText(protocol->m_Zones.GetArenaName(idArena)) : wxString(); };
    const auto protocolName = [&] { return protocol ? EscapeHtmlText(protocol->m_Name) : wxString(); };

    // A video whose width or height is not known (0) passes this check. A mismatch is reported
    // even when the protocol allows other sizes, but then it does not block.
    if ((checks & kCheckVideoFrameSize) && protocol && video.m_Width > 0 && video.m_Height > 0 &&
        (video.m_Width != protocol->m_Zones.GetWidth() || video.m_Height != protocol->m_Zones.GetHeight()))
    {
        result = false;
        AppendReason(reasons, FormatLang(IDS_VIDEO_CHECK_FRAME_SIZE, video.m_Width, video.m_Height,
                                         protocol->m_Zones.GetWidth(), protocol->m_Zones.GetHeight()));
        if (!protocol->m_AllowDifferentSizes)
            mayContinue = false;
    }

    // An arena below -1 names no particular arena, so there is nothing to compare the test with.
    // This finding is reported but does not block.
    if (idProtocol >= 0 && idArena >= -1 && (checks & kCheckVideoTestArena) && test &&
        (test->m_IdProtocol != idProtocol || test->m_IdArena != idArena))
    {
        result = false;
        AppendReason(reasons, FormatLang(IDS_VIDEO_CHECK_OTHER_ARENA, arenaName(), protocolName()));
    }

    if ((checks & kCheckVideoTestHasVideo) && test)
    {
        const CVideoFile* current = test->GetVideo(*this);
        // The test's own video, met again under the same id, is not a replacement.
        if (current && current->m_Id != video.m_Id)
        {
            result = false;
            if (test->IsAnalysed())
            {
                AppendReason(reasons, LangString(IDS_VIDEO_CHECK_ANALYSED));
                mayContinue = false;
            }
            else
                AppendReason(reasons, LangString(IDS_VIDEO_CHECK_REPLACED));
        }
    }

    if ((checks & (kCheckVideoOtherTests | kCheckVideoOtherTestsBlock)) && protocol)
    {
        const int linked = video.CountTestsForArena(idProtocol, idArena);
        const int linkedTest = video.FindTestForArena(idProtocol, idArena);
        // One link does not count against the video when it belongs to the test being checked.
        // With a single link to test 7, an idTest of 7 passes, -1 (no test) does not, and anything
        // below -1 accepts whichever test holds the link.
        const bool onlySelf = linked == 1 && (idTest < -1 || (idTest != -1 && linkedTest == idTest));
        if (linked > 0 && !onlySelf)
        {
            const CInfosTest* other = FindTest(linkedTest);
            const bool block = (checks & kCheckVideoOtherTestsBlock) != 0;
            result = false;
            if (other && other->IsAnalysed())
            {
                mayContinue = false;
                AppendReason(reasons, wording == 0 ? LangString(IDS_VIDEO_CHECK_ANALYSED)
                                                   : FormatLang(IDS_VIDEO_CHECK_ANALYSED_ARENA, arenaName(),
                                                                protocolName()));
            }
            else
            {
                if (block)
                    mayContinue = false;
                // The text depends on whether an earlier check already gave a reason, so this must
                // run after the others.
                if (wording == 0)
                    AppendReason(reasons, LangString(reasons.empty() ? IDS_VIDEO_CHECK_REPLACED
                                                                     : IDS_VIDEO_CHECK_ALSO_USED));
                else
                    AppendReason(reasons,
                                 FormatLang(!reasons.empty() || block ? IDS_VIDEO_CHECK_USED_ARENA_BLOCK
                                                                      : IDS_VIDEO_CHECK_USED_ARENA,
                                            arenaName(), protocolName()));
            }
        }
    }

    if (message)
        *message = reasons;
    return result;
}

bool CExperiment::CheckNewVideoForTest(const CVideoFile& video, int idProtocol, int idArena, int idTest,
                                       wxString& refusal) const
{
    const CProtocol* protocol = FindProtocol(idProtocol);
    // The size check is left out where the protocol allows other sizes, since it could not block
    // there.
    const int checks = protocol && protocol->m_AllowDifferentSizes
                           ? kCheckVideoOtherTestsBlock
                           : kCheckVideoFrameSize | kCheckVideoOtherTestsBlock;
    bool mayContinue = true;
    wxString reasons;
    // Findings that do not block count as acceptance: their reasons are dropped and refusal is
    // left as it was.
    if (CheckVideoForTest(video, idProtocol, idArena, idTest, 1, mayContinue, checks, &reasons) ||
        mayContinue)
        return true;
    // The reasons were built as HTML, while the refusal is plain text.
    StripHtmlTags(reasons);
    refusal = wxString::Format("%s\n\n%s", LangString(IDS_MSG_VIDEO_NOT_FOR_TEST), reasons);
    return false;
}
