#pragma once

// The recipe a reference image is rebuilt from, kept with the detection parameters: a base frame
// of the test's video, then patches copied from other frames (where the animal had left that
// spot) and arena parts painted with a floor colour. "120;400,35,60,95,120;c!182!176!160!10!20!50!60;"

#include "zones/Geometry.h"

#include <wx/string.h>

#include <optional>
#include <vector>

struct tRecipeStep
{
    enum Kind
    {
        PATCH,
        FILL
    };
    Kind m_kind = PATCH;
    // PATCH: the frame the rectangle is copied from.
    int m_nFrame = 0;
    // Right and bottom exclusive, normalised.
    CRect m_rect;
    // FILL: red, green, blue.
    int m_rgb[3] = {0, 0, 0};
};

struct tReferenceRecipe
{
    int m_nBaseFrame = 0;
    std::vector<tRecipeStep> m_steps;
};

// Only digits, '-', ';', ',', '!' and 'c': anything else would not survive the parameters' text,
// whose fields a '|' separates.
bool IsReferenceRecipeText(const wxString& text);

// Empty items are skipped; numbers read as the C library reads an int (0 without digits). None
// when there is no item or a patch or fill lacks a number.
std::optional<tReferenceRecipe> ParseReferenceRecipe(const wxString& text);
