#pragma once

#include <opencv2/core.hpp>
#include <wx/string.h>

#include <map>
#include <vector>

// Where the markup's images and strings come from. Images are 8-bit BGRA; an empty image means
// none. Markup names images only by id, and a file only inside the allowed folders: it never
// loads code or reads a file elsewhere.
class CHtmlResources
{
public:
    virtual ~CHtmlResources() = default;

    // A bitmap of the program's resources, at its own size.
    virtual cv::Mat LoadBitmap(int id) = 0;
    // An icon at the requested size.
    virtual cv::Mat LoadIcon(int id, int width, int height) = 0;
    // An image file; refused unless its canonical path lies inside an allowed folder.
    virtual cv::Mat LoadFile(const wxString& path) = 0;
    // An interface text; empty for id 0 or a missing text.
    virtual wxString LoadString(int id) = 0;
};

// The resource folder beside the program: bitmaps/<id>.png and icons/<id>.png (icons also as
// <id>_<size>.png), texts from the interface language. Files are read only inside the resource
// folder and the folders added with AllowFolder.
class CResourceFolder : public CHtmlResources
{
public:
    // The res folder beside the running program.
    CResourceFolder();
    explicit CResourceFolder(const wxString& folder);

    void AllowFolder(const wxString& folder);
    const wxString& GetFolder() const { return m_folder; }
    // Whether the path, made canonical (links resolved, ".." removed), lies inside an allowed folder.
    bool IsAllowed(const wxString& path) const;

    cv::Mat LoadBitmap(int id) override;
    cv::Mat LoadIcon(int id, int width, int height) override;
    cv::Mat LoadFile(const wxString& path) override;
    wxString LoadString(int id) override;

    // The shared instance the drawers use unless given another.
    static CResourceFolder& Default();
    // Programs that do not run beside the resource folder (the tests) name it.
    static void SetDefaultFolder(const wxString& folder);

private:
    // Pictures read once: panels show the same few at every paint.
    cv::Mat Cached(const wxString& path);

    wxString m_folder;
    std::vector<wxString> m_allowed;
    std::map<wxString, cv::Mat> m_cache;
};

// An image file as 8-bit BGRA; grey and BGR images get alpha 0 (they draw through their mask
// colour), as bitmaps without an alpha channel do.
cv::Mat ReadImageBgra(const wxString& path);
