#pragma once

// The reference image a test's detection needs before it runs, made anew from its source every
// time: the image library's row, or the recipe replayed on the test's video. Any thread (the batch
// workers call it): it opens its own database and engine and shows nothing.

class CInfosTestContext;
class CParamsDetection;
class CTestRecord;

// True when params hold what their mode needs (modes 1 to 3 need nothing). False, with the images
// empty, when the row is missing, the video is missing or unreadable, or the recipe fails; a null
// test changes nothing. The automatic set-up of mode 0 is not available: false.
bool PrepareReferenceImage(CParamsDetection& params, const CTestRecord* test,
                           const CInfosTestContext& experiment);
