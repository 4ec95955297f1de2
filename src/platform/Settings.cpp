/*
 * Stores typed settings as text entries of one wxFileConfig file. The readers and writers build an
 * absolute key with Key() and hold m_mutex around their use of the config, and a successful change
 * ends in Flush(), so it is written out before the call returns true. Numbers and byte buffers are
 * turned to and from text here. One process-wide store is created on demand, its pointer guarded
 * by a mutex of its own.
 */
#include "platform/Settings.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <cstdlib>

namespace platform
{

namespace
{
std::mutex g_instanceMutex;
std::unique_ptr<SettingsStore> g_instance;

// A variable that is set but empty counts as unset and gives the fallback.
wxString EnvOr(const char* name, const wxString& fallback)
{
    const char* v = std::getenv(name);
    return (v && *v) ? wxString::FromUTF8(v) : fallback;
}
} // namespace

SettingsStore::SettingsStore(const wxString& filePath) : m_path(filePath)
{
    wxFileName fn(filePath);
    // wxFileConfig does not create a missing folder.
    if (!fn.DirExists())
        wxFileName::Mkdir(fn.GetPath(), 0700, wxPATH_MKDIR_FULL);
    m_config = std::make_unique<wxFileConfig>(wxEmptyString, wxEmptyString, filePath, wxEmptyString,
                                              wxCONFIG_USE_LOCAL_FILE);
    // Values are data, never templates of environment variables.
    m_config->SetExpandEnvVars(false);
}

SettingsStore::~SettingsStore()
{
    std::lock_guard lock(m_mutex);
    if (m_config)
        m_config->Flush();
}

SettingsStore& SettingsStore::Get()
{
    std::lock_guard lock(g_instanceMutex);
    if (!g_instance)
        g_instance = std::make_unique<SettingsStore>(DefaultFilePath());
    return *g_instance;
}

// The old store is destroyed by the assignment, so a reference taken from Get() earlier must not
// be used after this call.
void SettingsStore::Reset()
{
    std::lock_guard lock(g_instanceMutex);
    g_instance = std::make_unique<SettingsStore>(DefaultFilePath());
}

wxString SettingsStore::DefaultFilePath()
{
    // The program's own variable names the folder itself, while the XDG one names a parent: /tmp/x
    // gives /tmp/x/settings.ini from the first and /tmp/x/Morvena/settings.ini from the second.
    wxString dir = EnvOr("MORVENA_CONFIG_DIR", wxEmptyString);
    if (dir.empty())
    {
        wxString base = EnvOr("XDG_CONFIG_HOME", wxGetHomeDir() + "/.config");
        dir = base + "/Morvena";
    }
    return dir + "/settings.ini";
}

// The leading "/" makes the key absolute, so it does not depend on the config's current path,
// which ListNames() moves for a while. "Config/View" and "Width" give "/Config/View/Width"; the
// root section gives "/Width".
wxString SettingsStore::Key(const wxString& section, const wxString& name) const
{
    wxString key = "/";
    if (!section.empty())
        key += section + "/";
    return key + name;
}

// Called with m_mutex already held. It must not lock it, since std::mutex is not recursive and the
// thread would block on itself.
bool SettingsStore::Flush()
{
    return m_config->Flush();
}

long SettingsStore::ReadInt(const wxString& section, const wxString& name, long defaultValue) const
{
    std::lock_guard lock(m_mutex);
    wxString text;
    if (!m_config->Read(Key(section, name), &text))
        return defaultValue;
    long value = 0;
    // An unreadable value reads as its default.
    if (!text.ToLong(&value))
    {
        // Text too large for a long may still fit an unsigned long, as a value with its top bit
        // set does when written unsigned. It is read that way and converted with its bits kept:
        // where long has 32 bits, "4294967295" reads as -1.
        unsigned long u = 0;
        if (!text.ToULong(&u))
            return defaultValue;
        value = static_cast<long>(u);
    }
    return value;
}

bool SettingsStore::WriteInt(const wxString& section, const wxString& name, long value)
{
    std::lock_guard lock(m_mutex);
    // The && skips the flush when the write has failed, so true means that both steps succeeded.
    // The other writers use the same form.
    return m_config->Write(Key(section, name), value) && Flush();
}

wxString SettingsStore::ReadString(const wxString& section, const wxString& name,
                                   const wxString& defaultValue) const
{
    std::lock_guard lock(m_mutex);
    wxString text;
    if (!m_config->Read(Key(section, name), &text))
        return defaultValue;
    return text;
}

bool SettingsStore::WriteString(const wxString& section, const wxString& name, const wxString& value)
{
    std::lock_guard lock(m_mutex);
    return m_config->Write(Key(section, name), value) && Flush();
}

bool SettingsStore::ReadBinary(const wxString& section, const wxString& name,
                               std::vector<std::uint8_t>& data) const
{
    std::lock_guard lock(m_mutex);
    wxString text;
    // Two digits make one byte, so text of odd length cannot be a stored buffer and is refused
    // before decoding.
    if (!m_config->Read(Key(section, name), &text) || text.length() % 2 != 0)
        return false;
    // Decoding goes into a local buffer that replaces the caller's at the very end, so a bad pair
    // in the middle leaves data as it was. "0aff" gives the bytes 10 and 255.
    std::vector<std::uint8_t> out;
    out.reserve(text.length() / 2);
    for (size_t i = 0; i < text.length(); i += 2)
    {
        unsigned long byte = 0;
        if (!text.Mid(i, 2).ToULong(&byte, 16))
            return false;
        out.push_back(static_cast<std::uint8_t>(byte));
    }
    data = std::move(out);
    return true;
}

bool SettingsStore::WriteBinary(const wxString& section, const wxString& name,
                                const std::vector<std::uint8_t>& data)
{
    // The text is built before the lock is taken, as it needs nothing but the argument. "%02x"
    // pads to two digits, which ReadBinary() relies on to cut the text into pairs: 10 becomes
    // "0a", not "a".
    wxString text;
    text.reserve(data.size() * 2);
    for (std::uint8_t b : data)
        text += wxString::Format("%02x", b);
    std::lock_guard lock(m_mutex);
    return m_config->Write(Key(section, name), text) && Flush();
}

bool SettingsStore::HasValue(const wxString& section, const wxString& name) const
{
    std::lock_guard lock(m_mutex);
    return m_config->HasEntry(Key(section, name));
}

bool SettingsStore::DeleteValue(const wxString& section, const wxString& name)
{
    std::lock_guard lock(m_mutex);
    // The false argument keeps the group in place when its last entry goes.
    return m_config->DeleteEntry(Key(section, name), false) && Flush();
}

bool SettingsStore::DeleteSection(const wxString& section)
{
    std::lock_guard lock(m_mutex);
    return m_config->DeleteGroup("/" + section) && Flush();
}

bool SettingsStore::ReplaceSection(const wxString& section,
                                   const std::vector<std::pair<wxString, long>>& values)
{
    std::lock_guard lock(m_mutex);
    // The result is ignored because the section may not exist yet, which is no failure here.
    m_config->DeleteGroup("/" + section);
    // Writes directly rather than through WriteInt(), which would lock the held mutex again and
    // flush once per value.
    for (const auto& [name, value] : values)
        if (!m_config->Write(Key(section, name), value))
            return false;
    return Flush();
}

std::vector<wxString> SettingsStore::ListNames(const wxString& section, bool sections) const
{
    std::lock_guard lock(m_mutex);
    std::vector<wxString> names;
    // wxFileConfig enumerates the group at its current path, so the path is moved to the section
    // and put back afterwards. That changes shared state even in this const method, so the lock
    // must cover the whole walk.
    const wxString old = m_config->GetPath();
    m_config->SetPath("/" + section);
    wxString name;
    long cookie = 0;
    bool more = sections ? m_config->GetFirstGroup(name, cookie) : m_config->GetFirstEntry(name, cookie);
    while (more)
    {
        names.push_back(name);
        more = sections ? m_config->GetNextGroup(name, cookie) : m_config->GetNextEntry(name, cookie);
    }
    m_config->SetPath(old);
    return names;
}

} // namespace platform
