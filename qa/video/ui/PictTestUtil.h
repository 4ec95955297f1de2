#pragma once

#include "core/AppMessages.h"
#include "experiment/Experiment.h"
#include "platform/AppMessage.h"
#include "testlib/GuiPump.h"
#include "video/ui/MyPict.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <utility>
#include <vector>

// A host without an experiment whose main window records the messages it is sent.
class CRecordingHost : public IPictHost
{
public:
    CRecordingHost()
    {
        m_window = new wxFrame(nullptr, wxID_ANY, "main");
        m_window->Bind(platform::EVT_APP_MESSAGE, [this](wxThreadEvent& event)
                       { m_messages.push_back(platform::GetAppMessage(event)); });
    }
    ~CRecordingHost() override { testlib::DestroyNow(m_window); }

    CExperiment* GetExperiment() override { return m_pExperiment; }
    CTestViewContext* GetTestView() override { return m_pExperiment; }
    bool IsAnalysing() const override { return m_bAnalysing; }
    bool IsRecording() const override { return false; }
    bool IsPaneTask() const override { return false; }
    wxWindow* GetMainWindow() const override { return m_window; }
    CVideoEngine* GetEngine() override { return nullptr; }

    std::vector<platform::AppMessage> Take()
    {
        wxTheApp->ProcessPendingEvents();
        return std::exchange(m_messages, {});
    }

    CExperiment* m_pExperiment = nullptr;
    bool m_bAnalysing = false;
    wxFrame* m_window;
    std::vector<platform::AppMessage> m_messages;
};

// A picture of a given client size in a frame, with the recording host installed.
struct PictFixture : testing::Test
{
    explicit PictFixture(wxSize client = {800, 600}, bool scrollBars = true)
    {
        SetPictHost(&host);
        frame = new wxFrame(nullptr, wxID_ANY, "picture", wxDefaultPosition, client + wxSize(60, 60));
        picture = new CMyPict(frame, wxID_ANY, wxPoint(0, 0), client, scrollBars);
        frame->Show();
        SetClient(client);
    }
    // The picture must not paint zones, an adjustment or an engine that are gone.
    void TearDown() override
    {
        picture->m_pZones = nullptr;
        picture->m_pAdjustArena = nullptr;
        picture->m_pTarget = nullptr;
        picture->SetEngine(nullptr);
        picture->SetLabels(nullptr);
        picture->SetNotifyWindow(nullptr);
        frame->Hide();
        testlib::DestroyNow(frame);
        SetPictHost(nullptr);
    }

    // The scroll bars take room from the window: the window grows until the client has the size.
    void SetClient(wxSize client)
    {
        picture->SetClientSize(client);
        testlib::PumpUntil([&] { return picture->GetClientSize() == client; },
                           std::chrono::milliseconds(500));
    }

    static cv::Mat Frame(int width, int height, cv::Scalar colour = cv::Scalar(40, 80, 120))
    {
        return cv::Mat(height, width, CV_8UC3, colour);
    }

    CRecordingHost host;
    wxFrame* frame = nullptr;
    CMyPict* picture = nullptr;
};
