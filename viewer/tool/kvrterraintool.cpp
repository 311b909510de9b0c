/*
 * Handles terrains and terrain files for the viewer: recognising files, display names, the scene's
 * terrain list, and pixel and text conversions. FilterExistingTerrains and RemoveTerrain work on
 * the engine's scene and do without it when engine or scene is null. The remaining methods are
 * static and use just their arguments, so they need no engine.
 */
#include "tool/kvrterraintool.h"

#include "dialog/kvrprompt.h"
#include "engine/kvrengine.h"
#include "tool/kvrfiletool.h"
#include "tool/kvrgdaltool.h"

#include "ekdataset.h"
#include "ekdatasource.h"
#include "ekfile.h"
#include "ekglobe3dscene.h"
#include "ekimagedata.h"
#include "ekterrain.h"
#include "ekterrains.h"
#include "ekutility.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>

#include <vector>

namespace KVR {

// The cast gives null for a parent that is no widget; message boxes then have no parent window.
KVRTerrainTool::KVRTerrainTool(KVREngine* pEngine, QObject* parent)
    : QObject(parent), m_pEngine(pEngine), m_pParentWidget(qobject_cast<QWidget*>(parent))
{
}

QString KVRTerrainTool::GetFileFilter()
{
    return "支持格式(*.tif *.img *.grd *.asc *.zrp *.tiff *.raw *.zrc *.gtt *.dem *.adf *.idr *.sid *.e00 *.hgt);;"
           "地形数据(*.tif *.tiff *.img *.zrp *.hgt *.dem);;在线地形(*.zrc);;其它格式(*.*)";
}

bool KVRTerrainTool::IsTerrainFile(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare("zrp", Qt::CaseInsensitive) == 0)
        return EKC::EKUtility::IsDatasetSupportTerrain(path.toLocal8Bit().constData());
    // The file's band count decides, not its suffix alone: a three-band TIFF is taken for a
    // picture and refused.
    if (suffix.compare("tif", Qt::CaseInsensitive) == 0 || suffix.compare("tiff", Qt::CaseInsensitive) == 0)
        return KVRGDALTool().GetRasterCount(path) == 1;
    return false;
}

void KVRTerrainTool::GetShowName(EKC::EKTerrain* pTerrain, EKC::EKString& name)
{
    if (!pTerrain)
        return;
    name = pTerrain->GetCaption();
    // The extension comes from the terrain's name, not from its caption.
    const EKC::EKString ext = EKC::EKFile::GetExt(pTerrain->GetName());
    if (!ext.IsEmpty())
        name += ext;
}

void KVRTerrainTool::FilterExistingTerrains(const QStringList& paths, QStringList& output, bool tell)
{
    // Without a scene the list is null and each path counts as new. Found paths are appended, so
    // output keeps what it already held.
    EKC::EKTerrains* terrains = m_pEngine && m_pEngine->scene ? m_pEngine->scene->GetTerrains() : nullptr;
    QStringList existing;
    for (const QString& path : paths) {
        if (terrains && terrains->GetTerrain(EKC::EKString(path.toLocal8Bit().constData())))
            existing << KVRFileTool::GetBaseName(path);
        else
            output << path;
    }
    const QString names = existing.join(' ');
    if (!tell || names.isEmpty())
        return;
    QMessageBox box(QMessageBox::Information, "提示", QString("%1 地形已存在").arg(names), QMessageBox::NoButton,
                    m_pParentWidget);
    box.addButton("确定", QMessageBox::AcceptRole);
    KVRPrompt::Exec(box);
}

void KVRTerrainTool::RemoveTerrain(EKC::EKTerrain* pTerrain)
{
    if (!pTerrain || !m_pEngine || !m_pEngine->scene)
        return;
    // Fetched before the removal, since pTerrain may not be usable afterwards. The scene gives up
    // the terrain first, and then the dataset leaves its source.
    EKC::EKDataset* dataset = pTerrain->GetDataset();
    m_pEngine->scene->GetTerrains()->RemoveTerrain(pTerrain);
    if (dataset && dataset->GetDataSource())
        dataset->GetDataSource()->RemoveDataset(dataset);
}

QString KVRTerrainTool::TimeToText(qint64 seconds)
{
    // Handled apart because with zero no part below would be added and the text would be empty.
    if (seconds <= 0)
        return QString("%1秒").arg(0);
    // Each remainder drops the larger units first: 90061 seconds give 1 day, 1 hour, 1 minute and
    // 1 second.
    const qint64 days = seconds / 86400;
    const qint64 hours = seconds % 86400 / 3600;
    const qint64 minutes = seconds % 3600 / 60;
    const qint64 rest = seconds % 60;
    QStringList parts;
    if (days > 0)
        parts << QString("%1天").arg(days);
    if (hours > 0)
        parts << QString("%1小时").arg(hours);
    if (minutes > 0)
        parts << QString("%1分钟").arg(minutes);
    if (rest > 0)
        parts << QString("%1秒").arg(rest);
    return parts.join(' ');
}

void KVRTerrainTool::RgbToRgba(int nWidth, int nHeight, EKC::EKImageData* pImage)
{
    if (!pImage || !pImage->HasPixels() || pImage->GetPixelSize() != 3 || pImage->GetWidth() != nWidth ||
        pImage->GetHeight() != nHeight || nWidth <= 0 || nHeight <= 0)
        return;
    const size_t pixels = size_t(nWidth) * size_t(nHeight);
    std::vector<unsigned char> rgba(pixels * 4);
    // Rows are stepped by the image's own byte width, which can exceed width × 3 when rows are
    // padded: 5 pixels take 15 bytes, or 16 when aligned to 4.
    const int stride = pImage->GetWidthBytes();
    const unsigned char* source = pImage->GetData();
    unsigned char* target = rgba.data();
    for (int y = 0; y < nHeight; ++y) {
        const unsigned char* row = source + size_t(y) * stride;
        for (int x = 0; x < nWidth; ++x, target += 4) {
            // The three colour bytes keep their order; just the fourth is new.
            target[0] = row[x * 3];
            target[1] = row[x * 3 + 1];
            target[2] = row[x * 3 + 2];
            target[3] = 254;
        }
    }
    // The source pointer must not be used from here on. The new pixels were gathered in a separate
    // buffer for that reason, and SetDataCopyAlign4Width has to copy them because the vector ends
    // with this method.
    pImage->ReleaseBuffer();
    pImage->SetDataCopyAlign4Width(rgba.data(), nWidth, nHeight, EKC::EKPF_BYTE_BGRA);
}

void KVRTerrainTool::SuperposeImage(unsigned char* pLower, const unsigned char* pUpper, int nSize)
{
    if (!pLower || !pUpper || nSize <= 0)
        return;
    // Both buffers must hold nSize × nSize × 4 bytes without row padding. The product is made in
    // size_t, as an int would overflow above 46340.
    const size_t pixels = size_t(nSize) * size_t(nSize);
    for (size_t i = 0; i < pixels; ++i, pLower += 4, pUpper += 4) {
        const unsigned a = pUpper[3];
        // Both quotients are cut down separately: with alpha 128, 200 over 100 gives 100 + 49 =
        // 149. The sum cannot pass 255, because the two weights add up to 255.
        for (int c = 0; c < 3; ++c)
            pLower[c] = (unsigned char)(pUpper[c] * a / 255 + pLower[c] * (255 - a) / 255);
        // An upper alpha of 128 over a lower 255 gives 64 + 127 = 191.
        pLower[3] = (unsigned char)(a * a / 255 + pLower[3] * (255 - a) / 255);
    }
}

} // namespace KVR
