/*
 * Rebuilds a background picture from a recipe: a base frame of the open video file is copied, then
 * each step in turn either fills a rectangle or pastes the same rectangle from another frame. The
 * seeks move the shared source and do not put it back.
 */
#include "video/VideoEngine.h"

#include "detect/ReferenceRecipe.h"

#include <opencv2/imgproc.hpp>

bool CVideoEngine::ComputeReferenceImage(cv::Mat& out, const wxString& recipe, bool grey,
                                         const CDetectionSettings* arena)
{
    if (!m_source.Capture().isOpened() || m_source.GetFile().empty())
        return false;
    // From here on, a false return leaves out empty, since it is assigned only after the last
    // step.
    out.release();
    const std::optional<tReferenceRecipe> parsed = ParseReferenceRecipe(recipe);
    if (!parsed)
        return false;
    try
    {
        if (GotoFrame(parsed->m_nBaseFrame) != kSeekDone || m_source.Frame().empty())
            return false;
        // A deep copy, because the steps below seek again and read their pixels from the same
        // source frame.
        cv::Mat background = m_source.Frame().clone();
        const cv::Rect frame(0, 0, background.cols, background.rows);
        for (const tRecipeStep& step : parsed->m_steps)
        {
            if (step.m_kind == tRecipeStep::FILL)
            {
                // Without an arena the fill is skipped and the recipe still succeeds.
                if (arena)
                    FillContoursInRect(*arena, background, step.m_rect,
                                       cv::Scalar(step.m_rgb[2], step.m_rgb[1], step.m_rgb[0]));
                continue;
            }
            if (GotoFrame(step.m_nFrame) != kSeekDone || m_source.Frame().empty())
                return false;
            const cv::Rect rect(step.m_rect.left, step.m_rect.top, step.m_rect.Width(), step.m_rect.Height());
            // A recipe written for a larger video than the one the test now has.
            if ((rect & frame) != rect || m_source.Frame().size() != background.size())
                return false;
            m_source.Frame()(rect).copyTo(background(rect));
        }
        if (grey)
            cv::cvtColor(background, out, cv::COLOR_RGB2GRAY);
        else
            out = background;
        return !out.empty();
    }
    catch (const cv::Exception&)
    {
        out.release();
        return false;
    }
}
