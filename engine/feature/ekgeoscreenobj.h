// EKGeoScreenObj and EKGeoScreenText: things drawn at a fixed place of the window.
#pragma once

#include <memory>

#include "ekgeometry.h"

namespace EKC {

class EKTextStyle;

// A screen object (type 200): its own anchor (align, 0..8 from top left to bottom right), the
// window corner or edge it is placed against (position align, same codes) and an offset in
// pixels from there.
class EKGeoScreenObj : public EKGeometry
{
public:
    EKGeoScreenObj() = default;
    EKGeoScreenObj(const EKGeoScreenObj&) = default;
    ~EKGeoScreenObj() override;

    int GetType() const override { return GEO_SCREEN_OBJ; }
    EKGeometry* Clone() const override { return new EKGeoScreenObj(*this); }

    int GetAlign() const { return m_nAlign; }
    void SetAlign(int align) { m_nAlign = align; }
    int GetPosAlign() const { return m_nPosAlign; }
    void SetPosAlign(int align) { m_nPosAlign = align; }
    const EKPoint2d& GetOffset() const { return m_offset; }
    void SetOffset(const EKPoint2d& offset) { m_offset = offset; }

private:
    int m_nAlign = 0;
    int m_nPosAlign = 0;
    EKPoint2d m_offset;
};

// A screen text (type 201): a caption with its text style.
class EKGeoScreenText : public EKGeoScreenObj
{
public:
    EKGeoScreenText();
    EKGeoScreenText(const EKGeoScreenText& other);
    ~EKGeoScreenText() override;

    int GetType() const override { return GEO_SCREEN_TEXT; }
    EKGeometry* Clone() const override { return new EKGeoScreenText(*this); }

    const EKString& GetText() const { return m_strText; }
    void SetText(const EKString& text) { m_strText = text; }
    // Null when none was given.
    EKTextStyle* GetTextStyle() const { return m_pTextStyle.get(); }
    // Stores a copy; the argument stays the caller's and may be the current style.
    void SetTextStyleCopy(const EKTextStyle* style);

private:
    EKString m_strText;
    std::unique_ptr<EKTextStyle> m_pTextStyle;
};

} // namespace EKC
