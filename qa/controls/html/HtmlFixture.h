#pragma once

#include "RecordingCanvas.h"
#include "controls/html/HtmlDrawer.h"

#include <map>
#include <memory>

// Resources made in memory: bitmaps of given sizes and colours by id, and a record of every
// request, so that a test sees what the markup tried to load.
class FakeResources : public CHtmlResources
{
public:
    std::map<int, cv::Mat> bitmaps;
    std::map<int, cv::Mat> icons;
    std::map<int, wxString> strings;
    std::vector<wxString> requests;

    void AddBitmap(int id, int width, int height, cv::Scalar bgra = {0, 0, 255, 0})
    {
        bitmaps[id] = cv::Mat(height, width, CV_8UC4, bgra);
    }

    cv::Mat LoadBitmap(int id) override
    {
        requests.push_back(wxString::Format("bitmap %d", id));
        const auto found = bitmaps.find(id);
        return found == bitmaps.end() ? cv::Mat() : found->second;
    }
    cv::Mat LoadIcon(int id, int width, int height) override
    {
        requests.push_back(wxString::Format("icon %d %dx%d", id, width, height));
        if (!icons.count(id))
            return {};
        return cv::Mat(height, width, CV_8UC4, cv::Scalar(0, 255, 0, 255));
    }
    cv::Mat LoadFile(const wxString& path) override
    {
        requests.push_back("file " + path);
        return {};
    }
    wxString LoadString(int id) override
    {
        requests.push_back(wxString::Format("string %d", id));
        const auto found = strings.find(id);
        return found == strings.end() ? wxString() : found->second;
    }
};

// A drawer on the recording canvas with fake resources; Render measures and draws as the static
// control does, into a rectangle as wide as the measured text unless told otherwise.
struct HtmlFixture
{
    FakeResources resources;
    CPPHtmlDrawer drawer;
    RecordingCanvas measure;
    RecordingCanvas canvas;
    platform::SizeD size;

    HtmlFixture() { drawer.SetResources(&resources); }

    platform::SizeD Measure(const wxString& markup, int maxWidth = 0)
    {
        drawer.SetMaxWidth(maxWidth);
        drawer.PrepareOutput(measure, markup, size);
        return size;
    }
    RecordingCanvas& Render(const wxString& markup, int maxWidth = 0, int drawWidth = -1)
    {
        Measure(markup, maxWidth);
        canvas = RecordingCanvas();
        const int width = drawWidth >= 0 ? drawWidth : static_cast<int>(size.width);
        drawer.DrawPrepared(canvas, 0, 0, width, static_cast<int>(size.height));
        return canvas;
    }
};
