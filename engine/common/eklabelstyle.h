// EKLabelStyle: a feature label drawn as a framed picture, with an optional traction line.
#pragma once

#include "ekcolor3.h"
#include "ekpoint.h"
#include "ektextstyle.h"

namespace EKC {

// Frame, background and leader line of a feature label around its text style. Background
// effects: 0 solid begin colour, 1..6 the gradients of the label painter. Traction line types:
// 0 solid, 1..4 dash patterns.
class EKLabelStyle
{
public:
    EKLabelStyle() = default;

    EKTextStyle* GetTextStyle() { return &m_TextStyle; }
    const EKTextStyle* GetTextStyle() const { return &m_TextStyle; }
    void SetTextStyle(const EKTextStyle& style) { m_TextStyle = style; }

    float GetRowGap() const { return m_fRowGap; }
    void SetRowGap(float gap) { m_fRowGap = gap; }
    float GetOutlineWidth() const { return m_fOutlineWidth; }
    void SetOutlineWidth(float width) { m_fOutlineWidth = width; }
    float GetHMargin() const { return m_fHMargin; }
    void SetHMargin(float margin) { m_fHMargin = margin; }
    float GetVMargin() const { return m_fVMargin; }
    void SetVMargin(float margin) { m_fVMargin = margin; }

    int GetBkEffect() const { return m_nBkEffect; }
    void SetBkEffect(int effect) { m_nBkEffect = effect; }
    const EKColor3& GetBkBeginColor() const { return m_BkBeginColor; }
    void SetBkBeginColor(const EKColor3& color) { m_BkBeginColor = color; }
    const EKColor3& GetBkMiddleColor() const { return m_BkMiddleColor; }
    void SetBkMiddleColor(const EKColor3& color) { m_BkMiddleColor = color; }
    const EKColor3& GetBkEndColor() const { return m_BkEndColor; }
    void SetBkEndColor(const EKColor3& color) { m_BkEndColor = color; }
    const EKColor3& GetOutlineColor() const { return m_OutlineColor; }
    void SetOutlineColor(const EKColor3& color) { m_OutlineColor = color; }

    bool GetHasTracktionLine() const { return m_bHasTracktionLine; }
    void SetHasTracktionLine(bool has) { m_bHasTracktionLine = has; }
    const EKColor3& GetTractionLineColor() const { return m_TractionLineColor; }
    void SetTractionLineColor(const EKColor3& color) { m_TractionLineColor = color; }
    // End of the line in pixels from the label's anchor.
    const EKPoint2i& GetTractionLineEndPos() const { return m_TractionLineEndPos; }
    void SetTractionLineEndPos(const EKPoint2i& pos) { m_TractionLineEndPos = pos; }
    float GetTracktionLineWidth() const { return m_fTracktionLineWidth; }
    void SetTracktionLineWidth(float width) { m_fTracktionLineWidth = width; }
    int GetTractionLineType() const { return m_nTractionLineType; }
    void SetTractionLineType(int type) { m_nTractionLineType = type; }

    // 0 transparent .. 1 opaque.
    float GetOpaque() const { return m_fOpaque; }
    void SetOpaque(float opaque) { m_fOpaque = opaque; }
    // Metres beyond which the label is not drawn.
    double GetMaxVisibleDistance() const { return m_dMaxVisibleDistance; }
    void SetMaxVisibleDistance(double distance) { m_dMaxVisibleDistance = distance; }

private:
    EKTextStyle m_TextStyle;
    float m_fRowGap = 2.0f;
    float m_fOutlineWidth = 1.0f;
    float m_fHMargin = 4.0f;
    float m_fVMargin = 4.0f;
    int m_nBkEffect = 0;
    EKColor3 m_BkBeginColor;
    EKColor3 m_BkMiddleColor;
    EKColor3 m_BkEndColor;
    EKColor3 m_OutlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool m_bHasTracktionLine = false;
    EKColor3 m_TractionLineColor;
    EKPoint2i m_TractionLineEndPos;
    float m_fTracktionLineWidth = 1.0f;
    int m_nTractionLineType = 0;
    float m_fOpaque = 1.0f;
    double m_dMaxVisibleDistance = 1.0e30;
};

} // namespace EKC
