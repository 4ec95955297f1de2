#pragma once

#include "platform/Canvas.h"

#include <wx/string.h>

#include <vector>

// The records of the HTML-subset drawer: the text style that tags change, and what a measuring
// pass leaves for the drawing passes (lines, tables, link areas, animated strips).

using platform::Colour;

struct tHtmlStyle
{
    wxString strName;
    int nSize = 16;
    int nWeight = 400;
    int nItalic = 0;
    int nUnderline = 0;
    int nStrikeOut = 0;
    int nOverline = 0;
    wxString strFace = "Verdana";
    Colour crText = 0;
    Colour crBkgnd = 0xFFFFFF;
    Colour crBorderLight = 0;
    Colour crBorderDark = 0;
    Colour crMidBkgnd = 0xFFFFFF;
    Colour crEndBkgnd = 0xFFFFFF;
    // 1 transparent, 2 opaque.
    int nBkMode = 1;
    // A fill effect of the drawing manager, -1 for none.
    int nBkEffect = -1;
    wxString strBkImage;
    // 0 left, 1 centre, 2 right, 3 justify.
    int nHorzAlign = 0;
    // 0 top, 1 middle, 2 bottom, 3 baseline.
    int nVertAlign = 3;
    int nBorderStyle = 0;
    int nBorderWidth = 0;
    int nCellWidth = 0;
    int nCellHeight = 0;
    // 0 none, 1 upper case, 2 lower case, 3 capitalised.
    int nTextTransform = 0;
    int nMargin = 2;
    int nPadding = 0;
    // 0 none, 1 href, 2 msg.
    int nTypeLink = 0;
    wxString strLink;
    wxString strTooltipDescr;
    wxString strTooltipTitle;
    int nTooltipIcon = 0;

    // A border of no width draws no line, and a line is at least a pixel wide.
    void SetBorderWidth(int width)
    {
        nBorderWidth = width;
        if (width == 0)
            nBorderStyle = 0;
        else if (nBorderStyle == 0)
            nBorderStyle = 1;
    }
    void SetBorderStyle(int lineStyle)
    {
        nBorderStyle = lineStyle;
        if (lineStyle != 0 && nBorderWidth == 0)
            nBorderWidth = 1;
    }
};

struct tHtmlLine
{
    int nWidthLine = 0;
    int nHeightLine = 0;
    int nDescentLine = 0;
    int nAddPercentWidth = 0;
    int nHorzAlign = 0;
    int nSpaceChars = 0;
    int bWrappedLine = 0;
};

struct tHyperLink
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int nTypeLink = 0;
    int nIndexLink = 0;
    wxString sHyperlink;
    wxString sTooltipDescr;
    wxString sTooltipTitle;
    int nTooltipIcon = 0;

    // Edges belong to the area on all four sides.
    bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

struct tHtmlCell
{
    // 0 for a place no cell took, -1 for a place covered by another cell's span.
    int nColSpan = 0;
    int nRowSpan = 0;
    int nWidth = 0;
    int nHeight = 0;
    int nBoxWidth = 0;
    int nBoxHeight = 0;
    int bFixedWidth = 0;
};

struct tHtmlTable
{
    std::vector<std::vector<tHtmlCell>> cells;
    std::vector<int> width;
    std::vector<int> height;
    std::vector<int> fixed;
};

struct tHtmlImage
{
    int nIndexImageList = 0;
    int nIdRes = 0;
    int nIdDll = 0;
    int nHandle = 0;
    int cx = 0;
    int cy = 0;
    int nWidth = 100;
    int nHeight = 100;
    int nSpeed = 0;
    int nStyles = 0;
    int nHotStyles = 0;
    int bUseMask = 0;
    Colour crMask = 0xFF00FF;
    int bPercentWidth = 1;
    int bPercentHeight = 1;
    wxString strSrcFile;
    wxString strPathDll;
    int bIsButton = 0;
    int nButtonWidth = 0;
    int nButtonHeight = 0;
};

struct tHtmlAnimation
{
    int nIndex = 0;
    int nMaxImages = 0;
    int nTimerCount = 0;
    int nSpeed = 0;
};
