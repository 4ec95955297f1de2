#pragma once

// Single records read from or written to the experiment file on their own, beyond the summaries
// the experiment keeps: a full test, the newest test as a template, reference images, a result
// filter, a user field with its choices. Each takes a database the caller opened on the working
// file and runs on the caller's thread; the records belong to the caller.

#include "db/SQLite.h"

#include <opencv2/core.hpp>
#include <wx/string.h>

#include <memory>
#include <vector>

class CField;
class CFilter;
class CInfosTest;
class CInfosTestContext;
class CTestRecord;
struct tIdLink;

// Fills the record whose m_Id is set from its Tests row; with withPoints also its track. A damaged
// track or behaviours blob leaves that part empty, tells the user and gives false.
bool LoadTest(SQLite::Database& db, const CInfosTestContext& experiment, CTestRecord& test, bool withPoints);
// The newest test as a template for a new one: its id, arena and summary measures are kept.
bool LoadLastTest(SQLite::Database& db, const CInfosTestContext& experiment, CTestRecord& test);

// The image of an ImgRef row, released when the row is missing or does not decode.
bool LoadImgRef(SQLite::Database& db, cv::Mat& image, int idImage, bool ownTransaction);
// Reads the image of a row into image only when it decodes; image is untouched otherwise.
bool ReadImgRefImage(SQLite::Database& db, int idImage, cv::Mat& image);
// Stored as JPEG; idImage -1 or the id of a missing row inserts a row and takes its id.
bool SaveImgRef(SQLite::Database& db, int& idImage, const cv::Mat& image, const wxString& name,
                bool ownTransaction);

// The filter whose m_Id is set.
bool LoadFilter(SQLite::Database& db, CFilter& filter);

// Inside the caller's write transaction; the caller reads the database's last error. idMap, when
// given, receives (old id, new id) of the choices written as new rows.
void SaveField(SQLite::Database& db, CInfosTestContext& experiment, CField& field, bool asNew,
               std::vector<tIdLink>* idMap);
// Copies the user fields of one protocol to another inside the caller's write transaction and
// appends the copies to fields, the experiment's field list.
void CopyProtocolFields(SQLite::Database& db, CInfosTestContext& experiment,
                        std::vector<std::unique_ptr<CField>>& fields, int idSource, int idTarget);
// The choices of a list field, in their order, as the field list reads them.
void LoadFieldChoices(SQLite::Database& db, CField& field);

// A reference image's row, inside the caller's write transaction; each returns the SQLite code.
int DeleteImgRef(SQLite::Database& db, int idImage);
int RenameImgRef(SQLite::Database& db, int idImage, const wxString& name);
// The field's row and its choices, inside the caller's write transaction; the first failing code.
int DeleteFieldRows(SQLite::Database& db, int idField);
