#pragma once

// Animal sizes: eight fixed classes or a customised range, each bound also converted to the scaled
// bound that detection uses.

#include <wx/string.h>

#include <vector>

struct tAnimalSize
{
    // Always 1.
    int m_Flag = 1;
    // 0..7, or -1 for a customised range.
    int m_Class = 6;
    double m_ScaledMin = 5.0;
    double m_ScaledMax = 50.0;
    int m_Min = 10;
    int m_Max = 70;
};

inline constexpr int kAnimalSizeClassCount = 8;

double ConvertAnimalSize(int bound);
// Clamped to the int range.
int ConvertAnimalSizeBack(double scaled);

// Reads the seven-field text; an empty text falls back on the legacy scaled bounds when
// 0 <= legacyMin < legacyMax. Damaged texts give the default size.
void ParseAnimalSize(tAnimalSize& size, const wxString& text, int legacyMin, int legacyMax);
// The seven-field text, also the experiment default's.
wxString FormatAnimalSize(const tAnimalSize& size);
void SetAnimalSizeRange(tAnimalSize& size, int min, int max);
void SetAnimalSizeClass(tAnimalSize& size, int sizeClass);
// Keeps the scaled bounds given; the bounds come from converting them back.
void ClassifyAnimalSize(tAnimalSize& size, int scaledMin, int scaledMax);
void LookupAnimalSizeClass(tAnimalSize& size);

wxString FormatAnimalSizeRange(int min, int max);
// Empty outside 0..7.
wxString FormatAnimalSizeClass(int sizeClass);
wxString FormatAnimalSizeText(const tAnimalSize& size, bool withName, bool plural);

struct tAnimalSizeComboItem
{
    wxString m_Text;
    // The class, -1 for "Customized".
    int m_Class;
};

// The entries of a size combo in their order, and the index to select.
std::vector<tAnimalSizeComboItem> GetAnimalSizeComboItems(const tAnimalSize& size, bool plural,
                                                          int& selection);
