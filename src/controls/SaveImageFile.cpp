/*
 * Asks for a file name, settles the format and, for JPEG, the quality, then writes the picture.
 * SaveImageFile only runs the file dialog and hands its answer to SaveImageFileAs, which can also
 * be called directly with a typed name. Failures are reported to the user here, while a cancelled
 * dialog ends the save silently.
 */
#include "controls/SaveImageFile.h"

#include "controls/DlgJpegOptions.h"
#include "core/AppCore.h"
#include "platform/ImageFile.h"
#include "platform/UiServices.h"

#include "LangIds.h"

namespace
{

void TellFailure(int textId)
{
    platform::Ui().MessageBox(LangString(textId), LangString(IDS_ERROR), MB_OK | MB_ICONWARNING);
}

} // namespace

bool SaveImageFileAs(const cv::Mat& image, wxWindow* parent, const wxString& typed, int filterIndex)
{
    const tImageFileChoice choice = ChooseImageFile(typed, LangString(IDS_FILTER_IMAGE_FILES), filterIndex);
    // An unknown format is refused before the quality dialog or any writing.
    if (choice.m_Format == ImageFormat::Unknown)
    {
        TellFailure(IDS_MSG_UNABLE_WRITE_FILE_UNKNOWN);
        return false;
    }
    int quality = kDefaultJpegQuality;
    if (choice.m_Format == ImageFormat::Jpeg)
    {
        CDlgJpegOptions dialog(parent, quality);
        if (dialog.ShowModal() != IDOK)
            return false;
        quality = dialog.m_nQuality;
    }
    // The whole picture is encoded before anything is written, and it replaces an older file in
    // one rename: a failure leaves that file as it was.
    wxString error;
    if (!WriteImageFile(image, choice, quality, error))
    {
        TellFailure(IDS_MSG_ERROR_OCCURED_UNABLE_WRITE);
        return false;
    }
    return true;
}

void SaveImageFile(cv::Mat image, wxWindow* parent)
{
    platform::FileDialogRequest request;
    request.wildcard = FilterWildcard(IDS_FILTER_IMAGE_FILES);
    wxString path;
    int filter = 0;
    if (!platform::Ui().FileSaveWithFilter(request, path, filter) || path.empty())
        return;
    // The dialog's index starts at 0 and SaveImageFileAs counts from 1, so the first filter passes
    // as 1.
    SaveImageFileAs(image, parent, path, filter + 1);
}
