// Panel markup carries names typed by users and texts from experiment files: the reader, the
// layout and the drawing must take any text without crashing, reading past an end, growing
// without bound or loading anything but resource ids.
#include "controls/html/HtmlDrawer.h"
#include "platform/MatCanvas.h"

#include <cstddef>
#include <cstdint>

namespace
{

// Every id is a small bitmap with alpha; files and strings are refused or fixed.
class FuzzResources : public CHtmlResources
{
public:
    cv::Mat LoadBitmap(int id) override
    {
        return id > 0 && id < 1000
                   ? cv::Mat(15, 16 * (id % 5 + 1), CV_8UC4, cv::Scalar(10, 20, 30, id % 2 ? 255 : 0))
                   : cv::Mat();
    }
    cv::Mat LoadIcon(int id, int width, int height) override
    {
        return id > 0 && width > 0 && height > 0 && width <= 256 && height <= 256
                   ? cv::Mat(height, width, CV_8UC4, cv::Scalar(1, 2, 3, 200))
                   : cv::Mat();
    }
    cv::Mat LoadFile(const wxString&) override { return {}; }
    wxString LoadString(int id) override { return id == 0 ? wxString() : wxString::Format("text %d", id); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first byte picks the width and the state, the rest is the markup.
    const int maxWidth = (data[0] & 0x3F) * 8;
    const bool disabled = (data[0] & 0x40) != 0;
    const wxString markup = wxString::FromUTF8(reinterpret_cast<const char*>(data + 1), size - 1);

    static FuzzResources resources;
    CPPHtmlDrawer drawer;
    drawer.SetResources(&resources);
    drawer.SetMaxWidth(maxWidth);
    drawer.SetEnabled(!disabled);
    drawer.SetUrlOpener([](const wxString& url) { return CPPHtmlDrawer::IsAllowedUrl(url); });

    cv::Mat image(120, 200, CV_8UC3, cv::Scalar(255, 255, 255));
    platform::MatCanvas canvas(image);
    platform::SizeD textSize;
    drawer.PrepareOutput(canvas, markup, textSize);
    drawer.DrawPrepared(canvas, 0, 0, static_cast<int>(textSize.width), static_cast<int>(textSize.height));
    CPPHtmlDrawer::eCursor cursor{};
    for (const auto& link : drawer.GetLinkAreas())
    {
        drawer.OnSetCursor(link.left, link.top, cursor);
        drawer.OpenLink(link.sHyperlink);
    }
    // Drawing again with the hover look, and narrower than measured.
    drawer.DrawPrepared(canvas, 0, 0, static_cast<int>(textSize.width), static_cast<int>(textSize.height));
    drawer.DrawPrepared(canvas, 0, 0, static_cast<int>(textSize.width) / 3, 50);
    return 0;
}
