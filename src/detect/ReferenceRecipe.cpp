/*
 * Turns recipe text into a base frame and ordered steps by splitting twice, at ';' into items and
 * then each item at its own separator into numbers; one item short of numbers rejects the whole
 * recipe.
 */
#include "detect/ReferenceRecipe.h"

#include <cstdlib>

namespace
{

// Empty parts, when kept, hold their position: "5,,7" gives three parts and an empty text gives
// one.
std::vector<wxString> Split(const wxString& text, wxUniChar separator, bool skipEmpty)
{
    std::vector<wxString> parts;
    wxString part;
    for (wxUniChar c : text)
    {
        if (c == separator)
        {
            if (!skipEmpty || !part.empty())
                parts.push_back(part);
            part.clear();
        }
        else
            part += c;
    }
    // No separator follows the last part, so the loop has not stored it.
    if (!skipEmpty || !part.empty())
        parts.push_back(part);
    return parts;
}

int ToInt(const wxString& text)
{
    return std::atoi(text.utf8_str());
}

// The numbers of one item; none when fewer than count.
std::optional<std::vector<int>> Numbers(const wxString& item, wxUniChar separator, size_t count)
{
    const std::vector<wxString> parts = Split(item, separator, false);
    // Extra numbers are ignored; an empty part counts and reads as 0.
    if (parts.size() < count)
        return std::nullopt;
    std::vector<int> values;
    for (size_t i = 0; i < count; ++i)
        values.push_back(ToInt(parts[i]));
    return values;
}

} // namespace

bool IsReferenceRecipeText(const wxString& text)
{
    // Tests characters, not structure: an empty text passes here, yet ParseReferenceRecipe gives
    // none for it.
    for (const wxUniChar c : text)
        if (!(c >= '0' && c <= '9') && c != '-' && c != ';' && c != ',' && c != '!' && c != 'c')
            return false;
    return true;
}

std::optional<tReferenceRecipe> ParseReferenceRecipe(const wxString& text)
{
    const std::vector<wxString> items = Split(text, ';', true);
    if (items.empty())
        return std::nullopt;
    tReferenceRecipe recipe;
    // The first item is the base frame whatever its form: "400,35" gives 400, as atoi stops at the
    // comma.
    recipe.m_nBaseFrame = ToInt(items[0]);
    for (size_t i = 1; i < items.size(); ++i)
    {
        tRecipeStep step;
        if (items[i].StartsWith("c!"))
        {
            // Without its "c!", "c!182!176!160!10!20!50!60" leaves seven numbers: three of colour,
            // then four of the rectangle.
            const auto v = Numbers(items[i].Mid(2), '!', 7);
            if (!v)
                return std::nullopt;
            step.m_kind = tRecipeStep::FILL;
            step.m_rgb[0] = (*v)[0];
            step.m_rgb[1] = (*v)[1];
            step.m_rgb[2] = (*v)[2];
            step.m_rect = CRect{(*v)[3], (*v)[4], (*v)[5], (*v)[6]}.Normalized();
        }
        else
        {
            const auto v = Numbers(items[i], ',', 5);
            if (!v)
                return std::nullopt;
            step.m_nFrame = (*v)[0];
            step.m_rect = CRect{(*v)[1], (*v)[2], (*v)[3], (*v)[4]}.Normalized();
        }
        recipe.m_steps.push_back(step);
    }
    return recipe;
}
