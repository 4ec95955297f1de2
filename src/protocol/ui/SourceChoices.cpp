/*
 * Builds the entries for choosing a frame rate and a codec, and marks the one that matches the
 * current value. Each entry pairs a text with the number it stands for. A value that matches
 * nothing falls back to a fixed entry: the maximum for rates, the first for codecs.
 */
#include "protocol/ui/SourceChoices.h"

#include "core/AppCore.h"

#include "LangIds.h"

#include <array>

// The first character is the lowest byte: IYUV gives 0x56555949. The code must have at least four
// characters.
std::uint32_t MakeFourcc(const char* code)
{
    return std::uint32_t(std::uint8_t(code[0])) | std::uint32_t(std::uint8_t(code[1])) << 8 |
           std::uint32_t(std::uint8_t(code[2])) << 16 | std::uint32_t(std::uint8_t(code[3])) << 24;
}

tChoiceList GetFrameRateChoices(int rate)
{
    tChoiceList list;
    for (int value : {1, 2, 3, 4, 5, 10, 15, 20, 25, 30})
    {
        // 4 is listed only when it is the current rate.
        if (value == 4 && rate != 4)
            continue;
        wxString text =
            value == 1 ? LangString(IDS_ONE_IMAGE_PER_SEC) : FormatLang(IDS_N_IMAGES_PER_SEC, value);
        if (value == 10)
            text += LangString(IDS_RECOMMENDED);
        // Taken before the entry is added, so the size is the index it will get: rate 10 follows
        // 1, 2, 3 and 5 and has index 4.
        if (value == rate)
            list.m_Selection = int(list.m_Entries.size());
        list.m_Entries.push_back({text, value});
    }
    list.m_Entries.push_back({LangString(IDS_MAXIMUM), -1});
    // An unlisted rate such as 12 selects the maximum, whose data is -1.
    if (list.m_Selection < 0)
        list.m_Selection = int(list.m_Entries.size()) - 1;
    return list;
}

tChoiceList GetCodecChoices(std::uint32_t fourcc)
{
    static const std::array<const char*, 27> kKnown = {"FMP4", "DIVX", "XVID", "WMV1", "WMV2", "WMV3", "MPEG",
                                                       "MPG1", "MJPG", "MSVC", "MRLE", "IYUV", "mrle", "UYVY",
                                                       "YUY2", "YVU9", "YVYU", "I420", "H264", "h264", "X264",
                                                       "x264", "avc1", "VSSH", "BGRA", "RGBA", "DIB "};
    tChoiceList list;
    // The first entry carries DIVX if that is the current code, so it is found and kept; otherwise
    // it carries FMP4.
    const std::uint32_t mpeg = fourcc == MakeFourcc("DIVX") ? MakeFourcc("DIVX") : MakeFourcc("FMP4");
    list.m_Entries.push_back({LangString(IDS_MPEG_4_COMPRESSION_RECOMMENDED), int(mpeg)});
    list.m_Entries.push_back({LangString(IDS_UNCOMPRESSED), int(MakeFourcc("IYUV"))});
    for (int i = 0; i < 2; ++i)
        if (std::uint32_t(list.m_Entries[size_t(i)].m_Data) == fourcc)
            list.m_Selection = i;
    // Another known code, such as H264, is added as a third entry and selected. Case counts, so
    // h264 is a code of its own. All bits set means no code to look up.
    if (list.m_Selection < 0 && fourcc != std::uint32_t(-1))
        for (const char* code : kKnown)
            if (MakeFourcc(code) == fourcc)
            {
                list.m_Selection = 2;
                list.m_Entries.push_back({wxString::FromAscii(code), int(fourcc)});
                break;
            }
    if (list.m_Selection < 0)
        list.m_Selection = 0;
    return list;
}
