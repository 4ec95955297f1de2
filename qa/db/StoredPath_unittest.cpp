/*
 * Runs a table of path and folder pairs through IsPathInFolder, where a trailing slash or a
 * difference in letter case does not matter and an empty path or folder gives false.
 */
#include "db/StoredPath.h"

#include <gtest/gtest.h>

namespace
{

TEST(StoredPath, FolderContainsOnlyWholePathComponents)
{
    struct Case
    {
        const char* path;
        const char* folder;
        bool inside;
    };
    // /data/exp2/v.avi begins with the text /data/exp yet lies outside that folder, so a plain
    // prefix test would fail the fourth row.
    const Case cases[] = {
        {"/data/exp/v.avi", "/data/exp", true},
        {"/data/exp/v.avi", "/data/exp/", true},
        {"/data/exp/a/b/v.avi", "/data/exp/", true},
        {"/data/exp2/v.avi", "/data/exp", false},
        {"/data/exp2/v.avi", "/data/exp/", false},
        {"/DATA/Exp/v.avi", "/data/exp/", true},
        {"/data/exp/../other/v.avi", "/data/exp/", false},
        {"/data/v.avi", "/data/exp/", false},
        {"", "/data/exp/", false},
        {"/data/exp/v.avi", "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.path << " in " << c.folder);
        EXPECT_EQ(c.inside, IsPathInFolder(c.path, c.folder));
    }
}

} // namespace
