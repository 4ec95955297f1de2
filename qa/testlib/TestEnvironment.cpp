#include "TestEnvironment.h"

#include "TempDir.h"

#include <clocale>
#include <cstdlib>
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
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    std::atexit([] { home.reset(); });
}

} // namespace testlib
