#pragma once

#include "controls/html/DrawManager.h"
#include "controls/html/HtmlResources.h"
#include "controls/html/HtmlStyle.h"

#include <wx/string.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

// Reads, measures and draws a text in the program's HTML subset: runs of text with tags that
// change the style, rules, breaks and tabs, images by resource id, tables, and links that the
// owner acts on. Measuring and drawing go through one Canvas kind, so that a text measured on a
// canvas draws at the same places on it. UI thread of its owner only.
class CPPHtmlDrawer
{
public:
    enum class eCursor
    {
        Unchanged,
        Arrow,
        Hand
    };

    CPPHtmlDrawer();
    virtual ~CPPHtmlDrawer();
    CPPHtmlDrawer(const CPPHtmlDrawer&) = delete;
    CPPHtmlDrawer& operator=(const CPPHtmlDrawer&) = delete;

    // The language's tables.
    void AddTag(const wxString& name, int number, const wxString& styleName);
    // 0 for a name outside the table. A leading "/" sets closing and is removed first.
    int GetTagIndex(const wxString& name, wxString& styleName, bool& closing) const;
    void AddColorName(const wxString& name, Colour colour);
    Colour GetColorByName(const wxString& name, Colour fallback) const;

    // The style sheet.
    void SetDefaultCssStyles();
    void SetCssStyles(const wxString& text);
    const wxString* GetCssStyle(const wxString& selector) const;
    void SetCssStyle(const wxString& selector, const wxString& declarations);
    const wxString& GetCssText() const { return m_strCssText; }
    void ApplyCssStyle(const wxString& declarations, tHtmlStyle& style);

    // Value notations; each returns the new value.
    Colour GetStyleColor(const wxString& value, Colour fallback) const;
    int GetStyleSize(const wxString& value, int fallback, bool fontSize);
    static int GetStyleFontWeight(const wxString& value);
    static int GetStyleHAlign(const wxString& value, int fallback);
    static int GetStyleVAlign(const wxString& value, int fallback);
    static int GetStyleBorderStyle(const wxString& value, int fallback);
    static int GetStyleBkEffect(const wxString& value, int fallback, CPPHtmlDrawer& drawer);
    static void GetStyleTextDecoration(const wxString& value, tHtmlStyle& style);

    // Entities replaced, carriage returns removed, line feeds and tabs made tags (or removed in
    // single-line mode).
    wxString PrepareText(const wxString& text) const;

    // What a reader of the text sees, without its look: breaks and tabs as line feeds and tabs, a
    // table row by row with its cells split by tabs, language texts in place, every other tag gone.
    wxString ToPlainText(const wxString& markup);

    // The scanner.
    // The plain text from pos up to the next tag; found tells whether a tag followed.
    static wxString SearchNextTag(const wxString& text, size_t& pos, wxString& tag, bool& found);
    static wxString SplitTag(wxString& tag);
    static wxString GetNextParameter(const wxString& attributes, size_t& pos, wxString& name);
    // Each name and value of a tag's attributes in turn, up to the first without a name.
    template <class Visit> static void ForEachParameter(const wxString& attributes, Visit&& visit)
    {
        size_t pos = 0;
        wxString name;
        while (pos < attributes.length())
        {
            const wxString value = GetNextParameter(attributes, pos, name);
            if (name.empty())
                break;
            visit(name, value);
        }
    }
    static bool SearchTag(const wxString& text, size_t& pos, const wxString& name);

    // Measuring and drawing. PrepareOutput measures for the maximum width on the canvas; DrawHtml
    // then draws into the rectangle (its top left, and its width for alignment).
    void PrepareOutput(Canvas& canvas, const wxString& text, platform::SizeD& size);
    void DrawPrepared(Canvas& canvas, int left, int top, int right, int bottom);
    const wxString& GetPreparedText() const { return m_csHtmlText; }
    bool HasPreparedText() const { return !m_csHtmlText.empty(); }

    // Links.
    int FindLinkArea(int x, int y) const;
    const std::vector<tHyperLink>& GetLinkAreas() const { return m_arrLinks; }
    // Follows the mouse: tells the hover target when the link under it changes, and says which
    // cursor to show. Returns whether the point is on a link that sets the cursor.
    bool OnSetCursor(int x, int y, eCursor& cursor);
    int GetHoverLink() const { return m_nHoverIndexLink; }
    const wxString& GetTooltipDescr() const { return m_strTooltipDescr; }
    const wxString& GetTooltipTitle() const { return m_strTooltipTitle; }
    int GetTooltipIcon() const { return m_nTooltipIcon; }
    // Opens an href target through the URL opener; only http, https and mailto.
    bool OpenLink(const wxString& target) const;
    static bool IsAllowedUrl(const wxString& target);
    // A msg target is a decimal integer, with an optional minus sign, that fits an int.
    static bool IsCommandNumber(const wxString& target);

    // Settings.
    void SetEnabled(bool enabled) { m_bIsEnable = enabled; }
    bool IsEnabled() const { return m_bIsEnable; }
    void SetDisabledColor(Colour colour) { m_crDisabled = colour; }
    Colour GetDisabledColor() const { return m_crDisabled; }
    void SetMaxWidth(int width) { m_nMaxWidth = std::max(0, width); }
    int GetMaxWidth() const { return m_nMaxWidth; }
    void SetMultiline(bool multiline) { m_bIsMultiline = multiline; }
    void SetTabSize(int size) { m_nTabSize = std::max(1, size); }
    void SetResources(CHtmlResources* resources) { m_pResources = resources; }
    // Pixels per logical inch of the output, for the pt, in, cm, mm and pc units.
    void SetLogPixelsY(int dpi) { m_nLogPixelsY = std::max(1, dpi); }
    void SetButtonFace(Colour colour) { m_crButtonFace = colour; }
    void SetHoverNotify(std::function<void(int)> notify) { m_hoverNotify = std::move(notify); }
    void SetUrlOpener(std::function<bool(const wxString&)> opener) { m_urlOpener = std::move(opener); }
    void EnableErrorLog(bool enable) { m_bEnableErrorLog = enable; }
    const wxString& GetErrorLog() const { return m_strErrorLog; }
    void ClearErrorLog() { m_strErrorLog.clear(); }
    const std::vector<tHtmlTable>& GetTables() const { return m_arrTables; }
    const std::vector<tHtmlLine>& GetLines() const { return m_arrHtmlLine; }
    CPPDrawManager& GetDrawManager() { return m_drawManager; }

    // The system colours the colour names read, by Windows colour index; set before drawers are
    // made (the controls install the toolkit's).
    static void SetSystemColourSource(std::function<Colour(int)> source);
    static Colour SystemColour(int index);

    // Limits that keep hostile markup bounded.
    static constexpr int kMaxTableDepth = 16;
    static constexpr int kMaxSpan = 1000;
    static constexpr long long kMaxTablePlaces = 100000;
    static constexpr int kMaxFontSize = 1000;
    static constexpr int kMaxStyleDepth = 2000;
    static constexpr int kMaxCount = 100;

private:
    struct tTag
    {
        int number = 0;
        wxString style;
    };

    void FillTagTable();
    void FillEntityTable();
    void FillColorTable();
    void SetDefaultStyle(tHtmlStyle& style) const;
    Colour TextColour(const wxString& value, Colour fallback) const;

    // The pass.
    void DrawHtml(platform::SizeD& size, int left, int top, int right, int bottom);
    void DrawHtmlText(platform::SizeD& size, const wxString& text, int left, int top, int right, int bottom);
    void DrawHtmlTable(platform::SizeD& size, const wxString& text, int left, int top, int right, int bottom);
    // Tables are named by their index: nested tables add records while the outer one is laid out.
    void DrawHtmlTableRow(const wxString& text, int left, int top, int right, int bottom, int table, int row);
    void DrawHtmlTableCell(const wxString& text, int left, int top, int right, int bottom, int table, int row,
                           int column);
    // The rows of a table text and the cells of a row text, as [start, end) ranges.
    std::vector<std::pair<size_t, size_t>> FindRows(const wxString& text);
    static std::vector<std::pair<size_t, size_t>> FindCells(const wxString& text);
    // Plain parts and tables of a text one below the other, as the top level and cells lay them out.
    void DrawParts(platform::SizeD& size, const wxString& text, int left, int top, int right, int bottom);
    void GetTableDimensions(const wxString& text, int& columns, int& rows);
    static size_t FindTableEnd(const wxString& text, size_t start);
    void SearchEndOfRow(const wxString& text, size_t& pos);
    static void SearchEndOfCell(const wxString& text, size_t& pos);
    void AnalyseCellParams(int& colSpan, int& rowSpan, const wxString& attributes, tHtmlStyle& style,
                           bool tableLevel);
    void AnalyseImageParams(const wxString& attributes, tHtmlImage& image);
    void DrawImageTag(int tag, const wxString& attributes);
    // Makes room for an image box on the line; returns its top.
    int PlaceImage(int boxWidth, int boxHeight, int alignHeight);
    void DrawBackgroundImage(int left, int top, int width, int height, const wxString& background);

    // The language text a <string> tag names, or nothing.
    wxString StringOfTag(const wxString& attributes);
    bool StoreRestoreStyle(bool closing);
    void PushStyle(const wxString& name);
    void PopStyle();
    void UpdateContext();
    void ApplyTagCssStyle(const wxString& tag, tHtmlStyle& style);
    void ApplyTagEffect(int tag, const wxString& attributes);
    void SelectFont();
    platform::SizeD Extent(const wxString& text);
    // The first count characters' widths added up (or as far as it passes limit): close to their
    // measured width, and cheap.
    double ApproxWidth(const wxString& text, size_t count, double limit = 1e18);

    int InitNewLine(int x);
    void NewLine(int& x, int& y, int count, platform::SizeD& size);
    int VerticalAlignText(int y, int height);
    int VerticalAlignImage(int y, int height);
    void StoreHyperLink(int left, int top, int right, int bottom);
    wxString GetLineOfText(wxString& text, int lineWidth, int& room);
    static int CountBlanks(const wxString& text);
    void OutputPiece(const wxString& piece, int x, int y, int width, int extra);
    wxString Transform(const wxString& text) const;
    tHtmlLine& CurrentLine();

    // Tables and settings.
    std::map<wxString, tTag> m_mapTags;
    std::vector<std::pair<wxString, wxString>> m_mapEntities;
    std::map<wxString, Colour> m_mapColors;
    std::map<wxString, wxString> m_mapStyles;
    wxString m_strCssText;
    CPPDrawManager m_drawManager;
    CHtmlResources* m_pResources = nullptr;
    std::function<void(int)> m_hoverNotify;
    std::function<bool(const wxString&)> m_urlOpener;

    bool m_bIsEnable = true;
    Colour m_crDisabled = 0x808080;
    Colour m_crButtonFace = 0xF0F0F0;
    int m_nMaxWidth = 0;
    int m_nTabSize = 32;
    bool m_bIsMultiline = true;
    int m_nLogPixelsY = 96;
    int m_nShadowXOffset = 4;
    int m_nShadowYOffset = 4;
    int m_nShadowWidthBlur = 7;
    int m_nShadowHeightBlur = 7;
    int m_nShadowDarkness = 50;
    bool m_bShadowSoft = true;
    Colour m_crShadow = 0x808080;
    bool m_bEnableErrorLog = false;
    wxString m_strErrorLog;

    // Pass state.
    Canvas* m_pCanvas = nullptr;
    wxString m_csHtmlText;
    bool m_bIsMeasuring = false;
    tHtmlStyle m_defStyle;
    std::vector<tHtmlStyle> m_arrStack;
    platform::FontMetrics m_tm;
    std::map<wxString, platform::FontMetrics> m_metrics;
    const Canvas* m_pMetricsCanvas = nullptr;
    wxString m_strFontKey;
    std::map<wxString, platform::SizeD> m_extents;
    std::map<wxString, std::map<wxUint32, double>> m_charWidths;
    platform::CanvasFont m_font;
    std::vector<tHtmlLine> m_arrHtmlLine;
    int m_nNumCurrLine = 0;
    tHtmlLine m_hline;
    std::vector<tHyperLink> m_arrLinks;
    int m_nCurrentIndexLink = -1;
    int m_nHoverIndexLink = -2;
    wxString m_strTooltipDescr;
    wxString m_strTooltipTitle;
    int m_nTooltipIcon = 0;
    std::vector<tHtmlTable> m_arrTables;
    int m_nCurTable = -1;
    int m_nTableDepth = 0;
    std::vector<tHtmlAnimation> m_arrAni;
    int m_nCurIndexAni = -1;
    Colour m_crImageShadow = 0x808080;
    // The line being laid out: its rectangle, position and what remains of its width and blanks.
    int m_nLeft = 0, m_nTop = 0, m_nRight = 0, m_nLineWidth = 0;
    int m_x = 0, m_y = 0;
    int m_nLineStartX = 0;
    int m_nRemainWidth = 0;
    int m_nRemainBlanks = 0;
    int m_nLineExtra = 0;
    platform::SizeD* m_pPartSize = nullptr;
};
