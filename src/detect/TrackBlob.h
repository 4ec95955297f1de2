#pragma once

// The stored forms of a track: the PointsAnalyse blob of TestsPoints (varint records, one per
// sample; times come from the video's ListePoints frame-time blob), the fixed layout of the old
// per-test point tables, and their outline text. Blobs come from files that may be damaged: every
// reader checks its bounds and never takes a count it has not checked against the bytes left.

#include "detect/TestTrack.h"

#include <wx/string.h>

#include <cstdint>
#include <span>
#include <vector>

// Empty for a track without samples.
std::vector<std::uint8_t> EncodePointsBlob(const CTestTrack& track, bool heads);

// Empties the track and refills it with derivation. On any inconsistency of either blob the track is
// left empty and the result is false; lastMs and frameCount keep what the frame-time blob gave. An
// empty points blob only reads the frame-time blob. A memory failure keeps the samples read so far
// (result false).
bool DecodePointsBlob(CTestTrack& track, std::span<const std::uint8_t> points,
                      std::span<const std::uint8_t> frameTimes, std::uint32_t& lastMs, int& frameCount,
                      bool heads);

// 24 bytes per sample, then its outline; little-endian; no header, no head. Empty for an empty track.
std::vector<std::uint8_t> EncodePointsBlobFixed(const CTestTrack& track);

// The Contour column of an old point table: x;y;x;y..., simplified as a closed outline. Empty
// pieces are skipped; each other piece is read as its leading integer (0 when it has none).
void ParseContourPoints(tMyPoint& sample, const wxString& text);
// The same on the column's UTF-8 text as SQLite gives it; null reads as empty.
void ParseContourPoints(tMyPoint& sample, const char* text);

// The ListePoints blob of a video with one time per frame (empty when there is none).
std::vector<std::uint8_t> EncodeFrameTimesBlob(std::span<const std::uint32_t> times);
// The ListePoints blob of a video of equal frame durations.
std::vector<std::uint8_t> EncodeFrameTimesBlob(std::uint32_t frameCount, std::uint32_t lastMs);
