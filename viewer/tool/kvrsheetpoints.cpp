/*
 * Reads points out of a table widget's cell texts, one row at a time, and leaves the table
 * untouched.
 */
#include "tool/kvrsheetpoints.h"

#include <QTableWidget>

namespace KVR {

namespace {

QString CellText(const QTableWidget& table, int row, int column)
{
    // A column of -1 and a cell without an item both read as empty text, which lets optional
    // columns share this path.
    const QTableWidgetItem* item = column >= 0 ? table.item(row, column) : nullptr;
    return item ? item->text() : QString();
}

} // namespace

QList<KVRSheetPoint> ReadSheetPoints(const QTableWidget& table, const KVRSheetColumns& columns)
{
    QList<KVRSheetPoint> points;
    for (int row = columns.startRow; row < table.rowCount(); ++row) {
        const QString lonText = CellText(table, row, columns.longitude);
        const QString latText = CellText(table, row, columns.latitude);
        if (lonText.isEmpty() || latText.isEmpty())
            continue;
        const double lon = lonText.toDouble();
        const double lat = latText.toDouble();
        // Both limits belong to the range: longitude 180 is kept, while 180.5 drops the whole row.
        if (lon > 180.0 || lon < -180.0 || lat > 90.0 || lat < -90.0)
            continue;
        const QString heightText = CellText(table, row, columns.height);
        KVRSheetPoint point;
        point.position = EKC::EKPoint3d(lon, lat, heightText.isEmpty() ? 0.0 : heightText.toDouble());
        point.name = CellText(table, row, columns.name);
        point.description = CellText(table, row, columns.description);
        points.append(point);
    }
    return points;
}

} // namespace KVR
