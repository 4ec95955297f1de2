/*
 * Measures and wraps diagram text. MeasureDiagramText replaces control characters, sets the font
 * on a small canvas of its own, splits the text into lines and takes the widest line and the
 * summed line heights. WrapTextLines measures with whatever font its canvas has, so the font must
 * be set before it is called.
 */
#include "diagram/DiagramText.h"

#include "core/StringTokenizer.h"
#include "diagram/DiagramEntity.h"
#include "platform/MatCanvas.h"

#include <algorithm>

std::vector<wxString> WrapTextLines(platform::Canvas& canvas, const wxString& text, double width)
{
    std::vector<wxString> lines;
    wxString plain = text;
    // Pairs go first; otherwise "\r\n" would turn into two breaks and add an empty line.
    plain.Replace("\r\n", "\n");
    plain.Replace("\r", "\n");
    for (const wxString& paragraph : SplitString(plain, '\n'))
        AppendWrappedLines(lines, SplitString(paragraph, ' '),
                           [&](const wxString& line) { return canvas.GetTextExtent(line).width <= width; });
    return lines;
}

wxString PrintableDiagramText(const wxString& text)
{
    wxString printable;
    printable.reserve(text.length());
    // One character replaces one, tabs included, so positions and length stay the same.
    for (wxUniChar c : text)
        printable += c.GetValue() < 0x20 && c != '\r' && c != '\n' ? wxUniChar(' ') : c;
    return printable;
}

wxString DiagramFontFace()
{
    return "Sans";
}

tTextMeasure MeasureDiagramText(const wxString& text, double pixelHeight, bool bold, double wrapWidth,
                                bool italic)
{
    if (text.empty())
        return {};
    const wxString printable = PrintableDiagramText(text);
    // The canvas measures without a window and alike on every machine; its pixels are never used.
    platform::MatCanvas canvas(cv::Mat(1, 1, CV_8UC3));
    canvas.SetFont(DiagramFontFace(), pixelHeight, bold, italic);
    const double lineHeight = canvas.GetFontMetrics().height;
    std::vector<wxString> lines;
    // Any negative width means no limit: "a\r\nb" is measured as the single line "a b".
    if (wrapWidth < 0)
    {
        wxString line = printable;
        line.Replace("\r", wxString());
        line.Replace("\n", " ");
        lines.push_back(line);
    }
    else
        lines = WrapTextLines(canvas, printable, wrapWidth);
    tTextMeasure measure;
    for (const wxString& line : lines)
        measure.width = std::max(measure.width, canvas.GetTextExtent(line).width);
    // Three lines at a height of 12 give 36, whatever their widths.
    measure.height = lineHeight * static_cast<double>(lines.size());
    return measure;
}
