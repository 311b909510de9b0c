// EKIconPointStyle3D and EKMarkerStyle3D: how a point is drawn as an icon with a caption.
#pragma once

#include <memory>

#include "ekcolor3.h"
#include "ekstring.h"
#include "ekstyle.h"

namespace EKC {

class EKTextStyle;

// An icon drawn at a point: picture path, scale, colour and visibility.
class EKIconPointStyle3D : public EKStyle3D
{
public:
    ~EKIconPointStyle3D() override;

    const EKString& GetIconPath() const { return m_strIconPath; }
    void SetIconPath(const EKString& path) { m_strIconPath = path; }
    float GetIconScale() const { return m_fIconScale; }
    void SetIconScale(float scale) { m_fIconScale = scale; }
    const EKColor3& GetIconColor() const { return m_IconColor; }
    void SetIconColor(const EKColor3& color) { m_IconColor = color; }
    bool IsIconVisible() const { return m_bIconVisible; }
    void SetIconVisible(bool visible) { m_bIconVisible = visible; }

protected:
    EKIconPointStyle3D() = default;
    EKIconPointStyle3D(const EKIconPointStyle3D&) = default;
    EKIconPointStyle3D& operator=(const EKIconPointStyle3D&) = default;

private:
    EKString m_strIconPath;
    float m_fIconScale = 1.0f;
    EKColor3 m_IconColor{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_bIconVisible = true;
};

// The marker style (kind 1): an icon plus an optional text style for the marker's caption.
class EKMarkerStyle3D : public EKIconPointStyle3D
{
public:
    EKMarkerStyle3D();
    EKMarkerStyle3D(const EKMarkerStyle3D& other);
    EKMarkerStyle3D& operator=(const EKMarkerStyle3D& other);
    ~EKMarkerStyle3D() override;

    int GetType() const override { return STYLE_MARKER; }
    EKStyle* Clone() const override { return new EKMarkerStyle3D(*this); }

    // The caption's text style; null when the marker has none.
    EKTextStyle* GetTextStyle() const { return m_pTextStyle.get(); }
    // Adopts style (null removes); the current style handed back changes nothing.
    void SetTextStyleDirectly(EKTextStyle* style);
    // Stores a copy; the argument stays the caller's.
    void SetTextStyleCopy(const EKTextStyle* style);

    // Captions that would overlap others are left out when drawing.
    bool IsTextAvoidance() const { return m_bTextAvoidance; }
    void SetTextAvoidance(bool avoid) { m_bTextAvoidance = avoid; }

private:
    std::unique_ptr<EKTextStyle> m_pTextStyle;
    bool m_bTextAvoidance = false;
};

} // namespace EKC
