/*
 * Opens cameras for the video engine and finds out which standard sizes they take. GetCameraSizes
 * answers from the settings' cache when it can; otherwise it opens the camera through
 * OpenCameraIndex, tries the sizes with SetCameraResolution and stores those that fit.
 * CachedCameraNames lists the cameras with a usable cache without touching a device. The calls
 * share the engine's m_pCamera and m_nCameraIndex, so probing can replace the source that was open
 * before.
 */
#include "video/VideoEngine.h"

#include "platform/Settings.h"

#include <algorithm>

namespace
{

constexpr const char* kCacheRoot = "Webcams";
// Must match on reading, so a change of the stored layout needs a new number to make old entries
// be ignored.
constexpr int kCacheVersion = 1;

bool IsPlain(wxUniChar c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
           c == '_' || c == '-';
}

// Lower-case digits give -1, as the escapes are written in upper case.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Works byte by byte on the UTF-8 form: "é" becomes "%C3%A9".
wxString EscapeCameraName(const wxString& name)
{
    // Every byte but letters, digits, space, "_" and "-" as %XX: no "/" or ".." of a device name
    // can make a group path of its own, and no two names share a section.
    wxString out;
    for (const wxUniChar c : name)
    {
        if (IsPlain(c))
        {
            out += c;
            continue;
        }
        for (const char byte : wxString(c).utf8_string())
            out += wxString::Format("%%%02X", static_cast<unsigned char>(byte));
    }
    return out.empty() ? wxString("%") : out;
}

// Undoes EscapeCameraName. Text that was not escaped passes through, except that a stray "%" is
// dropped: "%ZZ" gives "ZZ".
wxString UnescapeCameraName(const wxString& section)
{
    std::string bytes;
    const std::string text = section.utf8_string();
    for (size_t i = 0; i < text.size(); ++i)
    {
        const int high = text[i] == '%' && i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
        if (high >= 0 && low >= 0)
        {
            bytes += static_cast<char>(high * 16 + low);
            i += 2;
        }
        else if (text[i] != '%')
            bytes += text[i];
    }
    return wxString::FromUTF8(bytes);
}

// Closes the current source before trying the new one, so a failure leaves the engine without a
// source, with index -1 and size 0 by 0.
bool CVideoEngine::OpenCameraIndex(int index)
{
    CloseSource(true);
    m_nFirstFrame = 0;
    m_pCamera.reset();
    m_nCameraIndex = index;
    const bool opened = ConfigureCamera(index, 640, 480, -1, -1);
    // Posted for success and failure alike, before the width and height below are settled.
    PostSourceState();
    if (!opened)
    {
        m_pCamera.reset();
        m_nCameraIndex = -1;
        m_nWidth = m_nHeight = 0;
        return false;
    }
    // The size the camera really delivers, which may differ from the 640 by 480 asked for.
    const cv::Size size = m_pCamera->GetSize();
    m_nWidth = size.width;
    m_nHeight = size.height;
    return true;
}

// True only for an exact fit. The camera stays at the size it settled on, and m_nWidth and
// m_nHeight are not updated here.
bool CVideoEngine::SetCameraResolution(int width, int height)
{
    if (m_nCameraIndex == -1)
        return false;
    if (!m_pCamera && !ConfigureCamera(m_nCameraIndex, width, height, -1, -1))
        return false;
    // Asked again from closed, so that the driver settles the format anew.
    m_pCamera->Close();
    if (!m_pCamera->Open(width, height, -1, -1))
        return false;
    const cv::Size got = m_pCamera->GetSize();
    return got.width == width && got.height == height;
}

// Returns positions in m_arResolutions. With probe set the cache is not read, but a successful
// probe still replaces it. An empty result means that nothing usable was cached and the camera
// gave no size.
std::vector<int> CVideoEngine::GetCameraSizes(const wxString& name, int index, bool probe)
{
    platform::SettingsStore& store = platform::SettingsStore::Get();
    const wxString section = wxString(kCacheRoot) + "/" + EscapeCameraName(name);
    std::vector<int> sizes;
    const auto positionOf = [this](int width, int height)
    {
        for (size_t i = 0; i < m_arResolutions.size(); ++i)
            if (m_arResolutions[i].width == width && m_arResolutions[i].height == height)
                return static_cast<int>(i);
        return -1;
    };
    const long count = store.ReadInt(section, "Number", 0);
    if (!probe && store.ReadInt(section, "Version", 0) == kCacheVersion && count >= 1)
    {
        // At most 100 entries are read, whatever the stored number says. Unknown sizes and
        // duplicates are dropped, so a cache may turn out empty and lead on to probing.
        for (long i = 0; i < count && i < 100; ++i)
        {
            const int position = positionOf(store.ReadInt(section, wxString::Format("%ld_Width", i), 0),
                                            store.ReadInt(section, wxString::Format("%ld_Height", i), 0));
            if (position >= 0 && std::find(sizes.begin(), sizes.end(), position) == sizes.end())
                sizes.push_back(position);
        }
        if (!sizes.empty())
            return sizes;
    }
    // Probing is slow (each size is set and read back), hence the cache. A camera that cannot
    // be opened, or answers no size, leaves the cache as it was.
    if (index < 0)
        return sizes;
    // The capture thread owns a camera it reads: the probe opens its own, without threads.
    if ((m_nCameraIndex != index || m_bMainThreadAlive) && !OpenCameraIndex(index))
        return sizes;
    // The camera ends at the last size tried, so whoever goes on using it must set the size again.
    std::vector<int> probed;
    for (size_t i = 0; i < m_arResolutions.size(); ++i)
        if (SetCameraResolution(m_arResolutions[i].width, m_arResolutions[i].height))
            probed.push_back(static_cast<int>(i));
    if (probed.empty())
        return sizes;
    // Stored as plain widths and heights, numbered from 0 without gaps, as the reading loop above
    // expects.
    std::vector<std::pair<wxString, long>> cache;
    for (size_t n = 0; n < probed.size(); ++n)
    {
        const cv::Size size = m_arResolutions[probed[n]];
        cache.emplace_back(wxString::Format("%d_Width", static_cast<int>(n)), size.width);
        cache.emplace_back(wxString::Format("%d_Height", static_cast<int>(n)), size.height);
    }
    cache.emplace_back("Number", static_cast<long>(probed.size()));
    cache.emplace_back("Version", kCacheVersion);
    store.ReplaceSection(section, cache);
    return probed;
}

// A name is listed when its section has the current version and at least one size found in
// m_arResolutions; the camera need not be connected.
std::vector<wxString> CVideoEngine::CachedCameraNames() const
{
    std::vector<wxString> names;
    platform::SettingsStore& store = platform::SettingsStore::Get();
    for (const wxString& section : store.ListSections(kCacheRoot))
    {
        const wxString path = wxString(kCacheRoot) + "/" + section;
        const long count = store.ReadInt(path, "Number", 0);
        bool standard = false;
        for (long i = 0; i < count && i < 100 && !standard; ++i)
        {
            const cv::Size size(store.ReadInt(path, wxString::Format("%ld_Width", i), 0),
                                store.ReadInt(path, wxString::Format("%ld_Height", i), 0));
            standard =
                std::find(m_arResolutions.begin(), m_arResolutions.end(), size) != m_arResolutions.end();
        }
        if (standard && store.ReadInt(path, "Version", 0) == kCacheVersion)
            names.push_back(UnescapeCameraName(section));
    }
    return names;
}
