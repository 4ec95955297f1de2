#include "reports/ui/FavoritesGallery.h"

#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "protocol/Filter.h"
#include "protocol/Protocol.h"
#include "protocol/ResultProperties.h"

#include "LangIds.h"

#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/ribbon/gallery.h>
#include <wx/settings.h>

#include <algorithm>
#include <memory>

namespace
{

wxFont RegularFont()
{
    return wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
}

wxFont BoldFont()
{
    return RegularFont().Bold();
}

} // namespace

CMyRibbonGallery::CMyRibbonGallery(wxRibbonGallery* gallery, CExperiment& experiment)
    : m_pGallery(gallery), m_Experiment(experiment)
{
}

void CMyRibbonGallery::ApplyLanguage()
{
    m_strProtocolLabel = LangString(IDS_PROTOCOL_LABEL);
    m_strReportLabel = LangString(IDS_REPORT_LABEL);
    m_strFilterLabel = LangString(IDS_FILTER_LABEL);
}

tFavoriteTexts CMyRibbonGallery::GetFavoriteTexts(int index) const
{
    tFavoriteTexts texts;
    const CFavorisArray& favorites = m_Experiment.m_Favorites;
    if (index < 0 || std::size_t(index) >= favorites.size())
        return texts;
    const CFavoris& favorite = *favorites[std::size_t(index)];
    texts.m_nImage = favorite.m_TypeView;
    texts.m_Name = favorite.m_Name;
    const CProtocol* protocol =
        favorite.m_IdProtocol >= 0 ? m_Experiment.FindProtocol(favorite.m_IdProtocol) : nullptr;
    if (protocol == nullptr)
        return texts;
    const auto report = std::find_if(protocol->m_Results.begin(), protocol->m_Results.end(),
                                     [&](const auto& r) { return r && r->m_Id == favorite.m_IdReport; });
    if (report == protocol->m_Results.end())
        return texts;
    texts.m_Description = wxString::Format("%s %s, %s %s", m_strProtocolLabel, protocol->m_Name,
                                           m_strReportLabel, (*report)->m_Name);
    if (favorite.m_IdFilter >= 0)
    {
        const auto filter = std::find_if(protocol->m_Filters.begin(), protocol->m_Filters.end(),
                                         [&](const auto& f) { return f && f->m_Id == favorite.m_IdFilter; });
        if (filter != protocol->m_Filters.end())
            texts.m_Description << wxString::Format(", %s %s", m_strFilterLabel, (*filter)->m_Name);
    }
    return texts;
}

void CMyRibbonGallery::Rebuild(int count, int selection)
{
    if (count == m_nItems || m_pGallery == nullptr)
        return;
    m_nItems = count;
    m_pGallery->Clear();
    const int favorites = int(m_Experiment.m_Favorites.size());
    if (favorites > 0)
    {
        wxBitmap probe(8, 8);
        wxMemoryDC dc(probe);
        int width = 0;
        int height = 0;
        for (int i = 0; i < favorites; ++i)
        {
            const tFavoriteTexts texts = GetFavoriteTexts(i);
            dc.SetFont(BoldFont());
            const wxSize name = dc.GetTextExtent(texts.m_Name.empty() ? wxString("W") : texts.m_Name);
            dc.SetFont(RegularFont());
            const wxSize description =
                dc.GetTextExtent(texts.m_Description.empty() ? wxString("W") : texts.m_Description);
            width = std::max(width, std::max(name.x, description.x) + 10);
            height = std::max(height, name.y + description.y + 12);
        }
        m_ItemSize = wxSize(width + 36, std::max(height, 36));
    }
    for (int i = 0; i < count; ++i)
        m_pGallery->Append(DrawItem(i), i);
    if (selection >= 0 && selection < count)
        m_pGallery->SetSelection(m_pGallery->GetItem(unsigned(selection)));
    m_pGallery->Realize();
    m_pGallery->Refresh();
}

void CMyRibbonGallery::CheckCount()
{
    const int favorites = int(m_Experiment.m_Favorites.size());
    if (favorites != m_nItems)
        Rebuild(favorites, -1);
}

void CMyRibbonGallery::Redraw()
{
    if (m_pGallery == nullptr || m_nItems < 0)
        return;
    const int selection = GetSelection();
    m_pGallery->Clear();
    for (int i = 0; i < m_nItems; ++i)
        m_pGallery->Append(DrawItem(i), i);
    if (selection >= 0 && selection < m_nItems)
        m_pGallery->SetSelection(m_pGallery->GetItem(unsigned(selection)));
    m_pGallery->Realize();
    m_pGallery->Refresh();
}

int CMyRibbonGallery::GetSelection() const
{
    if (m_pGallery == nullptr || m_pGallery->GetSelection() == nullptr)
        return -1;
    for (unsigned i = 0; i < m_pGallery->GetCount(); ++i)
        if (m_pGallery->GetItem(i) == m_pGallery->GetSelection())
            return int(i);
    return -1;
}

wxBitmap CMyRibbonGallery::DrawItem(int index) const
{
    wxBitmap bitmap(m_ItemSize.x, m_ItemSize.y, 32);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.Clear();
    const tFavoriteTexts texts = GetFavoriteTexts(index);
    if (texts.m_Name.empty())
        return bitmap;
    dc.DrawBitmap(TypeViewIcon(texts.m_nImage), 2, (m_ItemSize.y - 32) / 2, true);
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    const wxRect text(41, 0, m_ItemSize.x - 41, m_ItemSize.y / 2);
    dc.SetFont(BoldFont());
    dc.DrawLabel(texts.m_Name, text, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
    if (!texts.m_Description.empty())
    {
        dc.SetFont(RegularFont());
        dc.DrawLabel(texts.m_Description, wxRect(41, m_ItemSize.y / 2, text.width, text.height),
                     wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
    }
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

wxBitmap CMyRibbonGallery::TypeViewIcon(int type)
{
    wxBitmap bitmap(32, 32, 32);
    bitmap.UseAlpha();
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxTRANSPARENT_BRUSH);
        dc.Clear();
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
        if (!gc)
            return bitmap;
        gc->SetBrush(wxBrush(wxColour(0, 0, 0, 0)));
        gc->SetCompositionMode(wxCOMPOSITION_SOURCE);
        gc->DrawRectangle(0, 0, 32, 32);
        gc->SetCompositionMode(wxCOMPOSITION_OVER);
        const wxColour frame(70, 90, 120);
        auto grid = [&](double left, double width)
        {
            gc->SetPen(wxPen(frame, 1));
            gc->SetBrush(wxBrush(wxColour(255, 255, 255)));
            gc->DrawRectangle(left + 0.5, 4.5, width - 1, 23);
            gc->SetBrush(wxBrush(wxColour(83, 134, 252)));
            gc->DrawRectangle(left + 0.5, 4.5, width - 1, 5);
            for (double y = 14.5; y < 28; y += 5)
                gc->StrokeLine(left + 0.5, y, left + width - 0.5, y);
            for (double x = left + width / 3; x < left + width - 2; x += width / 3)
                gc->StrokeLine(std::floor(x) + 0.5, 4.5, std::floor(x) + 0.5, 27.5);
        };
        auto bars = [&](double left, double width)
        {
            gc->SetPen(wxPen(frame, 1));
            gc->StrokeLine(left + 1.5, 4, left + 1.5, 28.5);
            gc->StrokeLine(left + 1, 28.5, left + width, 28.5);
            const double heights[] = {10, 18, 13, 22};
            const wxColour colours[] = {{253, 105, 24}, {83, 134, 252}, {0, 160, 90}, {214, 131, 0}};
            const double step = (width - 4) / 4;
            for (int i = 0; i < 4; ++i)
            {
                gc->SetPen(*wxTRANSPARENT_PEN);
                gc->SetBrush(wxBrush(colours[i]));
                gc->DrawRectangle(left + 3 + i * step, 28 - heights[i], std::max(2.0, step - 1.5),
                                  heights[i]);
            }
        };
        switch (type)
        {
        case 0:
            grid(2, 28);
            break;
        case 1:
            grid(0, 16);
            bars(16, 16);
            break;
        case 2:
            bars(2, 28);
            break;
        default:
        {
            gc->SetPen(wxPen(frame, 1));
            gc->SetBrush(wxBrush(wxColour(240, 240, 240)));
            gc->DrawRectangle(2.5, 2.5, 27, 27);
            const wxColour rings[] = {
                {40, 60, 200}, {0, 170, 220}, {120, 220, 60}, {250, 210, 0}, {240, 60, 20}};
            for (int i = 0; i < 5; ++i)
            {
                const double r = 12 - i * 2.4;
                gc->SetPen(*wxTRANSPARENT_PEN);
                gc->SetBrush(wxBrush(rings[i]));
                gc->DrawEllipse(16 - r, 16 - r, 2 * r, 2 * r);
            }
            break;
        }
        }
    }
    return bitmap;
}
