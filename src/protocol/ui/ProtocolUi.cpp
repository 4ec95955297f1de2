/*
 * Loads the editor's pictures and passes an engine's frame on to the command bar and the picture.
 */
#include "protocol/ui/ProtocolUi.h"

#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "platform/ui/ImageConvert.h"
#include "video/VideoEngine.h"
#include "video/ui/MyPict.h"
#include "video/ui/ViewCmdBar.h"

wxBitmap ProtocolBitmap(int id)
{
    const cv::Mat image = CResourceFolder::Default().LoadBitmap(id);
    return image.empty() ? wxBitmap(16, 16) : platform::MatToBitmap(image);
}

void ShowEngineFrame(CVideoEngine& engine, CViewCmdBar& bar, CMyPict& picture)
{
    {
        // Held across both calls, so the text and the picture come from the same frame. The lock
        // is released before the engine is told and the picture repainted.
        CRecursiveLockGuard hold(engine.Snapshot().m_lock, INFINITE);
        CFrameSnapshot& snapshot = engine.Snapshot();
        bar.SetPositionText(&snapshot.m_strText, snapshot.m_dFps, snapshot.m_nFpsLevel, true);
        picture.ShowBufferedFrame(snapshot);
    }
    engine.SetFrameShown(true);
    picture.Refresh(false);
}
