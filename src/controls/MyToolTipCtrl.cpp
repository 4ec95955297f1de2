/*
 * Gives the rich tooltip an icon fitted to a square and a description with plain line breaks.
 */
#include "controls/MyToolTipCtrl.h"

#include "controls/html/HtmlResources.h"
#include "platform/ui/ImageConvert.h"

#include <opencv2/imgproc.hpp>

void CMyToolTipCtrl::SetIconId(int id)
{
    cv::Mat image = CResourceFolder::Default().LoadBitmap(id);
    if (image.empty())
    {
        SetIconBitmap(wxNullBitmap);
        return;
    }
    // Cloned because the result is written back into the same image.
    if (image.cols != m_nIconSize || image.rows != m_nIconSize)
        cv::resize(image.clone(), image, {m_nIconSize, m_nIconSize}, 0, 0, cv::INTER_AREA);
    SetIconBitmap(platform::MatToBitmap(image));
}

void CMyToolTipCtrl::SetTestText(const wxString& text)
{
    // Stored before the conversion, so GetTestText returns the caller's own line breaks.
    m_strTestText = text;
    wxString shown = text;
    shown.Replace("\r\n", "\n");
    SetDescription(shown);
}
