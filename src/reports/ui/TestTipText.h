#pragma once

#include <wx/string.h>

class CInfosTest;
class CInfosTestContext;

// What the results chart's tooltip tells of a test: "Test : title" and the test's field values,
// then "Animal : name" and the animal's, one per line ("\r\n").
wxString TestTipText(const CInfosTest& test, const CInfosTestContext& context);
