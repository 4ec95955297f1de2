#include "TestEnvironment.h"

#include "TempDir.h"

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace testlib
{

void SetUpTestEnvironment()
{
    static std::unique_ptr<TempDir> home;
    if (home)
        return;
    home = std::make_unique<TempDir>();
    std::filesystem::create_directories(home->Path() / "config");
    std::filesystem::create_directories(home->Path() / "data");
    setenv("MORVENA_CONFIG_DIR", (home->Path() / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home->Path() / "data").c_str(), 1);
    // The machine's language, formats and time zone would change dates, decimal separators and
    // the toolkit's own texts: every test starts from the same ones, and a test of them sets its own.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LC_NUMERIC", "LC_TIME", "LC_COLLATE", "LC_MONETARY",
                             "LC_MESSAGES", "LC_PAPER", "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE",
                             "LC_MEASUREMENT", "LC_IDENTIFICATION", "LANGUAGE"})
        unsetenv(name);
    setenv("LANG", "C.UTF-8", 1);
    setenv("TZ", "UTC", 1);
    tzset();
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    std::atexit([] { home.reset(); });
}

} // namespace testlib

// The sanitizer build reports, at exit, memory that the system's libraries keep for good: the
// HEVC encoder of the synthetic videos and the toolkit's font, bus and type caches.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libx265.so\n"
           "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libgtk-3.so\n"
           "leak:libgdk-3.so\n"
           "leak:libpango-1.0.so\n"
           "leak:libpangoft2-1.0.so\n";
}
