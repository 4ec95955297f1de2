/*
 * Keeps the program's mouse tools in one list, without owning them, and picks the tool that
 * answers for the current drawing shape.
 */
#include "zones/DrawTool.h"

#include "zones/DrawShape.h"

#include <algorithm>

std::vector<CDrawTool*>& DrawTools()
{
    // Built on first use, so registering works however early it is called.
    static std::vector<CDrawTool*> tools;
    return tools;
}

void RegisterDrawTool(CDrawTool* tool)
{
    auto& tools = DrawTools();
    if (tool != nullptr && std::find(tools.begin(), tools.end(), tool) == tools.end())
        tools.push_back(tool);
}

void UnregisterDrawTool(CDrawTool* tool)
{
    auto& tools = DrawTools();
    tools.erase(std::remove(tools.begin(), tools.end(), tool), tools.end());
}

CDrawTool* FindDrawTool()
{
    const int shape = GetCurrentDrawShape();
    for (CDrawTool* tool : DrawTools())
        if (tool->GetShape() == shape)
            return tool;
    return nullptr;
}
