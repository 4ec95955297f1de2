#include "Typing.h"

#include "testlib/GuiPump.h"

#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <chrono>

namespace
{
// The toolkit selects the whole text when an edit takes the focus: the caret and selection
// the test set are put back.
void Focus(wxTextCtrl* edit)
{
    if (wxWindow::FindFocus() == edit)
        return;
    long from = 0, to = 0;
    edit->GetSelection(&from, &to);
    edit->SetFocus();
    testlib::PumpUntil([&] { return wxWindow::FindFocus() == edit; }, std::chrono::seconds(2));
    const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(30);
    testlib::PumpUntil([&] { return std::chrono::steady_clock::now() > settle; });
    edit->SetSelection(from, to);
}

// The keys of a US layout that need Shift.
int ModifiersOf(wxUniChar c)
{
    if ((c >= 'A' && c <= 'Z') || wxString("~!@#$%^&*()_+{}|:\"<>?").Find(c) != wxNOT_FOUND)
        return wxMOD_SHIFT;
    return wxMOD_NONE;
}

// Waits until the key has visibly done something, or a little while for a refused one.
void Settle(wxTextCtrl* edit, const wxString& before, long caret)
{
    testlib::PumpUntil([&] { return edit->GetValue() != before || edit->GetInsertionPoint() != caret; },
                       std::chrono::milliseconds(150));
    const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(10);
    testlib::PumpUntil([&] { return std::chrono::steady_clock::now() > settle; });
}
} // namespace

void TypeKeys(wxTextCtrl* edit, const wxString& keys)
{
    Focus(edit);
    wxUIActionSimulator sim;
    for (const wxUniChar c : keys)
    {
        const wxString before = edit->GetValue();
        const long caret = edit->GetInsertionPoint();
        sim.Char(int(c), ModifiersOf(c));
        Settle(edit, before, caret);
    }
}

void TypeKey(wxTextCtrl* edit, int key)
{
    Focus(edit);
    const wxString before = edit->GetValue();
    const long caret = edit->GetInsertionPoint();
    wxUIActionSimulator sim;
    sim.Char(key);
    Settle(edit, before, caret);
}
