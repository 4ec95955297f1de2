#pragma once

// The picture's own cursors, drawn as pictures of the resource folder: 318 picks a point, 498
// turns the arena, 552 adds a vertex to a polygon and 553 takes one away. A stock cursor stands in
// when a picture is missing. User-interface thread only.

#include <wx/cursor.h>
#include <wx/gdicmn.h>

enum : int
{
    kCursorPickPoint = 318,
    kCursorRotate = 498,
    kCursorInsertVertex = 552,
    kCursorDeleteVertex = 553
};

// The cursor of that id, made once.
const wxCursor& PictCursor(int id);
// Where the cursor of that id points, in its 32 x 32 picture; (-1, -1) for an unknown id.
wxPoint PictCursorHotSpot(int id);
