#pragma once

// The pictures' host of the running program: the application's experiment, its run states, the
// main frame and the application's engine. Installed when the main frame exists, removed at exit,
// and at the latest when that application object goes: a picture made later must not reach it.

class CMorvenaApp;

void InstallAppPictHost(CMorvenaApp& app);
void RemoveAppPictHost();
// Only when they are this application's.
void RemoveAppPictHost(const CMorvenaApp& app);
