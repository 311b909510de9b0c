/*
 * Downloads a list of map tiles on its own thread and hands each result out by signal. For each
 * tile, run() fetches an upper and a lower layer, merges them into one image, converts it to the
 * wanted format, cuts it to the polygon if asked, and encodes it. An empty image or empty bytes
 * carry a failure from step to step, so nothing is thrown and the loop goes on. The current tile's
 * position sits in members that the fetch and the cut read, and a mutex with a condition guards
 * the pause flag.
 */
#include "thread/kvrdownloadtilethread.h"

#include <QBuffer>
#include <QImage>
#include <QMutexLocker>

#include "ekimagedata.h"
#include "ekimgutility.h"
#include "ekrawdata.h"
#include "ektilefetcher.h"
#include "model/kvrdownloadtilemodel.h"
#include "thread/blendannotationtile.h"
#include "tool/kvrterraintool.h"

namespace KVR {

namespace {

const int kTileSize = 256;
const int kAttempts = 3;
const int kRetrySleepMs = 200;
// Per request, in seconds: keeps pausing and stopping responsive on a dead server.
const int kFetchTimeout = 5;

EKC::EKString Local8Bit(const QString& text)
{
    return EKC::EKString(text.toLocal8Bit().constData());
}

// ".png" stays, ".jpeg" becomes ".jpg"; any other name gives none.
QString GetTileExtension(const QString& format)
{
    if (format.compare(".png", Qt::CaseInsensitive) == 0)
        return ".png";
    if (format.compare(".jpeg", Qt::CaseInsensitive) == 0)
        return ".jpg";
    return QString();
}

// Compositing and cutting read whole 256 × 256 tiles of 3 or 4 bytes per pixel.
bool IsUsableTile(const EKC::EKImageData* image)
{
    return image && image->HasPixels() && image->GetWidth() == kTileSize && image->GetHeight() == kTileSize &&
           (image->GetPixelSize() == 3 || image->GetPixelSize() == 4);
}

} // namespace

KVRDownloadTileThread::KVRDownloadTileThread() : QThread(nullptr) {}

KVRDownloadTileThread::~KVRDownloadTileThread() = default;

// Sets the fields without a lock while run() reads them, so it must be called before the thread
// starts.
void KVRDownloadTileThread::SetDownloadParameter(const DownloadParameter& task)
{
    m_strOverZrcPath = task.OverZrcPath;
    m_strBaseZrcPath = task.BaseZrcPath;
    m_bIgnoreErrorTitle = task.IgnoreErrorTitle;
    m_nDownloadCompressionOption = task.DownloadCompressionOption;
    m_nPointCount = task.PointCount;
    m_pPoints = task.Points;
    m_nDownloadType = task.DownloadType;
    m_downloadTime = task.DownloadTime;
}

// Takes effect between tiles: the one being fetched is still finished and reported.
void KVRDownloadTileThread::Pause()
{
    QMutexLocker lock(&m_pauseMutex);
    m_bPaused = true;
}

void KVRDownloadTileThread::Resume()
{
    // The flag changes under the mutex, so a thread about to wait cannot miss the wake-up.
    QMutexLocker lock(&m_pauseMutex);
    m_bPaused = false;
    m_resumeCondition.wakeAll();
}

bool KVRDownloadTileThread::IsPaused()
{
    QMutexLocker lock(&m_pauseMutex);
    return m_bPaused;
}

void KVRDownloadTileThread::run()
{
    const int size = m_tileList.size();
    // An interruption request does not wake a paused thread, so stopping one also needs Resume().
    for (int i = m_nStartIndex; i < size && !isInterruptionRequested(); ++i) {
        {
            // wait() releases the mutex while sleeping, which lets Resume() take it; the loop
            // tests the flag again because a wait can end without a wake-up.
            QMutexLocker lock(&m_pauseMutex);
            while (m_bPaused)
                m_resumeCondition.wait(&m_pauseMutex);
        }
        // A copy is filled in and sent, so the list itself stays unchanged; the index lets the
        // receiver match the result to its entry.
        KVRTileDownloadResult entry = m_tileList[i];
        entry.nIndex = i;
        // A tile that needs no download is still reported, as a success, so every entry reached
        // gets one result.
        if (!entry.bNeedDownload) {
            entry.bSuccess = true;
            emit SignalDownloadResult(entry);
            continue;
        }

        m_nCurLevel = entry.nLevel;
        m_nCurRow = entry.nRow;
        m_nCurCol = entry.nCol;
        m_bCurStrictTailor = entry.bStrictTailor;
        Tile upper, lower;
        if (!m_strOverZrcPath.isEmpty())
            FetchTile(upper, m_strOverZrcPath, false);
        // Types 0 and 1 add a base layer, type 1 taking it from the history at m_downloadTime;
        // with other types only the upper layer is fetched.
        if (!m_strBaseZrcPath.isEmpty() && (m_nDownloadType == 0 || m_nDownloadType == 1))
            FetchTile(lower, m_strBaseZrcPath, m_nDownloadType == 1);
        Tile output = MergeTileLayers(upper, lower);
        // Frees whichever image the merge did not take over before the encoding needs memory of
        // its own.
        upper.image.reset();
        lower.image.reset();

        entry.bSuccess = false;
        if (output.image) {
            // Conversion comes before the cut because the cut marks outside pixels according to
            // the final pixel size.
            ConvertTile(output);
            if (m_bCurStrictTailor)
                CutTileToPolygon(*output.image);
            entry.tileData = EncodeTile(output);
            // A tile that cannot be encoded is a failure, fetched again by the next pass.
            entry.bSuccess = !entry.tileData.isEmpty();
        }
        emit SignalDownloadResult(entry);
    }
}

// Leaves the tile without an image when no attempt gives a complete, usable one; the merge takes
// that as a missing layer.
void KVRDownloadTileThread::FetchTile(Tile& tile, const QString& zrcPath, bool bHistory)
{
    tile = Tile();
    const EKC::EKString source = Local8Bit(zrcPath);
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        EKC::EKRawData* pRaw = nullptr;
        bool complete = false;
        const bool fetched =
            bHistory ? EKC::EKTileFetcher::FetchGEHistoryTile(pRaw, source, m_downloadTime, m_nCurCol, m_nCurRow,
                                                              m_nCurLevel, kTileSize, kFetchTimeout, &complete)
                     : EKC::EKTileFetcher::FetchWMTile2(pRaw, source, m_nCurCol, m_nCurRow, m_nCurLevel, kTileSize,
                                                        kFetchTimeout, &complete);
        // Takes ownership at once, so the data is freed on every path, also when the fetch failed
        // or was incomplete.
        std::unique_ptr<EKC::EKRawData> raw(pRaw);
        // A partly covered tile would be stored with blank parts and never fetched again.
        if (fetched && raw && complete) {
            std::unique_ptr<EKC::EKImageData> image(
                EKC::EKImgUtility::LoadImageData(raw->GetData(), raw->GetSize(), "", 1, 0));
            if (IsUsableTile(image.get())) {
                tile.image = std::move(image);
                tile.format = QString::fromUtf8(raw->GetFormat().Cstr());
                return;
            }
        }
        // With this flag set a single failed attempt is enough to give up; otherwise the thread
        // sleeps and tries again.
        if (m_bIgnoreErrorTitle)
            return;
        msleep(kRetrySleepMs);
    }
}

// A single layer passes through alone. With both, an opaque upper tile wins, and an upper PNG with
// alpha is blended into the lower one, whose format the result keeps.
KVRDownloadTileThread::Tile KVRDownloadTileThread::MergeTileLayers(Tile& upper, Tile& lower) const
{
    Tile output;
    // The fetched tiles are dropped after the merge, so the output takes one over instead of copying it.
    const auto copyOf = [](Tile& tile) {
        Tile copy;
        copy.image = std::move(tile.image);
        copy.format = GetTileExtension(tile.format);
        return copy;
    };
    if (!upper.image && !lower.image)
        return output;
    if (!upper.image)
        return copyOf(lower);
    if (!lower.image)
        return copyOf(upper);
    // JPEG has no alpha, so the upper tile would hide the lower one completely.
    if (upper.format.compare(".jpeg", Qt::CaseInsensitive) == 0)
        return copyOf(upper);
    // With both layers present, an upper tile of another format gives no output, and run() reports
    // the tile as failed.
    if (upper.format.compare(".png", Qt::CaseInsensitive) != 0)
        return output;
    const int upperBytes = upper.image->GetPixelSize();
    // A PNG of 3 bytes per pixel has no alpha either and covers the lower tile.
    if (upperBytes == 3)
        return copyOf(upper);
    if (upperBytes == 4) {
        if (lower.image->GetPixelSize() == 4)
            KVRTerrainTool::SuperposeImage(lower.image->GetData(), upper.image->GetData(), kTileSize);
        else
            BlendAnnotationTile(lower.image->GetData(), upper.image->GetData(), kTileSize);
    }
    return copyOf(lower);
}

// An option of 24 or 32 asks for a PNG of that many bits per pixel, and 50 to 100 for a JPEG of
// that quality. With 80, a 4-byte PNG tile loses its alpha, becomes ".jpg" and is later saved at
// quality 80; a tile that is already ".jpg" passes unchanged.
void KVRDownloadTileThread::ConvertTile(Tile& tile) const
{
    EKC::EKImageData& image = *tile.image;
    const int option = m_nDownloadCompressionOption;
    const int bytes = image.GetPixelSize();
    if (tile.format == ".png") {
        if (option == 24 && bytes != 3) {
            image.Conver32To24();
        } else if (option == 32 && bytes != 4) {
            KVRTerrainTool::RgbToRgba(image.GetWidth(), image.GetHeight(), &image);
        } else if (option >= 50 && option <= 100) {
            tile.format = ".jpg";
            if (bytes != 3)
                image.Conver32To24();
        }
    } else if (tile.format == ".jpg") {
        if (option == 24) {
            tile.format = ".png";
        } else if (option == 32) {
            tile.format = ".png";
            if (bytes != 4)
                KVRTerrainTool::RgbToRgba(image.GetWidth(), image.GetHeight(), &image);
        }
    }
}

void KVRDownloadTileThread::CutTileToPolygon(EKC::EKImageData& image) const
{
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    const int bytes = image.GetPixelSize();
    // The mask is drawn at the image's width so that mask and image pixels match one to one. A
    // null mask has height 0 and leaves the image whole.
    const QImage mask = KVRDownloadTileModel::RenderTilePolygonMask(m_nCurCol, m_nCurRow, m_nCurLevel, m_pPoints,
                                                                    m_nPointCount, width);
    const int stride = image.GetWidthBytes();
    // Mask rows run from the north, image rows from the south.
    for (int y = 0; y < std::min(height, mask.height()); ++y) {
        const QRgb* maskRow = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        // In a tile 256 rows high, mask row 0 belongs to image row 255. The stride comes from the
        // image, as its rows may be longer than width times bytes.
        unsigned char* row = image.GetData() + size_t(height - 1 - y) * stride;
        for (int x = 0; x < std::min(width, mask.width()); ++x) {
            // Black (outside the polygon) is the only colour the mask has besides white.
            if ((maskRow[x] & 0xFFFFFF) != 0)
                continue;
            unsigned char* pixel = row + size_t(x) * bytes;
            // With an alpha channel the outside becomes transparent white; three bytes cannot
            // express transparency, so it becomes black.
            if (bytes == 4) {
                pixel[0] = pixel[1] = pixel[2] = 255;
                pixel[3] = 0;
            } else {
                pixel[0] = pixel[1] = pixel[2] = 0;
            }
        }
    }
}

// Encodes twice: the engine writes the image to memory, then Qt decodes that and saves it again,
// which applies the JPEG quality. A failure at any stage returns an empty array, which run() takes
// as a failed tile.
QByteArray KVRDownloadTileThread::EncodeTile(const Tile& tile) const
{
    const EKC::EKImageData& image = *tile.image;
    unsigned char* pEncoded = nullptr;
    unsigned int nEncoded = 0;
    if (!EKC::EKImgUtility::SaveImageToMemory(image.GetData(), image.GetWidth(), image.GetHeight(), image.GetBpp(),
                                              pEncoded, nEncoded, Local8Bit(tile.format), 0))
        return QByteArray();
    // The encoder's buffer now belongs to this function and is released with delete[].
    std::unique_ptr<unsigned char[]> encoded(pEncoded);
    const QImage decoded = QImage::fromData(encoded.get(), int(nEncoded));
    if (decoded.isNull())
        return QByteArray();
    QByteArray tileData;
    QBuffer buffer(&tileData);
    buffer.open(QIODevice::WriteOnly);
    const bool jpeg = tile.format == ".jpg";
    // mid(1) drops the dot, turning ".png" into "png"; -1 selects Qt's default quality for formats
    // other than JPEG.
    if (!decoded.save(&buffer, jpeg ? "jpg" : tile.format.mid(1).toLatin1().constData(),
                      jpeg ? m_nDownloadCompressionOption : -1))
        return QByteArray();
    return tileData;
}

} // namespace KVR
