/*
 * Turns ids and file paths into 8-bit BGRA images for the markup, and string ids into texts. Id
 * lookups build a path under the resource folder and go through a cache, while a caller's file
 * path is checked against the allowed folders and read afresh each time; both routes end in
 * ReadImageBgra. The resource folder itself is registered as allowed on construction. A lookup
 * that fails gives an empty image.
 */
#include "controls/html/HtmlResources.h"

#include "core/AppCore.h"
#include "platform/Shell.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <wx/filename.h>

#include <climits>
#include <cstdlib>
#include <memory>

namespace
{

// realpath: links resolved, so a link inside the folder cannot lead out of it.
wxString Canonical(const wxString& path)
{
    if (path.empty())
        return {};
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.utf8_str(), nullptr), &std::free);
    return resolved ? wxString::FromUTF8(resolved.get()) : wxString();
}

wxString WithSeparator(const wxString& folder)
{
    // The closing slash stops a prefix match on a sibling: "/a/res/" does not match
    // "/a/res2/x.png", while "/a/res" would.
    return folder.EndsWith("/") ? folder : folder + "/";
}

} // namespace

cv::Mat ReadImageBgra(const wxString& path)
{
    cv::Mat image = cv::imread(std::string(path.utf8_str()), cv::IMREAD_UNCHANGED);
    if (image.empty())
        return {};
    // 16-bit samples are scaled so that 65535 / 257 gives 255; other depths are converted without
    // scaling and saturate at 0 and 255.
    if (image.depth() != CV_8U)
        image.convertTo(image, CV_8U, image.depth() == CV_16U ? 1.0 / 257 : 1.0);
    cv::Mat bgra;
    switch (image.channels())
    {
    case 1:
        cv::cvtColor(image, bgra, cv::COLOR_GRAY2BGRA);
        break;
    case 3:
        cv::cvtColor(image, bgra, cv::COLOR_BGR2BGRA);
        break;
    case 4:
        return image;
    default:
        return {};
    }
    // No alpha channel: a bitmap whose pixels all carry alpha 0.
    cv::Mat planes[4];
    cv::split(bgra, planes);
    planes[3].setTo(0);
    cv::merge(planes, 4, bgra);
    return bgra;
}

CResourceFolder::CResourceFolder() : CResourceFolder(platform::ExecutableDir() + "/res") {}

CResourceFolder::CResourceFolder(const wxString& folder)
{
    m_folder = Canonical(folder);
    if (m_folder.empty())
        m_folder = folder;
    AllowFolder(m_folder);
}

void CResourceFolder::AllowFolder(const wxString& folder)
{
    const wxString canonical = Canonical(folder);
    if (!canonical.empty())
        m_allowed.push_back(WithSeparator(canonical));
}

bool CResourceFolder::IsAllowed(const wxString& path) const
{
    const wxString canonical = Canonical(path);
    if (canonical.empty())
        return false;
    for (const auto& folder : m_allowed)
        if (canonical.StartsWith(folder))
            return true;
    return false;
}

cv::Mat CResourceFolder::Cached(const wxString& path)
{
    const auto found = m_cache.find(path);
    if (found != m_cache.end())
        return found->second;
    cv::Mat image = ReadImageBgra(path);
    // The whole cache is dropped once it holds more than 512 entries. Empty results are stored
    // too, so a missing file is not looked up on disk at every paint.
    if (m_cache.size() > 512)
        m_cache.clear();
    m_cache[path] = image;
    return image;
}

cv::Mat CResourceFolder::LoadBitmap(int id)
{
    if (id <= 0)
        return {};
    return Cached(wxString::Format("%s/bitmaps/%d.png", m_folder, id));
}

cv::Mat CResourceFolder::LoadIcon(int id, int width, int height)
{
    if (id <= 0 || width <= 0 || height <= 0)
        return {};
    cv::Mat icon = Cached(wxString::Format("%s/icons/%d_%d.png", m_folder, id, width));
    if (icon.empty())
        icon = Cached(wxString::Format("%s/icons/%d.png", m_folder, id));
    // An icon of the right size is returned as it is and shares its pixels with the cache, so a
    // caller must clone it before writing to it.
    if (icon.empty() || (icon.cols == width && icon.rows == height))
        return icon;
    cv::Mat sized;
    cv::resize(icon, sized, {width, height}, 0, 0, icon.cols > width ? cv::INTER_AREA : cv::INTER_LINEAR);
    return sized;
}

cv::Mat CResourceFolder::LoadFile(const wxString& path)
{
    if (!IsAllowed(path))
        return {};
    return ReadImageBgra(Canonical(path));
}

wxString CResourceFolder::LoadString(int id)
{
    if (id == 0)
        return {};
    return LangString(id);
}

CResourceFolder& CResourceFolder::Default()
{
    static CResourceFolder folder;
    return folder;
}

void CResourceFolder::SetDefaultFolder(const wxString& folder)
{
    // Replacing the instance also discards its cached images and the folders added with
    // AllowFolder.
    Default() = CResourceFolder(folder);
}
