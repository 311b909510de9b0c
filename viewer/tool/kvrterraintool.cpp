#include "tool/kvrterraintool.h"

#include "dialog/kvrprompt.h"
#include "engine/kvrengine.h"
#include "tool/kvrfiletool.h"
#include "tool/kvrgdaltool.h"

#include "ekdataset.h"
#include "ekdatasource.h"
#include "ekfile.h"
#include "ekglobe3dscene.h"
#include "ekterrain.h"
#include "ekterrains.h"
#include "ekutility.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>

namespace KVR {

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
    if (suffix.compare("tif", Qt::CaseInsensitive) == 0 || suffix.compare("tiff", Qt::CaseInsensitive) == 0)
        return KVRGDALTool().GetRasterCount(path) == 1;
    return false;
}

void KVRTerrainTool::GetShowName(EKC::EKTerrain* pTerrain, EKC::EKString& name)
{
    if (!pTerrain)
        return;
    name = pTerrain->GetCaption();
    const EKC::EKString ext = EKC::EKFile::GetExt(pTerrain->GetName());
    if (!ext.IsEmpty())
        name += ext;
}

void KVRTerrainTool::FilterExistingTerrains(const QStringList& paths, QStringList& output, bool tell)
{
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
    EKC::EKDataset* dataset = pTerrain->GetDataset();
    m_pEngine->scene->GetTerrains()->RemoveTerrain(pTerrain);
    if (dataset && dataset->GetDataSource())
        dataset->GetDataSource()->RemoveDataset(dataset);
}

QString KVRTerrainTool::TimeToText(qint64 seconds)
{
    if (seconds <= 0)
        return QString("%1秒").arg(0);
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

} // namespace KVR
