#pragma once

namespace testlib
{
// Gives the test program its own settings folder (MORVENA_CONFIG_DIR) and data folder
// (XDG_DATA_HOME), removed at exit, so tests never touch the user's files; and the numeric
// locale the program runs with.
void SetUpTestEnvironment();
} // namespace testlib
