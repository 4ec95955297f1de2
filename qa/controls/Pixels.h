#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <ostream>
#include <utility>

// Failure messages show colours as #RRGGBB.
inline void PrintTo(const wxColour& colour, std::ostream* os)
{
    *os << colour.GetAsString(wxC2S_HTML_SYNTAX).utf8_string();
}

inline wxColour At(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// A bitmap of one colour.
inline wxBitmap Filled(const wxSize& size, const wxColour& colour)
{
    wxBitmap bitmap(size, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(colour));
    dc.Clear();
    return bitmap;
}

// What a control draws through its Draw(wxDC&), on a bitmap of its size.
template <class T> wxImage Drawn(const T& control, const wxColour& under = *wxBLACK)
{
    wxBitmap bitmap = Filled(control.GetClientSize(), under);
    {
        wxMemoryDC dc(bitmap);
        control.Draw(dc);
    }
    return bitmap.ConvertToImage();
}

// The first and last rows with a pixel other than the background, in a band of columns.
inline std::pair<int, int> InkRows(const wxImage& image, const wxColour& background, int left = 0,
                                   int right = -1)
{
    if (right < 0)
        right = image.GetWidth() - 1;
    int first = -1, last = -1;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = left; x <= right; ++x)
            if (At(image, x, y) != background)
            {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return {first, last};
}
