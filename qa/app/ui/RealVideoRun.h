#pragma once

// What the application tests on the real video share: the video and its empty arena stored in an
// experiment file, and one test analysed to its end as the main window would.

#include <wx/string.h>

#include <filesystem>

class CExperiment;
namespace testlib
{
class UiRecorder;
}

namespace apptest
{

// The mouse video's settings shared by these tests: mode 4 against library image 1, threshold 50,
// no size filter.
inline constexpr const char* kMouseLibraryDetection =
    "5|4|0|255|90|127|50|0|179|0|255|0|255|50|1||77|1|0|0|10|30|0";

// The video measured and stored as video 1 the way the program stores a new video, with the tests
// already written for video 1 as its uses, and the median of 50 of its frames as library image 1,
// "empty arena". Fails the test (fatally) when a step does not hold.
void StoreVideoAndEmptyArena(const wxString& experimentPath, const std::filesystem::path& video);

// Test `id` made current, analysed on an engine of its own until its end and the end stored. The
// recorder is the one in force, read for the message of a refused start.
void AnalyseToTheEnd(CExperiment& experiment, int id, const testlib::UiRecorder& ui);

} // namespace apptest
