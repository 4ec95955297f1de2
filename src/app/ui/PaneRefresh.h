#pragma once

// Which parts of the window a refresh message refreshes, by its mask, in the order they run.

#include <cstdint>
#include <vector>

// Bits of the refresh message's mask; 0 is everything.
enum : int
{
    kRefreshProtocols = 1,
    kRefreshAnimals = 2,
    kRefreshTests = 4,
    kRefreshTestsAndVideos = 8,
    kRefreshVideo = 16,
    kRefreshFields = 32,
    kRefreshGrouping = 64
};

enum class ePaneRefresh
{
    // The experiment's grouping text parsed again into its lists, and the lists that group.
    Regroup,
    // The workspace and display trees, the experiment summary.
    Trees,
    // The pages that show protocols.
    Protocols,
    // Every view of the user fields and their columns; the results go out of date.
    Fields,
    Animals,
    Tests,
    TestsAndVideos,
    Video,
    // The lists that group as the workspace does.
    WorkspaceGrouping
};

std::vector<ePaneRefresh> PaneRefreshBlocks(std::intptr_t mask);
