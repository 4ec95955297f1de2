#pragma once

// The mouse tool of the picture control, one for the whole program. User-interface thread only.
enum
{
    kShapeSelect = 0,
    kShapeLine = 1,
    kShapeRectangle = 2,
    kShapeRoundRect = 3,
    kShapeEllipse = 4,
    kShapePolygon = 5,
    kShapeRuler = 6
};

inline int& CurrentDrawShapeRef()
{
    static int shape = kShapeSelect;
    return shape;
}

inline int GetCurrentDrawShape()
{
    return CurrentDrawShapeRef();
}

inline void SetCurrentDrawShape(int shape)
{
    CurrentDrawShapeRef() = shape;
}
