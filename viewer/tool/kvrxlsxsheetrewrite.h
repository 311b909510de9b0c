#pragma once

#include <QByteArray>
#include <QString>

namespace KVR {

class KVRSheetCells;

// Carries the written cells into a worksheet part of an Office Open XML workbook: the part is
// copied token by token (prefixes, styles, formulas of other cells and everything outside the
// cells stay as they are), written cells replace or join their rows in column order, new rows
// join in row order, and <dimension> gets the used range.
class KVRXlsxSheetRewrite
{
public:
    KVRXlsxSheetRewrite() = delete;

    // False, with a reason, when the part is not well-formed XML.
    static bool Apply(const QByteArray& part, const KVRSheetCells& cells, QByteArray& out, QString& error);
};

} // namespace KVR
