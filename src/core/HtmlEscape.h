#pragma once

#include <wx/string.h>

// Every text that comes from the user or from a file and is put into HTML-subset markup goes
// through these, so that it shows exactly as typed: never as a tag, an image, an entity or a link.

// For the text between tags. "<" is doubled; "&" is followed by an empty tag "<>", which the
// entity pass does not read and the tag pass drops, so "&amp;" stays "&amp;".
wxString EscapeHtmlText(const wxString& text);

// For a value written between double quotes in a tag. The markup cannot hold a character that
// ends the value or the tag (a double quote, ">", or "&" that an entity could turn into one), nor
// "<" (a table search would find it) or a line break (it becomes a tag): each is replaced by the
// nearest look-alike.
wxString EscapeHtmlAttribute(const wxString& text);
