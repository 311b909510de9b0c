/*
 * Converts between Qt and engine colours; the way back to Qt can also refresh a colour row, so one
 * call converts and displays.
 */
#include "tool/kvrcolortool.h"

#include "widget/kvrclickedlineedit.h"
#include "widget/kvrsetcolorwidget.h"

namespace KVR {

void QColorToEKColor3(const QColor& color, EKC::EKColor3& out)
{
    out = EKC::EKColor3((float)color.redF(), (float)color.greenF(), (float)color.blueF(), (float)color.alphaF());
}

QColor EKColor3ToQColor(const EKC::EKColor3& color, KVRSetColorWidget* row)
{
    int red = 0, green = 0, blue = 0, alpha = 0;
    color.GetRGBA(red, green, blue, alpha);
    const QColor result(red, green, blue, alpha);
    // A null row makes this a plain conversion.
    if (row) {
        row->m_pLineEdit->SetBackgroundColor(result, true);
        row->m_color = result;
    }
    return result;
}

} // namespace KVR
