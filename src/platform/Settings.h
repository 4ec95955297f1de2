#pragma once

#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class wxFileConfig;

namespace platform
{

// Per-user settings in one text file (groups and keys named as the program's sections and
// values; binary values as hexadecimal text). Safe to use from any thread.
class SettingsStore
{
public:
    explicit SettingsStore(const wxString& filePath);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The process's store, opened on DefaultFilePath() at first use.
    static SettingsStore& Get();
    // Reopens the process's store on DefaultFilePath() (after a change of MORVENA_CONFIG_DIR).
    static void Reset();
    // $MORVENA_CONFIG_DIR/settings.ini, else $XDG_CONFIG_HOME/Morvena/settings.ini, else
    // ~/.config/Morvena/settings.ini.
    static wxString DefaultFilePath();

    const wxString& GetFilePath() const { return m_path; }

    // A section is a path of groups joined by "/" ("Config/View"); "" is the root.
    long ReadInt(const wxString& section, const wxString& name, long defaultValue) const;
    bool WriteInt(const wxString& section, const wxString& name, long value);
    wxString ReadString(const wxString& section, const wxString& name, const wxString& defaultValue) const;
    bool WriteString(const wxString& section, const wxString& name, const wxString& value);
    // False (and the buffer untouched) when the value is missing or not valid hexadecimal.
    bool ReadBinary(const wxString& section, const wxString& name, std::vector<std::uint8_t>& data) const;
    bool WriteBinary(const wxString& section, const wxString& name, const std::vector<std::uint8_t>& data);
    bool HasValue(const wxString& section, const wxString& name) const;
    bool DeleteValue(const wxString& section, const wxString& name);
    bool DeleteSection(const wxString& section);
    // The section then holds these values alone (its subsections go too), written to the file once.
    bool ReplaceSection(const wxString& section, const std::vector<std::pair<wxString, long>>& values);
    // Names of the values, and of the subsections, of a section.
    std::vector<wxString> ListValues(const wxString& section) const { return ListNames(section, false); }
    std::vector<wxString> ListSections(const wxString& section) const { return ListNames(section, true); }

private:
    wxString Key(const wxString& section, const wxString& name) const;
    std::vector<wxString> ListNames(const wxString& section, bool sections) const;
    bool Flush();

    wxString m_path;
    mutable std::mutex m_mutex;
    std::unique_ptr<wxFileConfig> m_config;
};

} // namespace platform
