#pragma once

// The pictures' host of the running program: the application's experiment, its run states, the
// main frame and the application's engine. Installed when the main frame exists, removed at exit.

class CMorvenaApp;

void InstallAppPictHost(CMorvenaApp& app);
void RemoveAppPictHost();
