#pragma once

#include <QByteArray>
#include <QString>

class QuaZip;

namespace KVR {

// Whole entries of a zip archive (the parts of an Office Open XML package), through QuaZip.
class KVRZipParts
{
public:
    KVRZipParts() = delete;

    // The bytes of the entry name (compared without case) of an archive open for reading; false
    // when it is missing, unreadable or would hold more than maxBytes.
    static bool Read(QuaZip& zip, const QString& name, QByteArray& bytes, qint64 maxBytes);
    // The current entry's bytes, as Read.
    static bool ReadCurrent(QuaZip& zip, QByteArray& bytes, qint64 maxBytes);
    // Adds a deflated entry to an archive open for writing.
    static bool Write(QuaZip& zip, const QString& name, const QByteArray& bytes);
    // Adds the current entry of from to to as it is stored (compressed bytes, time, attributes).
    static bool CopyCurrent(QuaZip& from, QuaZip& to);
};

} // namespace KVR
