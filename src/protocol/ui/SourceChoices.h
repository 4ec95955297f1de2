#pragma once

// The entries of the source page's lists, apart from their windows.

#include "protocol/Behavior.h"

#include <cstdint>

// 1 to 30 images per second, 10 recommended, 4 only when it is the rate, then "Maximum" (-1);
// the rate's entry selected, else the last.
tChoiceList GetFrameRateChoices(int rate);
// MPEG-4 ("DIVX" when that is the code, else "FMP4") and uncompressed ("IYUV"), and another known
// code as a third entry; the code's entry selected, else the first. Data: the code, first
// character lowest. -1: nothing particular to select.
tChoiceList GetCodecChoices(std::uint32_t fourcc);
std::uint32_t MakeFourcc(const char* code);
