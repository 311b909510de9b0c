// EKTextStyle: how a text is drawn (face, size, weights, colours, placement).
#pragma once

#include "ekcolor3.h"
#include "ekstring.h"

namespace EKC {

// Text appearance shared by labels, markers and HUD captions. Font size is in points; font
// weight and outline weight are the glyph atlas's 26.6 stroke radii; align 0..8 runs from top
// left to bottom right, 255 meaning "not set" (drawn as 5); angle -1 means "not set".
class EKTextStyle
{
public:
    // Font size that a KML label of scale 1 stands for.
    static double m_sKmlTextHeight;

    EKTextStyle() = default;

    const EKString& GetFaceName() const { return m_strFaceName; }
    void SetFaceName(const EKString& name) { m_strFaceName = name; }
    double GetFontSize() const { return m_dFontSize; }
    void SetFontSize(double size) { m_dFontSize = size; }
    float GetScale() const { return m_fScale; }
    void SetScale(float scale) { m_fScale = scale; }
    int GetFontWeight() const { return m_nFontWeight; }
    void SetFontWeight(int weight) { m_nFontWeight = weight; }
    int GetFontOutlineWeight() const { return m_nFontOutlineWeight; }
    void SetFontOutlineWeight(int weight) { m_nFontOutlineWeight = weight; }
    // Stroke weight from a style string (OGR's label stretch, negated); 0 when not set.
    int GetWeight() const { return m_nWeight; }
    void SetWeight(int weight) { m_nWeight = weight; }

    const EKColor3& GetForeColor() const { return m_ForeColor; }
    void SetForeColor(const EKColor3& color) { m_ForeColor = color; }
    const EKColor3& GetOutLineColor() const { return m_OutLineColor; }
    void SetOutLineColor(const EKColor3& color) { m_OutLineColor = color; }
    const EKColor3& GetBackColor() const { return m_BackColor; }
    void SetBackColor(const EKColor3& color) { m_BackColor = color; }

    int GetAlign() const { return m_nAlign; }
    void SetAlign(int align) { m_nAlign = align; }
    double GetAngle() const { return m_dAngle; }
    void SetAngle(double angle) { m_dAngle = angle; }
    // Pixels between lines.
    int GetLineGap() const { return m_nLineGap; }
    void SetLineGap(int gap) { m_nLineGap = gap; }
    // Extra pixels between characters.
    float GetCharacterExtraGap() const { return m_fCharacterExtraGap; }
    void SetCharacterExtraGap(float gap) { m_fCharacterExtraGap = gap; }

    bool IsHalo() const { return m_bHalo; }
    void SetHalo(bool halo) { m_bHalo = halo; }
    bool IsBold() const { return m_bBold; }
    void SetBold(bool bold) { m_bBold = bold; }
    bool IsItalic() const { return m_bItalic; }
    void SetItalic(bool italic) { m_bItalic = italic; }
    bool IsUnderline() const { return m_bUnderline; }
    void SetUnderline(bool underline) { m_bUnderline = underline; }
    bool IsStrikeOut() const { return m_bStrikeOut; }
    void SetStrikeOut(bool strikeOut) { m_bStrikeOut = strikeOut; }
    // The system font weight: 700 bold, 400 regular.
    int GetWindowWeight() const { return m_bBold ? 700 : 400; }

private:
    EKString m_strFaceName = "宋体";
    double m_dFontSize = 12.0;
    float m_fScale = 1.0f;
    int m_nFontWeight = 24;
    int m_nFontOutlineWeight = 64;
    int m_nWeight = 0;
    EKColor3 m_ForeColor{1.0f, 1.0f, 1.0f, 1.0f};
    EKColor3 m_OutLineColor{0.0f, 0.0f, 0.0f, 1.0f};
    EKColor3 m_BackColor{0.0f, 0.0f, 0.0f, 0.0f};
    int m_nAlign = 255;
    double m_dAngle = -1.0;
    int m_nLineGap = 0;
    float m_fCharacterExtraGap = 0.0f;
    bool m_bHalo = true;
    bool m_bBold = false;
    bool m_bItalic = false;
    bool m_bUnderline = false;
    bool m_bStrikeOut = false;
};

} // namespace EKC
