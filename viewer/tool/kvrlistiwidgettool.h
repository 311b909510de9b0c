#pragma once

#include <QSize>

namespace KVR {

// Helpers of the cloud lists; its size rule also serves the wrapped rows of the search results and routes.
class KVRListIWidgetTool
{
public:
    // Size of a row whose text of nTextLength characters wraps in nAvailableWidth pixels.
    static QSize CalcItemSize(int nAvailableWidth, int nTextLength);
};

} // namespace KVR
