/*
 * Moves whole entries between zip archives and memory. Reading and copying share one bounded loop,
 * and Read only selects an entry by name before handing over to ReadCurrent. An entry counts as
 * good only if the transfer and the closing both succeed. CopyCurrent passes the compressed bytes
 * through, so nothing is unpacked.
 */
#include "tool/kvrzipparts.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

namespace KVR {

namespace {

// Reads an open entry in chunks, so a size field that lies cannot make it allocate.
bool ReadAllBounded(QuaZipFile& file, QByteArray& bytes, qint64 maxBytes)
{
    bytes.clear();
    char chunk[65536];
    for (;;) {
        const qint64 got = file.read(chunk, sizeof chunk);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        // Tested before appending, so the buffer never holds more than maxBytes.
        if (bytes.size() + got > maxBytes)
            return false;
        bytes.append(chunk, int(got));
    }
    return file.getZipError() == UNZ_OK;
}

} // namespace

bool KVRZipParts::Read(QuaZip& zip, const QString& name, QByteArray& bytes, qint64 maxBytes)
{
    if (!zip.setCurrentFile(name, QuaZip::csInsensitive))
        return false;
    return ReadCurrent(zip, bytes, maxBytes);
}

bool KVRZipParts::ReadCurrent(QuaZip& zip, QByteArray& bytes, qint64 maxBytes)
{
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const bool read = ReadAllBounded(file, bytes, maxBytes);
    // The CRC of an unpacked entry is checked on closing, so the error code has to be read after
    // it.
    file.close();
    return read && file.getZipError() == UNZ_OK;
}

bool KVRZipParts::Write(QuaZip& zip, const QString& name, const QByteArray& bytes)
{
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)))
        return false;
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    return written && file.getZipError() == ZIP_OK;
}

bool KVRZipParts::CopyCurrent(QuaZip& from, QuaZip& to)
{
    QuaZipFileInfo64 info;
    if (!from.getCurrentFileInfo(&info))
        return false;
    QuaZipFile source(&from);
    int method = 0;
    int level = 0;
    if (!source.open(QIODevice::ReadOnly, &method, &level, true))
        return false;
    // Raw bytes are the compressed size; the archive's own size field only sizes the buffer hint.
    QByteArray raw;
    const bool read = ReadAllBounded(source, raw, qint64(1) << 30);
    source.close();
    if (!read)
        return false;
    QuaZipFile target(&to);
    // Raw mode does not compress or compute anything, so the CRC, method and level have to come
    // from the source entry, and info supplies the unpacked size.
    if (!target.open(QIODevice::WriteOnly, QuaZipNewInfo(info), nullptr, info.crc, method, level, true))
        return false;
    const bool written = target.write(raw) == raw.size();
    target.close();
    return written && target.getZipError() == ZIP_OK;
}

} // namespace KVR
