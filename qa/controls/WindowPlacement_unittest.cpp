/*
 * Takes frames through saving and restoring their rectangle, and checks that a stored value that
 * cannot be used leaves the frame as created. The first test makes the round trip with
 * SaveWindowPlacement and RestoreWindowPlacement; the other two write to the settings store
 * directly, under "Dialog/" plus a name, and then restore by that name. No name is used twice, so
 * a value left in the store by one case does not reach another.
 */
#include "controls/WindowPlacement.h"

#include "core/Helpers.h"
#include "platform/Settings.h"

#include "testlib/GuiPump.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/frame.h>

#include <memory>

namespace
{

struct DestroyWindow
{
    void operator()(wxWindow* w) const { testlib::DestroyNow(w); }
};
using FramePtr = std::unique_ptr<wxFrame, DestroyWindow>;

FramePtr MakeFrame(const wxRect& r)
{
    return FramePtr(new wxFrame(nullptr, wxID_ANY, "Placement", r.GetPosition(), r.GetSize()));
}

void StorePlacement(const wxString& name, const wxRect& r)
{
    // The record holds edges, not origin and size: {10000, 50, 200, 150} is stored as left 10000,
    // top 50, right 10200, bottom 200.
    tWindowPlacement p;
    p.left = r.x;
    p.top = r.y;
    p.right = r.x + r.width;
    p.bottom = r.y + r.height;
    platform::SettingsStore::Get().WriteBinary("Dialog/" + name, "Position", p.Encode());
}

TEST(WindowPlacement, RestoredAtTheSavedPositionAndNeverSmallerThanCreated)
{
    ASSERT_GE(wxDisplay::GetCount(), 1u);
    struct Case
    {
        const char* name;
        wxRect saved;
        wxRect created;
        wxRect expected;
    };
    // The position is the saved one; width and height are each the larger of saved and created.
    // Narrower gives max(150, 250) = 250 by max(300, 100) = 300 at (30, 40).
    const Case cases[] = {
        {"Smaller", {120, 90, 200, 150}, {10, 10, 320, 240}, {120, 90, 320, 240}},
        {"Larger", {120, 90, 400, 300}, {10, 10, 200, 150}, {120, 90, 400, 300}},
        {"Narrower", {30, 40, 150, 300}, {10, 10, 250, 100}, {30, 40, 250, 300}},
    };
    for (const auto& c : cases)
    {
        {
            FramePtr saved = MakeFrame(c.saved);
            ASSERT_EQ(saved->GetRect(), c.saved) << c.name;
            SaveWindowPlacement(saved.get(), c.name);
        }
        FramePtr restored = MakeFrame(c.created);
        RestoreWindowPlacement(restored.get(), c.name);
        EXPECT_EQ(restored->GetRect(), c.expected) << c.name;
    }
}

TEST(WindowPlacement, OffEveryDisplayIsNotApplied)
{
    const wxRect screen = wxDisplay(0u).GetGeometry();
    const wxRect created(10, 10, 200, 150);
    struct Case
    {
        const char* name;
        wxRect stored;
    };
    // BottomRightOff starts on the screen at (50, 50), but its right edge lies at screen.width +
    // 150, so a visible top left corner is not enough. JustBelow has its top at screen.height, one
    // past the last row.
    const Case cases[] = {
        {"FarRight", {10000, 50, 200, 150}},
        {"FarLeft", {-5000, 50, 200, 150}},
        {"BottomRightOff", {50, 50, screen.width + 100, 150}},
        {"JustBelow", {50, screen.height, 200, 150}},
    };
    for (const auto& c : cases)
    {
        StorePlacement(c.name, c.stored);
        FramePtr frame = MakeFrame(created);
        RestoreWindowPlacement(frame.get(), c.name);
        EXPECT_EQ(frame->GetRect(), created) << c.name;
    }
}

TEST(WindowPlacement, DamagedOrMissingValueLeavesTheWindowAsCreated)
{
    auto& settings = platform::SettingsStore::Get();
    // A usable placement of the created size, 200 by 150, but at (100, 100) instead of (10, 10),
    // so applying a damaged copy of it would show as a move.
    tWindowPlacement good;
    good.left = 100;
    good.top = 100;
    good.right = 300;
    good.bottom = 250;
    std::vector<std::uint8_t> wrongLength = good.Encode();
    wrongLength[0] = 40;
    std::vector<std::uint8_t> truncated = good.Encode();
    truncated.resize(40);
    settings.WriteBinary("Dialog/Short", "Position", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    settings.WriteBinary("Dialog/Truncated", "Position", truncated);
    settings.WriteBinary("Dialog/WrongLength", "Position", wrongLength);
    settings.WriteString("Dialog/NotHex", "Position", "not a placement");
    settings.WriteBinary("Dialog/Empty", "Position", {});

    const wxRect created(10, 10, 200, 150);
    for (const char* name : {"Short", "Truncated", "WrongLength", "NotHex", "Empty", "NeverSaved"})
    {
        FramePtr frame = MakeFrame(created);
        RestoreWindowPlacement(frame.get(), name);
        EXPECT_EQ(frame->GetRect(), created) << name;
    }
}

} // namespace
