/*
 * Steps through length-prefixed records and reads numbers and strings that may be spread over
 * several of them. KVRBiffRecords hands out pointers into the caller's byte array, and
 * KVRBiffContinued collects such pointers as pieces, so the array must outlive both and stay
 * unchanged. Collecting the pieces moves the record reader forward, while reading from them does
 * not touch it.
 */
#include "tool/kvrbiffrecords.h"

#include <QTextCodec>
#include <QtEndian>

#include <algorithm>

namespace KVR {

void KVRBiffRecords::Seek(qint64 offset)
{
    // The offset is not checked here; one outside the stream makes the following Next() return
    // false.
    m_next = offset;
    m_broken = false;
}

bool KVRBiffRecords::Next()
{
    m_data = nullptr;
    m_size = 0;
    const qint64 total = m_stream.size();
    // At the end of the stream the type is left as it was, so Type() still tells which record came
    // last; KVRBiffWorkbook::Open relies on that.
    if (m_broken || m_next < 0 || m_next + 4 > total)
        return false;
    const uchar* header = reinterpret_cast<const uchar*>(m_stream.constData()) + m_next;
    m_type = qFromLittleEndian<quint16>(header);
    const int size = qFromLittleEndian<quint16>(header + 2);
    // A header at 100 with length 20 needs a stream of at least 124 bytes. The sums are 64-bit, so
    // large offsets do not wrap.
    if (m_next + 4 + size > total) {
        m_broken = true;
        return false;
    }
    m_data = header + 4;
    m_size = size;
    m_next += 4 + size;
    return true;
}

uint16_t KVRBiffRecords::NextType() const
{
    if (m_next < 0 || m_next + 4 > m_stream.size())
        return 0;
    return qFromLittleEndian<quint16>(m_stream.constData() + m_next);
}

KVRBiffContinued::KVRBiffContinued(KVRBiffRecords& records)
{
    // A Next() that returned true must come first. The loop peeks before it moves, so the first
    // record of another type is left for the caller's next Next().
    m_pieces.push_back(Piece{records.Data(), records.Size()});
    while (records.NextType() == KVRBiffRecords::kContinue && records.Next())
        m_pieces.push_back(Piece{records.Data(), records.Size()});
}

KVRBiffContinued::KVRBiffContinued(const uchar* data, int size)
{
    m_pieces.push_back(Piece{data, size});
}

bool KVRBiffContinued::Available()
{
    // A loop rather than a single step, because a record may have no data at all.
    while (m_piece < m_pieces.size() && m_at >= m_pieces[m_piece].size) {
        ++m_piece;
        m_at = 0;
    }
    return m_piece < m_pieces.size();
}

bool KVRBiffContinued::AtEnd() const
{
    for (size_t p = m_piece; p < m_pieces.size(); ++p) {
        if ((p == m_piece ? m_at : 0) < m_pieces[p].size)
            return false;
    }
    return true;
}

bool KVRBiffContinued::ReadU8(uint8_t& value)
{
    if (!Available())
        return false;
    value = m_pieces[m_piece].data[m_at++];
    return true;
}

bool KVRBiffContinued::ReadU16(uint16_t& value)
{
    uint8_t low = 0;
    uint8_t high = 0;
    // Read byte by byte, since a piece may end between the two: 0x34 then 0x12 gives 0x1234.
    if (!ReadU8(low) || !ReadU8(high))
        return false;
    value = uint16_t(low | (high << 8));
    return true;
}

bool KVRBiffContinued::ReadU32(uint32_t& value)
{
    uint16_t low = 0;
    uint16_t high = 0;
    if (!ReadU16(low) || !ReadU16(high))
        return false;
    value = uint32_t(low) | (uint32_t(high) << 16);
    return true;
}

bool KVRBiffContinued::Skip(uint64_t bytes)
{
    while (bytes > 0) {
        if (!Available())
            return false;
        const int step = int(std::min<uint64_t>(bytes, uint64_t(m_pieces[m_piece].size - m_at)));
        m_at += step;
        bytes -= uint64_t(step);
    }
    return true;
}

bool KVRBiffContinued::ReadString(QString& text, QTextCodec* codec, bool shortCount)
{
    text.clear();
    uint16_t count = 0;
    uint8_t options = 0;
    uint16_t runs = 0;
    uint32_t phonetic = 0;
    if (shortCount) {
        uint8_t shortValue = 0;
        if (!ReadU8(shortValue))
            return false;
        count = shortValue;
    } else if (!ReadU16(count)) {
        return false;
    }
    // The order is fixed: the run count (bit 0x08) comes before the phonetic size (bit 0x04), and
    // both come before the characters, though the data they measure follow the characters.
    if (!ReadU8(options) || ((options & 0x08) && !ReadU16(runs)) || ((options & 0x04) && !ReadU32(phonetic)))
        return false;
    bool wide = options & 0x01;
    text.reserve(count);
    // Keeps the first byte of a multi-byte character when a piece ends inside it, so the next
    // piece can complete it.
    QTextCodec::ConverterState state;
    int left = count;
    while (left > 0) {
        // Available() would cross into the next piece unnoticed, and its option byte would be read
        // as a character.
        if (m_piece < m_pieces.size() && m_at >= m_pieces[m_piece].size) {
            // The characters go on in the next record, after its own option byte.
            ++m_piece;
            m_at = 0;
            uint8_t continued = 0;
            if (!ReadU8(continued))
                return false;
            wide = continued & 0x01;
        }
        if (m_piece >= m_pieces.size())
            return false;
        const Piece& piece = m_pieces[m_piece];
        const int width = wide ? 2 : 1;
        // With 5 wide characters left and 6 bytes in the piece, n is 3; the other 2 come from the
        // next record.
        const int n = std::min(left, (piece.size - m_at) / width);
        if (n == 0)
            return false; // half a 16-bit character
        const uchar* chars = piece.data + m_at;
        if (wide) {
            const int base = text.size();
            text.resize(base + n);
            QChar* out = text.data() + base;
            for (int i = 0; i < n; ++i)
                out[i] = QChar(qFromLittleEndian<quint16>(chars + 2 * i));
        } else if (codec) {
            text += codec->toUnicode(reinterpret_cast<const char*>(chars), n, &state);
        } else {
            text += QString::fromLatin1(reinterpret_cast<const char*>(chars), n);
        }
        m_at += n * width;
        left -= n;
    }
    // Each run takes 4 bytes, so 2 runs and 12 phonetic bytes skip 20. This leaves the reader at
    // the start of the next string, which the shared string table depends on.
    return Skip(uint64_t(runs) * 4 + phonetic);
}

} // namespace KVR
