#pragma once

#include "diagram/UMLEntity.h"
#include "platform/Canvas.h"

// Texts of the class-diagram objects and their dialogs by the ids of their own table (1003 to
// 1026), kept in the language database from 52600 on; other ids are language ids.
wxString ClassDiagramString(int id);

// The small circle of an interface with its name above it; moved, never resized.
class CUMLEntityInterface : public CUMLEntity
{
public:
    CUMLEntityInterface();

    std::unique_ptr<CDiagramEntity> Clone() const override;
    wxString Export(int format) const override;
    int GetLinkSideAt(platform::PixelPoint point) const override;
    // The name's box above the circle at a zoom, widened for a long name.
    platform::RectD GetNameBox(double zoom) const;
};

// Free text; no link attaches to it.
class CUMLEntityLabel : public CUMLEntity
{
public:
    CUMLEntityLabel();

    std::unique_ptr<CDiagramEntity> Clone() const override;
    void Copy(const CDiagramEntity& source) override;
    bool Differs(const CDiagramEntity& other) const override;
    bool FromString(const wxString& element) override;
    wxString GetString() const override;
    wxString Export(int format) const override;
    using CUMLEntity::SetRect;
    void SetRect(double left, double top, double right, double bottom) override;
    void SetTitle(const wxString& title) override;
    int GetLinkSideAt(platform::PixelPoint) const override { return 0; }
    void UpdateSizeLimits() override;

    int m_pointSize = 12;
    int m_bold = 0;
    int m_italic = 0;
    int m_underline = 0;
};

// A box with a folded corner.
class CUMLEntityNote : public CUMLEntity
{
public:
    CUMLEntityNote();

    std::unique_ptr<CDiagramEntity> Clone() const override;
    wxString Export(int format) const override;
    using CUMLEntity::SetRect;
    void SetRect(double left, double top, double right, double bottom) override;
    void SetTitle(const wxString& title) override;
    void UpdateSizeLimits() override;
};

// A box with a tab; the objects whose package names it belong to it.
class CUMLEntityPackage : public CUMLEntity
{
public:
    CUMLEntityPackage();

    std::unique_ptr<CDiagramEntity> Clone() const override;
    wxString Export(int format) const override;
    // Trimmed, without line breaks or spaces.
    void SetTitle(const wxString& title) override;
    platform::PixelPoint GetLinkPoint(int side) const override;
    void UpdateSizeLimits() override;
    // A rename that no other object's title meets; false (and message 1016 shown) otherwise.
    bool SetTitleChecked(const wxString& title);
};
