/*
 * Gives the diagram editor tests a real window to work in: SetUp shows a frame holding a panel, a
 * Make method creates an editor inside that panel, and TearDown destroys the frame with its
 * children. Messages the editor posts to the panel end up in posted as bare message numbers once
 * the event loop runs, so a test pumps before it looks at them. The base editor works on a
 * container the fixture owns, while the UML editor is given none and supplies its own.
 */
#pragma once

#include "diagram/DiagramEntityContainer.h"
#include "diagram/ui/DiagramEditor.h"
#include "diagram/ui/UMLEditor.h"
#include "platform/AppMessage.h"
#include "platform/ui/MenuIds.h"
#include "testlib/GuiPump.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>

#include <chrono>
#include <memory>
#include <vector>

// A frame holding one editor at a given client size, over a panel that collects what the
// editor posts to its parent.
struct EditorFixture : testing::Test
{
    wxFrame* frame = nullptr;
    wxPanel* parent = nullptr;
    std::vector<int> posted;

    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "Diagram", wxPoint(0, 0), wxSize(1000, 800));
        parent = new wxPanel(frame);
        parent->Bind(platform::EVT_APP_MESSAGE, [this](wxThreadEvent& event)
                     { posted.push_back(platform::GetAppMessage(event).message); });
        frame->Show();
        testlib::PumpUntil([&] { return frame->IsShownOnScreen(); });
    }
    void TearDown() override
    {
        testlib::DestroyNow(frame);
        Pump();
    }

    void Pump(int ms = 60)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        testlib::PumpUntil([&] { return std::chrono::steady_clock::now() >= until; },
                           std::chrono::seconds(2));
    }

    template <class Editor>
    Editor* Place(Editor* editor, wxSize client, tDiagramSize paper, CDiagramEntityContainer* container)
    {
        // Create comes first because with a null container the editor's own one is needed for the
        // paper size. Zoom is set after the pump, once the size events have been handled.
        editor->Create(0, wxRect(wxPoint(0, 0), client), parent, container);
        editor->GetDiagramEntityContainer()->SetVirtualSize(paper);
        editor->SetClientSize(client);
        Pump();
        editor->SetZoom(1.0);
        return editor;
    }

    CDiagramEditor* MakeBaseEditor(wxSize client, tDiagramSize paper)
    {
        // Call once per test: the assignment destroys the previous container, which the earlier
        // editor was handed as a raw pointer.
        ownContainer = std::make_unique<CDiagramEntityContainer>();
        ownContainer->SetUndoDepth(10);
        return Place(new CDiagramEditor, client, paper, ownContainer.get());
    }
    CUMLEditor* MakeUmlEditor(wxSize client, tDiagramSize paper)
    {
        return Place(new CUMLEditor, client, paper, nullptr);
    }

    static CDiagramEntity* AddBox(CDiagramEntityContainer& objs, double l, double t, double r, double b)
    {
        // The container takes ownership; the returned pointer is borrowed.
        auto box = std::make_unique<CDiagramEntity>();
        box->SetRect(l, t, r, b);
        return objs.Add(std::move(box));
    }

    // Declared last: destroyed after the frame is gone.
    std::unique_ptr<CDiagramEntityContainer> ownContainer;
};
