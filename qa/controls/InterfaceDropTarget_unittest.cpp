/*
 * Checks how three numbers travel in a drag under the program's own data format, and who decides
 * what a drag does. The first test feeds the reader data objects of several formats and contents;
 * the second calls the drop target's methods directly, with and without a handler. The numbers are
 * carried as lines of text, and the format decides whether they are read at all.
 */
#include "controls/InterfaceDropTarget.h"

#include <gtest/gtest.h>
#include <wx/dataobj.h>

#include <memory>

namespace
{

TEST(InterfaceDropTarget, ReadsItsOwnFormatOnly)
{
    struct Case
    {
        const char* what;
        std::shared_ptr<wxDataObject> data;
        bool read;
        int first, second, third;
    };
    // Wraps raw bytes in the target's own format, so contents that MakeDataObject would not
    // produce can be tried.
    auto custom = [](const std::string& bytes)
    {
        auto data = std::make_shared<wxCustomDataObject>(CInterfaceDropTarget::GetFormat());
        data->SetData(bytes.size(), bytes.data());
        return data;
    };
    // The same kind of number lines, but offered as plain text: the format has to be refused even
    // though the content would parse.
    auto text = std::make_shared<wxTextDataObject>("4\n9\n12\n");
    auto both = std::make_shared<wxDataObjectComposite>();
    both->Add(new wxTextDataObject("1\n2\n3\n"), true);
    both->Add(new wxCustomDataObject(wxDataFormat("application/x-other")));
    const Case cases[] = {
        {"the dragging list's own data",
         std::shared_ptr<wxDataObject>(CInterfaceDropTarget::MakeDataObject(4, 9, 12)), true, 4, 9, 12},
        {"negative numbers", std::shared_ptr<wxDataObject>(CInterfaceDropTarget::MakeDataObject(-1, 0, 7)),
         true, -1, 0, 7},
        {"missing lines read as 0", custom("7\n"), true, 7, 0, 0},
        {"no line at all", custom(""), true, 0, 0, 0},
        {"a line that is no number", custom("x\n5\n6\n"), true, 0, 5, 6},
        {"text from another program", text, false, -1, -1, -1},
        {"other formats only", both, false, -1, -1, -1},
    };
    for (const Case& c : cases)
    {
        // 99 is in none of the expected results, so the checks also prove that a refused read sets
        // all three numbers to -1.
        int first = 99, second = 99, third = 99;
        EXPECT_EQ(CInterfaceDropTarget::ReadDropData(*c.data, first, second, third), c.read) << c.what;
        EXPECT_EQ(first, c.first) << c.what;
        EXPECT_EQ(second, c.second) << c.what;
        EXPECT_EQ(third, c.third) << c.what;
    }
}

// Answers a drag with a move and a drop with a copy, so the test can tell these answers from the
// suggested result.
struct RecordingHandler : IInterfaceDropHandler
{
    wxDragResult OnInterfaceDragOver(wxCoord x, wxCoord y, wxDragResult) override
    {
        over = {x, y};
        return wxDragMove;
    }
    void OnInterfaceDragLeave() override { ++left; }
    wxDragResult OnInterfaceDrop(wxCoord, wxCoord, int, int, int, wxDragResult) override
    {
        return wxDragCopy;
    }
    wxPoint over{-1, -1};
    int left = 0;
};

TEST(InterfaceDropTarget, OnlyAHandlerDecidesWhatADragDoes)
{
    RecordingHandler handler;
    CInterfaceDropTarget picture(&handler);
    // The source suggests a copy, yet the handler's move is what comes back.
    EXPECT_EQ(picture.OnDragOver(30, 40, wxDragCopy), wxDragMove);
    EXPECT_EQ(handler.over, wxPoint(30, 40));
    picture.OnLeave();
    EXPECT_EQ(handler.left, 1);
    EXPECT_TRUE(picture.OnDrop(30, 40));

    // With no handler the target refuses both the drag and the drop.
    CInterfaceDropTarget elsewhere(nullptr);
    EXPECT_EQ(elsewhere.OnDragOver(30, 40, wxDragCopy), wxDragNone);
    EXPECT_FALSE(elsewhere.OnDrop(30, 40));
    EXPECT_EQ(elsewhere.OnData(30, 40, wxDragCopy), wxDragNone);
}

} // namespace
