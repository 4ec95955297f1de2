#pragma once

#include "platform/Canvas.h"

#include <wx/string.h>

#include <vector>

// The lines of a text broken between words to a width; line breaks in the text start new lines.
std::vector<wxString> WrapTextLines(platform::Canvas& canvas, const wxString& text, double width);

// Text measured unzoomed, as the objects size themselves, in the face every diagram text is drawn
// with. Without a width limit the text is one line; with one, it is broken between words.
struct tTextMeasure
{
    double width = 0;
    double height = 0;
};
tTextMeasure MeasureDiagramText(const wxString& text, double pixelHeight, bool bold, double wrapWidth = -1,
                                bool italic = false);

// The text with control characters (line breaks aside) as spaces: the font renderer refuses them.
wxString PrintableDiagramText(const wxString& text);

// The face every diagram text is drawn with: the stored face names (often "Arial") are kept in the
// diagram text but not looked for on this system.
wxString DiagramFontFace();
