/*
 * Holds one chosen camera source and remembers which standard sizes each camera takes. Configure
 * creates and opens the source and stores the rate and code that Reopen uses later, while SetIndex
 * records the choice separately. ProbeSizes runs SetResolution over the standard sizes, CacheSizes
 * writes the result to the settings, and CachedSizes and CachedNames read it back. Sizes travel
 * between these methods as positions in m_arResolutions, but are stored as widths and heights
 * under the escaped camera name.
 */
#include "video/CameraSession.h"

#include "platform/Settings.h"
#include "platform/VideoDevices.h"

#include <algorithm>

namespace
{

constexpr const char* kCacheRoot = "Webcams";
// Both readers ignore sections with another version, so raising it makes the existing cache
// entries count as missing.
constexpr int kCacheVersion = 1;
constexpr int kDefaultCameraRate = 60;
constexpr int kSlowestCameraRate = 5;

// ASCII only, so accented letters get escaped. "%" is not plain either, which keeps an escape
// distinct from a literal percent sign.
bool IsPlain(wxUniChar c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
           c == '_' || c == '-';
}

// Accepts upper-case digits only, the form that %02X writes.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// "Cam/1" becomes "Cam%2F1". An empty name becomes a lone "%", which no other name yields because
// a real escape has two digits after it.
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
        // Goes by UTF-8 bytes, so one character may give several escapes. Without the unsigned
        // cast, bytes from 0x80 up could be widened as negative numbers and print more than two
        // digits.
        for (const char byte : wxString(c).utf8_string())
            out += wxString::Format("%%%02X", static_cast<unsigned char>(byte));
    }
    return out.empty() ? wxString("%") : out;
}

// Collects bytes and decodes them as UTF-8 at the end, since one character may span several
// escapes. A "%" without two valid digits is dropped and the text after it kept, so a lone "%"
// gives the empty name back.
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

void CameraRateFor(int requested, int& cameraRate, int& frameSkip)
{
    frameSkip = 0;
    if (requested <= 0)
        cameraRate = kDefaultCameraRate;
    else if (requested >= kSlowestCameraRate)
        cameraRate = requested;
    else
    {
        cameraRate = kSlowestCameraRate;
        // 1 of 5, 1 of 3, 1 of 2 give 1, 5/3 and 2.5 frames a second; 4 takes every frame.
        static constexpr int kSkip[] = {0, 5, 3, 2, 0};
        // Indexed by the requested rate, here 1 to 4; the first entry just fills position 0. A
        // request for 2 runs the camera at 5 and keeps one frame in 3.
        frameSkip = kSkip[requested];
    }
}

// The order defines the positions handed to callers: 640 by 480 is 1, 1920 by 1080 is 8. Cached
// entries hold the sizes themselves, so they do not depend on it.
CCameraSession::CCameraSession()
    : m_arResolutions{{320, 240},  {640, 480},  {800, 600},  {1024, 768}, {1152, 864},
                      {1280, 720}, {1280, 960}, {1600, 900}, {1920, 1080}}
{
}

std::vector<platform::tVideoDevice> CCameraSession::List() const
{
    if (m_pProvider != nullptr)
        return m_pProvider->ListDevices();
    return platform::EnumVideoDevices(m_strDeviceFolder);
}

// With several devices of the same name the first one wins.
int CCameraSession::FindIndex(const wxString& name) const
{
    const std::vector<platform::tVideoDevice> devices = List();
    for (size_t i = 0; i < devices.size(); ++i)
    {
        if (devices[i].m_strName == name)
            return static_cast<int>(i);
    }
    return -1;
}

bool CCameraSession::Configure(int index, int width, int height, int rate, int fourcc)
{
    // The old device is closed before another source is made, because the new index may name the
    // same device.
    if (m_pCamera)
        m_pCamera->Close();
    m_pCamera =
        m_pProvider != nullptr ? m_pProvider->Create(index) : CV4l2Cameras(m_strDeviceFolder).Create(index);
    if (!m_pCamera)
        return false;
    // Stored before opening, so Reopen has them even when this attempt fails. A failed open also
    // leaves the source in place, just not open.
    m_nRate = rate;
    m_nFourcc = fourcc;
    return m_pCamera->Open(width, height, rate, fourcc);
}

// Leaves the camera at the size tried last, even when the answer is false. The stored rate and
// code change only if the source has to be made here.
bool CCameraSession::SetResolution(int width, int height)
{
    if (m_nIndex == -1)
        return false;
    if (!m_pCamera && !Configure(m_nIndex, width, height, -1, -1))
        return false;
    // Asked again from closed, so that the driver settles the format anew.
    m_pCamera->Close();
    if (!m_pCamera->Open(width, height, -1, -1))
        return false;
    // A driver may settle on another size than the one asked for, so a successful open does not
    // prove that it fits.
    const cv::Size got = m_pCamera->GetSize();
    return got.width == width && got.height == height;
}

// Gives no result; IsOpened tells whether the device came back.
void CCameraSession::Reopen(int width, int height)
{
    if (!m_pCamera)
        return;
    m_pCamera->Close();
    m_pCamera->Open(width, height, m_nRate, m_nFourcc);
}

void CCameraSession::CloseDevice()
{
    if (m_pCamera)
        m_pCamera->Close();
}

void CCameraSession::Forget()
{
    m_pCamera.reset();
    m_nIndex = -1;
}

void CCameraSession::Release()
{
    // Closing must come first, since Forget drops the pointer through which the device is closed.
    CloseDevice();
    Forget();
}

std::vector<int> CCameraSession::CachedSizes(const wxString& name) const
{
    platform::SettingsStore& store = platform::SettingsStore::Get();
    const wxString section = wxString(kCacheRoot) + "/" + EscapeCameraName(name);
    std::vector<int> sizes;
    const long count = store.ReadInt(section, "Number", 0);
    if (store.ReadInt(section, "Version", 0) != kCacheVersion || count < 1)
        return sizes;
    // The cap of 100 bounds the loop when the stored number is damaged. A missing entry reads as 0
    // by 0, which matches no standard size.
    for (long i = 0; i < count && i < 100; ++i)
    {
        const cv::Size size(store.ReadInt(section, wxString::Format("%ld_Width", i), 0),
                            store.ReadInt(section, wxString::Format("%ld_Height", i), 0));
        const auto it = std::find(m_arResolutions.begin(), m_arResolutions.end(), size);
        const int position =
            it != m_arResolutions.end() ? static_cast<int>(it - m_arResolutions.begin()) : -1;
        if (position >= 0 && std::find(sizes.begin(), sizes.end(), position) == sizes.end())
            sizes.push_back(position);
    }
    return sizes;
}

// Moves the open camera through the sizes, so the caller has to set the wanted one afterwards.
std::vector<int> CCameraSession::ProbeSizes()
{
    std::vector<int> probed;
    for (size_t i = 0; i < m_arResolutions.size(); ++i)
        if (SetResolution(m_arResolutions[i].width, m_arResolutions[i].height))
            probed.push_back(static_cast<int>(i));
    return probed;
}

// The positions must be valid indexes of m_arResolutions; they are not checked. {1, 8} is stored
// as 0_Width 640, 0_Height 480, 1_Width 1920, 1_Height 1080 and Number 2. An empty list stores
// Number 0, which reads back as no cache.
void CCameraSession::CacheSizes(const wxString& name, const std::vector<int>& sizes) const
{
    std::vector<std::pair<wxString, long>> cache;
    for (size_t n = 0; n < sizes.size(); ++n)
    {
        const cv::Size size = m_arResolutions[sizes[n]];
        cache.emplace_back(wxString::Format("%d_Width", static_cast<int>(n)), size.width);
        cache.emplace_back(wxString::Format("%d_Height", static_cast<int>(n)), size.height);
    }
    cache.emplace_back("Number", static_cast<long>(sizes.size()));
    cache.emplace_back("Version", kCacheVersion);
    platform::SettingsStore::Get().ReplaceSection(wxString(kCacheRoot) + "/" + EscapeCameraName(name), cache);
}

// One standard size is enough, so the inner loop stops at the first match. The section names are
// unescaped to give the names as the devices report them.
std::vector<wxString> CCameraSession::CachedNames() const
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
