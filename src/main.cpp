// Morvena's entry point.
#include "app/ui/MorvenaApp.h"

wxIMPLEMENT_APP(CMorvenaApp);
