// EKHudControl: a screen-fixed control of the head-up display, placed by alignment and offset.
#pragma once

#include "ekpoint.h"
#include "ekrect.h"
#include "ekrenderer.h"
#include "ektextstyle.h"

namespace EKC {

// Where a control of a given size lands in a viewport (pixels, y down). Alignment 0–8 picks the
// column (align % 3: left, centre, right) and the row (align / 3: top, middle, bottom); the
// offset moves the control's left edge from the viewport's left edge or centre, or its right edge
// in from the right edge, and likewise its top edge from the top or middle, or its bottom edge up
// from the bottom. An alignment outside 0–8 counts as 0. Answers (left, top, right, bottom).
EKRect2i LayoutHudControl(int align, const EKPoint2d& offset, int width, int height, int viewportWidth,
                          int viewportHeight);

// A HUD control: a renderer with a size, an alignment in its viewport, a text and opacities.
class EKHudControl : public EKRenderer
{
public:
    EKHudControl() = default;

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    void SetWidth(int width) { m_nWidth = width; }
    void SetHeight(int height) { m_nHeight = height; }
    int GetAlign() const { return m_nAlign; }
    void SetAlign(int align) { m_nAlign = align; }
    const EKPoint2d& GetOffset() const { return m_Offset; }
    void SetOffset(const EKPoint2d& offset) { m_Offset = offset; }

    const EKString& GetText() const { return m_strText; }
    void SetText(const EKString& text) { m_strText = text; }
    int GetTextAlign() const { return m_nTextAlign; }
    void SetTextAlign(int align) { m_nTextAlign = align; }
    const EKPoint2i& GetTextOffset() const { return m_TextOffset; }
    void SetTextOffset(const EKPoint2i& offset) { m_TextOffset = offset; }
    // Copies the style; null resets it to the default style.
    void SetTextStyle(const EKTextStyle* style) { m_TextStyle = style ? *style : EKTextStyle(); }
    const EKTextStyle& GetTextStyle() const { return m_TextStyle; }

    float GetMaxOpaque() const { return m_fMaxOpaque; }
    void SetMaxOpaque(float opaque) { m_fMaxOpaque = opaque; }
    float GetMinOpaque() const { return m_fMinOpaque; }
    void SetMinOpaque(float opaque) { m_fMinOpaque = opaque; }

    // The control's rectangle in a viewport of the given size (pixels, y down).
    EKRect2i GetScreenRect(int viewportWidth, int viewportHeight) const
    {
        return LayoutHudControl(m_nAlign, m_Offset, m_nWidth, m_nHeight, viewportWidth, viewportHeight);
    }

private:
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nAlign = 0;
    EKPoint2d m_Offset;
    EKString m_strText;
    int m_nTextAlign = 0;
    EKPoint2i m_TextOffset;
    EKTextStyle m_TextStyle;
    float m_fMaxOpaque = 1.0f;
    float m_fMinOpaque = 1.0f;
};

} // namespace EKC
