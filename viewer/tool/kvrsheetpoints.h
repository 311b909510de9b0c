#pragma once

#include <QList>
#include <QString>

#include "ekpoint.h"

class QTableWidget;

namespace KVR {

// A usable row of a spreadsheet table: its position and, for markers, label and description.
struct KVRSheetPoint
{
    EKC::EKPoint3d position;
    QString name;
    QString description;
};

// Which table columns hold what; -1 for height, name or description means none.
struct KVRSheetColumns
{
    int startRow = 0;
    int longitude = 0;
    int latitude = 0;
    int height = -1;
    int name = -1;
    int description = -1;
};

// Rows from the start row on whose longitude and latitude cells are not empty and lie on the
// globe (a text that is no number reads as 0), in row order.
QList<KVRSheetPoint> ReadSheetPoints(const QTableWidget& table, const KVRSheetColumns& columns);

} // namespace KVR
