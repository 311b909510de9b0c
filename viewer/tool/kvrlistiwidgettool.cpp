#include "tool/kvrlistiwidgettool.h"

#include <cmath>

namespace KVR {

QSize KVRListIWidgetTool::CalcItemSize(int nAvailableWidth, int nTextLength)
{
    const int nWidth = nAvailableWidth - 100;
    // Below 108 pixels not even one 8-pixel character fits: count one a line, never a negative width.
    const int nCharsPerLine = qMax(1, nWidth / 8);
    const int nLines = int(std::round(double(nTextLength) / nCharsPerLine));
    int nHeight;
    if (nLines < 1)
        nHeight = 24 * nLines + 39;
    else if (nLines < 3)
        nHeight = 24 * nLines + 24;
    else if (nLines < 15)
        nHeight = 16 * nLines + 46;
    else if (nLines < 50)
        nHeight = 16 * nLines + 56;
    else
        nHeight = 8 * nLines + 58;
    return QSize(qMax(0, nWidth), nHeight);
}

} // namespace KVR
