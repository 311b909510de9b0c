#pragma once

#include "tool/kvrsheetfile.h"

#include <QByteArray>

#include <vector>

class QTextCodec;

namespace KVR {

// Comma-separated text (RFC 4180 quoting, CR LF, LF or CR line ends) as a one-sheet workbook.
// UTF-8, with or without BOM, when the bytes are valid UTF-8, else GB18030; a save writes the
// encoding that was read and keeps every line without a written cell byte for byte.
class KVRCsvSheetFile : public KVRSheetFile
{
public:
    bool CreateEmpty(const QString& path, QString& error) override;
    OpenResult Open(const QString& path, unsigned sheet, KVRSheetCells& cells, QString& error) override;
    bool Save(const QString& path, const KVRSheetCells& cells, QString& error) override;

private:
    // One line of the file as read: [begin, end) its fields, [end, next) its line break.
    struct Line
    {
        qint64 begin;
        qint64 end;
        qint64 next;
    };

    QStringList LineFields(const Line& line) const;
    QByteArray Encode(const QString& text) const;

    QByteArray m_bytes;
    qint64 m_textStart = 0;
    QTextCodec* m_codec = nullptr; // null: UTF-8
    std::vector<Line> m_lines;
};

} // namespace KVR
