// EKStyle and EKStyle3D: the bases of the drawing styles a geometry owns.
#pragma once

namespace EKC {

// A drawing style with a kind code; a geometry owns at most one.
class EKStyle
{
public:
    // Kind codes answered by GetType.
    enum StyleType {
        STYLE_MARKER = 1,
        STYLE_SIMPLE_POINT = 101,
        STYLE_SIMPLE_LINE = 201,
        STYLE_SIMPLE_POLYGON = 301,
        // Two pipe-line kinds; both carry a pipe colour and radius.
        STYLE_PIPE_LINE = 400,
        STYLE_PIPE_LINE_EX = 401,
        STYLE_ENTITY = 500
    };

    virtual ~EKStyle();
    virtual int GetType() const = 0;
    // A deep copy of the same kind.
    virtual EKStyle* Clone() const = 0;

    // Tells the drawing side that the style changed since it was last drawn.
    bool IsModified() const { return m_bModified; }
    void SetModified(bool modified) { m_bModified = modified; }

protected:
    EKStyle() = default;
    EKStyle(const EKStyle&) = default;
    EKStyle& operator=(const EKStyle&) = default;

private:
    bool m_bModified = false;
};

// A style drawn on 3D surfaces, which may show both faces.
class EKStyle3D : public EKStyle
{
public:
    ~EKStyle3D() override;

    bool IsUsingBothFace() const { return m_bUsingBothFace; }
    void SetUsingBothFace(bool both) { m_bUsingBothFace = both; }

protected:
    EKStyle3D() = default;
    EKStyle3D(const EKStyle3D&) = default;
    EKStyle3D& operator=(const EKStyle3D&) = default;

private:
    bool m_bUsingBothFace = false;
};

} // namespace EKC
