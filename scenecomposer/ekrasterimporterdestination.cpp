// EKRasterImporter: the destinations (MBTiles, MongoDB, the caller's callback, the pyramid
// writer), level range tile files moved into them, and single blobs read back.
#include "ekrasterimporter.h"

#include <mongoc/mongoc.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <vector>

#include "ekfile.h"
#include "ekfstream.h"
#include "ekimgutility.h"
#include "ekmongotiledocument.h"
#include "eksqlite3db.h"
#include "ekterrainbagtile.h"
#include "ekterraindata.h"
#include "ektileindexentry.h"
#include "ekzrplayoutwriter.h"

namespace EKC {

namespace {

const int kStreamBuffer = 8192;
// Bytes before the encoded image in a ".zmq" tile.
const unsigned int kZmqPrefix = 8;
// MongoDB inserts that may fail in a row before the destination counts as failed.
const int kMaxConsecutiveDBFailures = 10;

// Both ends of a range are inclusive, so a single tile has equal begin and end, such as rows 7 to
// 7. A reversed range is refused before its spans are turned into index sizes and buffer lengths.
bool IsRangeValid(const EKSLevelRangeTileFile& file)
{
    return file.nEndRow >= file.nBeginRow && file.nEndCol >= file.nBeginCol;
}

// Deletes a SQLite database together with the journal it may have left.
void DeleteDatabaseFile(const EKString& strPath)
{
    // SQLite names its rollback journal after the database with "-journal" appended. One left
    // behind could be applied to a later database created under the same path, so both go
    // together.
    EKFile::Delete(strPath);
    EKFile::Delete(EKString(strPath.Str() + "-journal"));
}

} // namespace

// FinishOutput discards the output while m_nFailedTiles is above zero, and
// WriteTempParentLevelTile stops once m_bDestinationFailed is set. Values left from an earlier run
// would therefore fail the next one.
void EKRasterImporter::ResetFailures()
{
    m_nFailedTiles = 0;
    m_nConsecutiveDBFailures = 0;
    m_bDestinationFailed = false;
}

// ---- MBTiles ----

unsigned char EKRasterImporter::WriteMBTBaseInfo(int nBeginLevel, int nEndLevel, const EKRect2d& latLonBounds)
{
    // A database still open from before is closed without a commit. The new one grows under a
    // temporary path derived from the save path, so a failing run leaves a file already at the
    // save path as it was.
    CloseMBT(false);
    m_strMBTWorkingPath = EKFile::TemporaryPathFor(m_strSavePath);
    m_pMBTDatabase = std::make_unique<EKSQLite3DB>();
    if (!m_pMBTDatabase->open(m_strMBTWorkingPath, 6, ""))
    {
        // m_strMBTWorkingPath stays set here, which lets DiscardOutput still delete whatever the
        // failed open left. The later failures in this method return with the database open and
        // count on DiscardOutput in the same way.
        CloseMBT(false);
        return false;
    }
    // The finished file is synced once, when CommitOutput puts it in place.
    if (!m_pMBTDatabase->execDML("PRAGMA synchronous = OFF;"))
        return false;

    // The column order of the tiles table is part of a contract: BeginMBTTiles inserts four values
    // without naming columns, and WriteTileToMBT binds them as level, column, row, data.
    static const char* const kCreate[] = {
        "CREATE TABLE metadata (name TEXT,value TEXT)",
        "CREATE INDEX metadata_idx ON metadata (name)",
        "CREATE TABLE tiles (zoom_level INTEGER DEFAULT 0 NOT NULL,tile_column INTEGER DEFAULT 0 NOT NULL,"
        "tile_row INTEGER DEFAULT 0 NOT NULL,tile_data BLOB DEFAULT 0)",
        "CREATE INDEX tiles_idx ON tiles (zoom_level,tile_column,tile_row)",
    };
    for (const char* pszSql : kCreate)
        if (!m_pMBTDatabase->execDML(pszSql))
            return false;

    const int nTileSize = m_header.GetTileSampleSize();
    // A grid that is neither of the two below leaves projection_type empty and does not fail the
    // run.
    const char* pszProjection = "";
    if (m_header.GetGeoReferenceType() == EKGRT_LATLON)
        pszProjection = "LatLon";
    else if (m_header.GetGeoReferenceType() == EKGRT_WEBMERCATOR)
        pszProjection = "WebMercator";
    // The order is left, bottom, right, top with six decimals, so bounds from 10.5 to 11 across
    // and 40 to 41 upwards become "10.500000,40.000000,11.000000,41.000000".
    EKString strBounds;
    strBounds.Format("%lf,%lf,%lf,%lf", latLonBounds.left, latLonBounds.bottom, latLonBounds.right,
                     latLonBounds.top);
    const std::pair<const char*, EKString> rows[] = {
        {"beginlevel", EKString().Format("%d", nBeginLevel)},
        {"endlevel", EKString().Format("%d", nEndLevel)},
        {"tile_width", EKString().Format("%d", nTileSize)},
        {"tile_height", EKString().Format("%d", nTileSize)},
        {"row_direction", "0"},
        {"bounds", strBounds},
        {"name", EKFile::GetTitle(m_strSavePath)},
        {"product", "Orvanta"},
        {"format", ""},
        {"version", "1"},
        {"description", "create by Orvanta"},
        {"projection_type", pszProjection},
    };
    for (const auto& row : rows)
    {
        // The values are bound and not pasted into the SQL, so a quote in the file title cannot
        // break the statement. It is finalized before the result is checked, because SQLite does
        // not fully close a database that still has open statements.
        EKSQLite3Statement insert = m_pMBTDatabase->compileStatement("INSERT INTO metadata VALUES(?,?)");
        const bool bDone = insert.isValid() && insert.bind(1, row.first) && insert.bind(2, row.second) &&
                           insert.execDML();
        insert.finalize();
        if (!bDone)
            return false;
    }
    return true;
}

// Needs the tiles table from WriteMBTBaseInfo, since SQLite resolves the table when the insert is
// compiled. One transaction then spans the tile inserts; without it SQLite would commit each
// insert by itself, which is far slower.
unsigned char EKRasterImporter::BeginMBTTiles()
{
    m_pMBTStatement.reset();
    if (!m_pMBTDatabase)
        return false;
    auto statement =
        std::make_unique<EKSQLite3Statement>(m_pMBTDatabase->compileStatement("INSERT INTO tiles VALUES(?,?,?,?)"));
    if (!statement->isValid())
        return false;
    if (!m_pMBTDatabase->execDML("begin;"))
        return false;
    // The statement is stored only after "begin;" succeeded, so a non-null m_pMBTStatement means
    // that a transaction was started and WriteTileToMBT may insert.
    m_pMBTStatement = std::move(statement);
    return true;
}

unsigned char EKRasterImporter::WriteTileToMBT(int nCol, int nRow, int nLevel, const unsigned char* pBytes,
                                               unsigned int nLength)
{
    // SQLite numbers parameters from 1. The chain stops at the first step that fails, and a
    // missing statement takes the same path as a failed insert: the tile is counted, and
    // FinishOutput later rejects the run.
    const bool bDone = m_pMBTStatement && m_pMBTStatement->isValid() && m_pMBTStatement->bind(1, nLevel) &&
                       m_pMBTStatement->bind(2, nCol) && m_pMBTStatement->bind(3, nRow) &&
                       m_pMBTStatement->bind(4, pBytes, int(nLength)) && m_pMBTStatement->execDML();
    if (!bDone)
        ++m_nFailedTiles;
    return bDone;
}

// The order matters: the statement goes first, then the commit, then the connection. With bCommit
// false the connection is dropped inside the open transaction, which SQLite rolls back. Calling
// this with nothing open is harmless and returns true.
bool EKRasterImporter::CloseMBT(bool bCommit)
{
    bool bDone = true;
    if (m_pMBTStatement)
        m_pMBTStatement->finalize();
    m_pMBTStatement.reset();
    if (m_pMBTDatabase && bCommit)
        bDone = m_pMBTDatabase->execDML("commit;");
    m_pMBTDatabase.reset();
    return bDone;
}

// ---- MongoDB ----

void EKRasterImporter::WriteTileToDataBase(int nCol, int nRow, int nLevel, const unsigned char* pBytes,
                                           unsigned int nLength)
{
    // A mongoc client must not be used by two threads at once, and neither it nor the failure
    // counters are locked here, so calls to this method must not overlap.
    auto* pClient = static_cast<mongoc_client_t*>(m_pDBConnection);
    // The namespace is cut at its first dot, because a collection name may itself contain dots:
    // "maps.tiles.world" gives database "maps" and collection "tiles.world". Without a dot there
    // is no collection and the tile counts as failed.
    const size_t nDot = m_strNamespace.find('.');
    mongoc_collection_t* pCollection = nullptr;
    if (pClient && nDot != std::string::npos)
        pCollection = mongoc_client_get_collection(pClient, m_strNamespace.substr(0, nDot).c_str(),
                                                   m_strNamespace.substr(nDot + 1).c_str());
    bool bDone = false;
    if (!pCollection)
    {
        std::cout << "Insert caught " << (pClient ? "no collection for the namespace" : "no database connection")
                  << std::endl;
    }
    else
    {
        bson_t* pDoc = MakeTileDocument(nCol, nRow, nLevel, pBytes, nLength, m_pFieldFeature);
        bson_error_t error;
        bDone = mongoc_collection_insert_one(pCollection, pDoc, nullptr, nullptr, &error);
        if (!bDone)
            std::cout << "mongodb error, err = " << error.message << std::endl;
        // The document and the collection handle belong to this call and are released whether or
        // not the insert worked; the client stays open for the next tile.
        bson_destroy(pDoc);
        mongoc_collection_destroy(pCollection);
    }
    if (bDone)
    {
        // A success restarts the consecutive count but leaves m_nFailedTiles alone. Nine failures,
        // a success and nine more failures do not stop the run early, yet FinishOutput still sees
        // 18 failed tiles and returns false.
        m_nConsecutiveDBFailures = 0;
        return;
    }
    ++m_nFailedTiles;
    if (++m_nConsecutiveDBFailures >= kMaxConsecutiveDBFailures)
        m_bDestinationFailed = true;
}

// ---- the working file ----

unsigned char EKRasterImporter::CommitOutput()
{
    bool bDone = true;
    if (m_pMBTDatabase)
    {
        // The transaction has to be committed and the connection closed before the file is moved,
        // so that the file put in place is complete and no longer in use.
        bDone = CloseMBT(true);
        if (bDone)
            bDone = EKFile::CommitReplacing(m_strMBTWorkingPath, m_strSavePath);
        else
            DeleteDatabaseFile(m_strMBTWorkingPath);
        // Clearing the path tells a later DiscardOutput that no working database is left to
        // delete.
        m_strMBTWorkingPath = EKString();
    }
    // Commit stands before bDone in the expression so that it still runs when the MBTiles part has
    // failed; the other way round, the short circuit would skip it.
    if (!m_pPyramidWriter->GetTempPath().IsEmpty())
        bDone = m_pPyramidWriter->Commit() && bDone;
    return bDone;
}

void EKRasterImporter::DiscardOutput()
{
    // The path is tested as well as the database, because a failed open leaves a path without a
    // database. Tiles already handed to MongoDB or to the callback are not taken back here.
    if (m_pMBTDatabase || !m_strMBTWorkingPath.IsEmpty())
    {
        CloseMBT(false);
        DeleteDatabaseFile(m_strMBTWorkingPath);
        m_strMBTWorkingPath = EKString();
    }
    m_pPyramidWriter->Discard();
}

// ---- level range tile files ----

unsigned char EKRasterImporter::MergeSmallTempFileToBig(const EKSLevelRangeTileFile& big,
                                                        const EKSLevelRangeTileFile& small, unsigned char* pBuffer,
                                                        uint64_t nBufferSize)
{
    // The small range must lie wholly inside the big one. Otherwise the subtractions that locate
    // its entries could go negative, or a row could run over into entries of other tiles.
    if (!pBuffer || nBufferSize == 0 || !IsRangeValid(small) || small.nBeginRow < big.nBeginRow ||
        small.nEndRow > big.nEndRow || small.nBeginCol < big.nBeginCol || small.nEndCol > big.nEndCol)
        return false;
    EKFStream smallFile;
    EKFStream bigFile;
    if (!smallFile.Open(small.strPath, EKStreamRead, kStreamBuffer) ||
        !EKFile::IsExist(big.strPath) || !bigFile.Open(big.strPath, EKStreamReadWrite, kStreamBuffer))
        return false;

    const uint64_t nSmallCols = EKTileIndexEntry::Span(small.nBeginCol, small.nEndCol);
    const uint64_t nSmallIndex = EKTileIndexEntry::Span(small.nBeginRow, small.nEndRow) * nSmallCols * EKTileIndexEntry::SIZE;
    const uint64_t nSmallLength = smallFile.GetLength();
    // The big file's length is taken before anything is written. The index rows below overwrite
    // entries at the front of the file, so this length remains the place where the small file's
    // blobs will start.
    const uint64_t nBigLength = bigFile.GetLength();
    if (nSmallLength < nSmallIndex)
        return false;

    // One row of entries at a time: a small row lands on consecutive entries of the big file.
    std::vector<unsigned char> row(size_t(nSmallCols * EKTileIndexEntry::SIZE));
    const uint64_t nBigCols = EKTileIndexEntry::Span(big.nBeginCol, big.nEndCol);
    for (int r = small.nBeginRow; r <= small.nEndRow; ++r)
    {
        if (smallFile.Load(row.data(), row.size()) != row.size())
            return false;
        for (uint64_t c = 0; c < nSmallCols; ++c)
        {
            unsigned char* pEntry = row.data() + c * EKTileIndexEntry::SIZE;
            uint64_t nOffset = 0;
            uint32_t nLength = 0;
            EKTileIndexEntry::Read(pEntry, nOffset, nLength);
            // A blob moves from behind the small index to the old end of the big file. With a
            // small index of 48 bytes and a big file of 1000, offset 60 becomes 1000 - 48 + 60 =
            // 1012. A zero length marks an absent tile, whose offset is written as 0.
            EKTileIndexEntry::Write(pEntry, nLength ? nBigLength - nSmallIndex + nOffset : 0, nLength);
        }
        // Entries run row by row. In a big range of rows 10 to 19 and columns 20 to 29, a small
        // range starting at row 12, column 25 begins at entry (12 - 10) * 10 + 5 = 25.
        const uint64_t nBigEntry =
            (uint64_t(r - big.nBeginRow) * nBigCols + uint64_t(small.nBeginCol - big.nBeginCol)) * EKTileIndexEntry::SIZE;
        if (!bigFile.SetPosition(nBigEntry) || bigFile.Save(row.data(), row.size()) != row.size())
            return false;
    }

    // The blobs are copied after the index, so a failure from here on can leave entries without
    // their data. The caller has to treat false as lost tiles and not use the big file as a
    // finished result.
    if (!bigFile.SetPosition(nBigLength) || !smallFile.SetPosition(nSmallIndex))
        return false;
    for (uint64_t nLeft = nSmallLength - nSmallIndex; nLeft > 0;)
    {
        // The buffer limits each step: 2500 bytes through a buffer of 1000 go as 1000, 1000 and
        // 500.
        const uint64_t nPiece = std::min(nLeft, nBufferSize);
        if (smallFile.Load(pBuffer, nPiece) != nPiece || bigFile.Save(pBuffer, nPiece) != nPiece)
            return false;
        nLeft -= nPiece;
    }
    smallFile.Close();
    // Buffered writes may fail as late as the close, so the small file is deleted only after the
    // big one has closed without error.
    if (!bigFile.Close())
        return false;
    EKFile::Delete(small.strPath);
    return true;
}

void EKRasterImporter::WriteTileToDestination(int nCol, int nRow, int nLevel, const unsigned char* pBytes,
                                              unsigned int nLength)
{
    // The pyramid format has no case here, since CopyTempFileToPyramid moves its tiles a whole
    // file at a time. The results of the two writers need no check because both count their own
    // failures.
    switch (m_eStorageType)
    {
    case EKERI_MBTILES:
        WriteTileToMBT(nCol, nRow, nLevel, pBytes, nLength);
        break;
    case EKERI_MONGODB:
        WriteTileToDataBase(nCol, nRow, nLevel, pBytes, nLength);
        break;
    case EKERI_CALLBACK:
        // The bytes belong to the caller's buffer, which WriteTempParentLevelTile reuses for the
        // next tile, so a callback that wants to keep them has to copy them.
        if (m_pWriteTileFunc)
            m_pWriteTileFunc(m_nCallbackUserData, nCol, nRow, nLevel, const_cast<unsigned char*>(pBytes),
                             int(nLength));
        break;
    default:
        break;
    }
}

bool EKRasterImporter::CopyTempFileToPyramid(EKFStream& file, const EKSLevelRangeTileFile& record,
                                             unsigned char* pBuffer, uint64_t nBufferSize)
{
    // False means an escape or an I/O error and ends the run. A file that cannot belong to this
    // pyramid returns true after one counted failure, so the remaining files are still processed.
    EKZRPLayoutWriter& out = *m_pPyramidWriter;
    const uint64_t nCols = EKTileIndexEntry::Span(record.nBeginCol, record.nEndCol);
    const uint64_t nIndexSize = EKTileIndexEntry::Span(record.nBeginRow, record.nEndRow) * nCols * EKTileIndexEntry::SIZE;
    const uint64_t nFileLength = file.GetLength();
    uint64_t nFirstPos = 0;
    uint64_t nLastPos = 0;
    // A file that does not fit the pyramid's layout or is shorter than its index is not ours.
    if (nFileLength < nIndexSize ||
        !EKZRPLayoutWriter::EntryPos(m_aLevelIndexInfo, record.nLevel, record.nBeginRow, record.nBeginCol, nFirstPos) ||
        !EKZRPLayoutWriter::EntryPos(m_aLevelIndexInfo, record.nLevel, record.nEndRow, record.nEndCol, nLastPos))
    {
        ++m_nFailedTiles;
        return true;
    }

    // The blobs keep their order, so an entry moves by the distance between the two regions.
    const uint64_t nDataPos = out.GetEndPos();
    // The end of the pyramid was read before any blob was appended, and the entries below are
    // computed from it. Nothing else may append to the pyramid until the blobs of this file have
    // been copied.
    std::vector<unsigned char> row(size_t(nCols * EKTileIndexEntry::SIZE));
    for (int r = record.nBeginRow; r <= record.nEndRow; ++r)
    {
        if (IsEscape())
            return false;
        if (file.Load(row.data(), row.size()) != row.size())
            return false;
        for (uint64_t c = 0; c < nCols; ++c)
        {
            unsigned char* pEntry = row.data() + c * EKTileIndexEntry::SIZE;
            uint64_t nOffset = 0;
            uint32_t nLength = 0;
            EKTileIndexEntry::Read(pEntry, nOffset, nLength);
            // Comparing the length with what is left after the offset avoids adding the two, which
            // could overflow for a damaged entry. An absent tile with length 0 is not counted as a
            // failure.
            const bool bInside = nOffset >= nIndexSize && nOffset <= nFileLength && nLength <= nFileLength - nOffset;
            if (nLength != 0 && !bInside)
                ++m_nFailedTiles;
            // With an index of 120 bytes and a pyramid ending at 5000, a blob at 150 lands at 5000
            // - 120 + 150 = 5030. An entry that points outside the file's data is stored as empty,
            // so no reader follows it.
            EKTileIndexEntry::Write(pEntry, nLength && bInside ? nDataPos - nIndexSize + nOffset : 0, bInside ? nLength : 0);
        }
        uint64_t nRowPos = 0;
        // The first and last tile of the range were already accepted above, so the result is not
        // tested again. The row is then saved in one write, which relies on neighbouring columns
        // having neighbouring entries in the pyramid's index.
        EKZRPLayoutWriter::EntryPos(m_aLevelIndexInfo, record.nLevel, r, record.nBeginCol, nRowPos);
        EKStream& stream = out.GetStream();
        if (!stream.SetPosition(nRowPos) || stream.Save(row.data(), row.size()) != row.size())
            return false;
    }

    if (!file.SetPosition(nIndexSize))
        return false;
    for (uint64_t nLeft = nFileLength - nIndexSize; nLeft > 0;)
    {
        if (IsEscape())
            return false;
        const uint64_t nPiece = std::min(nLeft, nBufferSize);
        uint64_t nOffset = 0;
        if (!out.AppendRun(file, nPiece, pBuffer, nBufferSize, nOffset))
            return false;
        nLeft -= nPiece;
    }
    return true;
}

unsigned char EKRasterImporter::WriteTempParentLevelTile(const EKArray<EKSLevelRangeTileFile>& files,
                                                         unsigned char* pBuffer, uint64_t nBufferSize)
{
    // Only the pyramid path copies through pBuffer; the other destinations load tile by tile into
    // their own vector and accept a null buffer.
    if (m_eStorageType == EKERI_ZRP && (!pBuffer || nBufferSize == 0))
        return false;
    // Applies to destinations other than the pyramid, which takes the blobs unchanged, prefix
    // included. LoadRawData later returns them in that form.
    const bool bDropPrefix = m_header.GetTileFileType() == EKTFT_ZMQ;
    std::vector<unsigned char> blob;
    for (int i = 0; i < files.GetSize(); ++i)
    {
        const EKSLevelRangeTileFile& record = files[i];
        EKFStream file;
        // Its tiles are lost; the run counts them as one failure and goes on.
        if (!IsRangeValid(record) || !file.Open(record.strPath, EKStreamRead, kStreamBuffer))
        {
            ++m_nFailedTiles;
            continue;
        }
        if (m_eStorageType == EKERI_ZRP)
        {
            if (!CopyTempFileToPyramid(file, record, pBuffer, nBufferSize))
                return false;
            file.Close();
            EKFile::Delete(record.strPath);
            continue;
        }

        const uint64_t nFileLength = file.GetLength();
        for (int r = record.nBeginRow; r <= record.nEndRow; ++r)
        {
            for (int c = record.nBeginCol; c <= record.nEndCol; ++c)
            {
                // Checked before each tile, so a destination that keeps refusing inserts ends the
                // run instead of failing for the rest of the level.
                if (IsEscape() || m_bDestinationFailed)
                    return false;
                uint64_t nOffset = 0;
                uint32_t nLength = 0;
                file >> nOffset >> nLength;
                if (file.IsFailed())
                    return false;
                if (nLength == 0)
                    continue;
                // Index and blobs are read through the same stream. The position behind this entry
                // is kept so that the loop can return to the next entry after it has jumped to the
                // blob.
                const uint64_t nIndexPos = file.GetPosition();
                if (nOffset > nFileLength || nLength > nFileLength - nOffset ||
                    (bDropPrefix && nLength <= kZmqPrefix))
                {
                    ++m_nFailedTiles;
                    continue;
                }
                blob.resize(nLength);
                if (!file.SetPosition(nOffset) || file.Load(blob.data(), nLength) != nLength)
                    return false;
                // A blob of 1008 bytes is delivered as 1000 bytes starting at its ninth. Blobs of
                // 8 bytes or fewer were rejected above, so the remaining length is at least 1.
                const unsigned int nSkip = bDropPrefix ? kZmqPrefix : 0;
                WriteTileToDestination(c, r, record.nLevel, blob.data() + nSkip, nLength - nSkip);
                if (!file.SetPosition(nIndexPos))
                    return false;
            }
        }
        file.Close();
        // A file is deleted once its tiles have been handed over, which keeps disk use down while
        // levels follow one another. The early returns leave it where it is.
        EKFile::Delete(record.strPath);
    }
    return true;
}

// ---- reading back ----

unsigned char EKRasterImporter::LoadRawData(EKFStream& stream, int nLevel, int nRow, int nCol,
                                            unsigned char*& pBytes, unsigned int& nLength)
{
    uint64_t nEntryPos = 0;
    // A refused position returns before pBytes and nLength are cleared, so callers must go by the
    // return value or initialize both, as LoadImageData does.
    if (nLevel < m_header.GetBeginLevel() ||
        !EKZRPLayoutWriter::EntryPos(m_aLevelIndexInfo, nLevel, nRow, nCol, nEntryPos))
        return false;
    pBytes = nullptr;
    nLength = 0;
    uint64_t nOffset = 0;
    uint32_t nSize = 0;
    if (!stream.SetPosition(nEntryPos))
        return false;
    stream >> nOffset >> nSize;
    const uint64_t nFileLength = stream.GetLength();
    // A zero length means that the tile was not stored. The range test comes before the
    // allocation, so a damaged length cannot ask for more memory than the file has bytes.
    if (stream.IsFailed() || nSize == 0 || nOffset > nFileLength || nSize > nFileLength - nOffset)
        return false;
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[nSize]);
    if (!stream.SetPosition(nOffset) || stream.Load(bytes.get(), nSize) != nSize)
        return false;
    // Ownership passes to the caller, who must free the bytes with delete[].
    pBytes = bytes.release();
    nLength = nSize;
    return true;
}

EKImageData* EKRasterImporter::LoadImageData(EKFStream& stream, int nLevel, int nRow, int nCol,
                                             const EKString& strExt)
{
    unsigned char* pBytes = nullptr;
    unsigned int nLength = 0;
    if (!LoadRawData(stream, nLevel, nRow, nCol, pBytes, nLength))
        return nullptr;
    // Takes over the array from LoadRawData, so it is freed after decoding. The decoded image
    // belongs to the caller; BuildImgPyramid puts it straight into a unique_ptr.
    std::unique_ptr<unsigned char[]> bytes(pBytes);
    return EKImgUtility::LoadImageData(bytes.get(), nLength, strExt, 1, 0);
}

EKTerrainData* EKRasterImporter::LoadTerrainData(EKFStream& stream, int nLevel, int nRow, int nCol)
{
    // The lambda is called with a bag's row and column, not the tile's, and reads that bag as one
    // blob at the same level. Its buffers come from LoadRawData and must be released as arrays.
    return FetchTerrainTileFromBag(m_bagCache, nLevel, nRow, nCol, m_header.GetTileBagRows(), m_header.GetTileBagCols(),
                                   [&](int nBagRow, int nBagCol, unsigned char*& pBytes, unsigned int& nLength) {
                                       return LoadRawData(stream, nLevel, nBagRow, nBagCol, pBytes, nLength) != 0;
                                   });
}

} // namespace EKC
