#include "platform/ui/ScreenPixel.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <memory>

namespace platform
{

namespace
{
// The display stays open for the program's life: a pick reads a pixel at every mouse move.
Display* ScreenDisplay()
{
    static Display* const display = XOpenDisplay(nullptr);
    return display;
}

// One colour channel of a pixel, by its mask, scaled to 0..255.
unsigned Channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const unsigned long maximum = mask >> shift;
    return unsigned(((pixel & mask) >> shift) * 255 / maximum);
}
} // namespace

std::optional<std::uint32_t> ReadScreenPixel(int x, int y)
{
    Display* display = ScreenDisplay();
    if (!display)
        return std::nullopt;
    const int screen = DefaultScreen(display);
    if (x < 0 || y < 0 || x >= DisplayWidth(display, screen) || y >= DisplayHeight(display, screen))
        return std::nullopt;
    // XDestroyImage is a macro: the deleter calls it.
    auto destroy = [](XImage* image) { XDestroyImage(image); };
    const std::unique_ptr<XImage, decltype(destroy)> image(
        XGetImage(display, RootWindow(display, screen), x, y, 1, 1, AllPlanes, ZPixmap), destroy);
    if (!image)
        return std::nullopt;
    const unsigned long pixel = XGetPixel(image.get(), 0, 0);
    return Channel(pixel, image->red_mask) | Channel(pixel, image->green_mask) << 8 |
           Channel(pixel, image->blue_mask) << 16;
}

} // namespace platform
