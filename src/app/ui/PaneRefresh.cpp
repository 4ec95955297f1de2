/*
 * Turns the mask of a refresh message into the list of blocks to run, in a fixed order that does
 * not depend on the bits' values.
 */
#include "app/ui/PaneRefresh.h"

std::vector<ePaneRefresh> PaneRefreshBlocks(std::intptr_t mask)
{
    const bool all = mask == 0;
    const auto any = [mask](int bits) { return (mask & bits) != 0; };
    std::vector<ePaneRefresh> blocks;
    // Mask 1 gives Regroup, Trees and Protocols, in that order.
    if (all || any(kRefreshProtocols | kRefreshFields))
        blocks.push_back(ePaneRefresh::Regroup);
    if (all || any(kRefreshProtocols | kRefreshAnimals | kRefreshTests))
        blocks.push_back(ePaneRefresh::Trees);
    if (all || any(kRefreshProtocols))
        blocks.push_back(ePaneRefresh::Protocols);
    if (all || any(kRefreshFields))
        blocks.push_back(ePaneRefresh::Fields);
    if (all || any(kRefreshAnimals))
        blocks.push_back(ePaneRefresh::Animals);
    if (all || any(kRefreshTests))
        blocks.push_back(ePaneRefresh::Tests);
    // Not part of a full refresh: mask 0 gives seven blocks, without this one and
    // WorkspaceGrouping.
    if (any(kRefreshTestsAndVideos))
        blocks.push_back(ePaneRefresh::TestsAndVideos);
    if (all || any(kRefreshVideo))
        blocks.push_back(ePaneRefresh::Video);
    if (any(kRefreshGrouping))
        blocks.push_back(ePaneRefresh::WorkspaceGrouping);
    return blocks;
}
