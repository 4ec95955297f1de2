#pragma once

// The picture's own cursors, drawn as pictures of the resource folder: 318 picks a point, 498
// turns the arena, 552 adds a vertex to a polygon and 553 takes one away. A stock cursor stands in
// when a picture is missing. User-interface thread only.

#include <wx/cursor.h>
#include <wx/image.h>

enum : int
{
    kCursorPickPoint = 318,
    kCursorRotate = 498,
    kCursorInsertVertex = 552,
    kCursorDeleteVertex = 553
};

// The cursor of that id, made once.
const wxCursor& PictCursor(int id);
// The 32 x 32 picture the cursor of that id is made of, with where it points as its hot spot;
// not IsOk() for an unknown id or a missing picture.
wxImage PictCursorImage(int id);
