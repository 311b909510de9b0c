#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

class QTextCodec;

namespace KVR {

// The records of a BIFF8 stream in order: each a 16-bit type, a 16-bit length and that many
// bytes of data.
class KVRBiffRecords
{
public:
    static constexpr uint16_t kContinue = 0x003C;

    explicit KVRBiffRecords(const QByteArray& stream) : m_stream(stream) {}

    // Next() then reads the record at offset.
    void Seek(qint64 offset);
    // Reads the next record; false at the end of the stream, or when the record runs past it
    // (Broken()).
    bool Next();
    bool Broken() const { return m_broken; }
    uint16_t Type() const { return m_type; }
    const uchar* Data() const { return m_data; }
    int Size() const { return m_size; }
    // The type of the record after this one; 0 at the end of the stream.
    uint16_t NextType() const;

private:
    const QByteArray& m_stream;
    qint64 m_next = 0;
    uint16_t m_type = 0;
    const uchar* m_data = nullptr;
    int m_size = 0;
    bool m_broken = false;
};

// A record's data and the CONTINUE records that follow it, read as one run of bytes. A unicode
// string whose characters go on in the next record starts that record with a new option byte
// (8-bit or 16-bit characters); its header, formatting runs and phonetic data just go on.
class KVRBiffContinued
{
public:
    // The current record of records and every CONTINUE record after it; records is left on the
    // last of them.
    explicit KVRBiffContinued(KVRBiffRecords& records);
    // One piece of data, without continuation.
    KVRBiffContinued(const uchar* data, int size);

    bool AtEnd() const;
    bool ReadU8(uint8_t& value);
    bool ReadU16(uint16_t& value);
    bool ReadU32(uint32_t& value);
    bool Skip(uint64_t bytes);
    // A string with a 16-bit character count (8-bit when shortCount), its option byte and its
    // optional formatting runs and phonetic data. 8-bit characters go through codec (Latin-1
    // when null). False when the data end first.
    bool ReadString(QString& text, QTextCodec* codec, bool shortCount = false);

private:
    struct Piece
    {
        const uchar* data;
        int size;
    };
    // Moves to the next piece when this one is used up; false when none is left.
    bool Available();

    std::vector<Piece> m_pieces;
    size_t m_piece = 0;
    int m_at = 0;
};

} // namespace KVR
