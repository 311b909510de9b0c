/*
 * Converts between A1-style names and 1-based row and column numbers, reading the letters as a
 * base-26 number without a zero digit.
 */
#include "tool/kvrcellreference.h"

namespace KVR {

bool ParseCellReference(const QStringRef& text, int& row, int& column)
{
    int i = 0;
    const int size = text.size();
    qint64 letters = 0;
    // Four letters already exceed the limit (AAAA is 18279), so stopping there keeps the sum
    // small.
    for (; i < size && i < 4; ++i) {
        const ushort c = text.at(i).toUpper().unicode();
        if (c < 'A' || c > 'Z')
            break;
        letters = letters * 26 + (c - 'A' + 1);
    }
    if (i == 0 || letters > kMaxSheetColumn)
        return false;
    qint64 digits = 0;
    const int firstDigit = i;
    for (; i < size && i - firstDigit < 8; ++i) {
        const ushort c = text.at(i).unicode();
        if (c < '0' || c > '9')
            return false;
        digits = digits * 10 + (c - '0');
    }
    if (i != size || digits > kMaxSheetRow || (i > firstDigit && digits == 0))
        return false;
    column = int(letters);
    row = int(digits);
    return true;
}

QString CellReference(int row, int column)
{
    QString letters;
    for (int n = column; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar('A' + (n - 1) % 26));
    return letters + QString::number(row);
}

} // namespace KVR
