// EKLabel: a text shown beside a geometry.
#pragma once

#include <memory>

#include "ekstring.h"

namespace EKC {

class EKLabelStyle;

// A geometry's label: its text and an optional label style (frame, background, leader line,
// visible distance).
class EKLabel
{
public:
    explicit EKLabel(const EKString& text = EKString());
    EKLabel(const EKLabel& other);
    EKLabel& operator=(const EKLabel& other);
    ~EKLabel();

    const EKString& GetText() const { return m_strText; }
    void SetText(const EKString& text) { m_strText = text; }

    // Null when the label has no style.
    EKLabelStyle* GetStyle() const { return m_pStyle.get(); }
    // Stores a copy; the argument stays the caller's and may be the current style.
    void SetStyleCopy(const EKLabelStyle* style);

private:
    EKString m_strText;
    std::unique_ptr<EKLabelStyle> m_pStyle;
};

} // namespace EKC
