#pragma once

#include "core/AppCore.h"
#include "platform/UiServices.h"

#include "LangIds.h"

#include <wx/textctrl.h>

// A value the dialog refuses: told under the error caption, its control focused; false, so that
// the dialog stays open.
inline bool RefuseWithError(wxWindow* control, const wxString& message)
{
    platform::Ui().MessageBox(message, LangString(IDS_ERROR), MB_OK | MB_ICONWARNING);
    if (control != nullptr)
    {
        control->SetFocus();
        if (auto* text = dynamic_cast<wxTextCtrl*>(control))
            text->SelectAll();
    }
    return false;
}
