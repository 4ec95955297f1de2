/*
 * Builds a one-line description of the open video file from the engine's fields, or an empty
 * string when no file is open; 300 timed frames at 25 fps might end "Fps, 300 pts, 25.00 fps,0 ->
 * 299, C : 0".
 */
#include "video/VideoEngine.h"

#include "core/Helpers.h"

wxString CVideoEngine::GetSourceInfoText() const
{
    if (!m_capFile.isOpened())
        return wxString();
    wxString text = FourccToString(static_cast<std::uint32_t>(m_nFourcc)) + " : ";
    switch (m_nReaderApi)
    {
    case 700:
        text += "DSHOW";
        break;
    case 1400:
        text += wxString::Format("MSMF (%s)", FourccToString(static_cast<std::uint32_t>(m_nMsmfFormat)));
        break;
    case 1900:
        text += "FFMPEG";
        break;
    default:
        text += wxString::Format("%d", m_nReaderApi);
        break;
    }
    text += ", ";
    static const char* const kTimeBases[] = {"Morv", "Fps", "mSec"};
    // The range test guards the array index: 3 or -1 gives "Unknown".
    text += m_nTimeBase >= 0 && m_nTimeBase <= 2 ? kTimeBases[m_nTimeBase] : "Unknown";
    text += ", ";
    // Left out altogether when the file has no table of frame times.
    if (m_times.GetCount() > 0)
        text += wxString::Format("%d pts, ", m_times.GetCount());
    text += wxString::Format("%.2f fps,", m_dFps);
    text += wxString::Format("%d -> %d, ", m_nFirstFrame, m_nLastFrame);
    text += wxString::Format("C : %d", m_nExtraFrames);
    return text;
}
