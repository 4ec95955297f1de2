#include "protocol/ui/DlgProtocol.h"

#include "experiment/Experiment.h"
#include "protocol/ui/ViewSrc.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"

#include <gtest/gtest.h>
#include <wx/listctrl.h>

namespace
{

TEST(DlgProtocolSkeleton, NewProtocolOpensOnItsFirstTwoPages)
{
    testlib::UiRecorder ui;
    testlib::TempExperiment file;
    CExperiment experiment;
    ASSERT_TRUE(experiment.Open(file.Path(), false));
    ASSERT_TRUE(experiment.FinishWorkingCopy());
    {
        CDlgProtocol dialog(nullptr, experiment, -1);
        EXPECT_EQ((std::vector<int>{0, 1}), dialog.GetListedPages());
        EXPECT_EQ(0, dialog.GetCurrentPage());
    }
    experiment.m_bModified = false;
    experiment.Close(true);
}

} // namespace
