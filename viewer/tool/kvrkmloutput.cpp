/*
 * Backs the writers' own result with a look at the disk, so a save that reports success but leaves
 * no bytes still counts as failed.
 */
#include "tool/kvrkmloutput.h"

#include <QFileInfo>

#include "tool/kvrlayertool.h"

namespace KVR {

bool SaveKmlOutput(KVRLayerTool& tool, EKC::EKLayer* pLayer, bool bHasFeatures, const QString& path)
{
    const bool saved = bHasFeatures ? tool.SaveDataAs(pLayer, path) : tool.CreateEmptyDataFile(path);
    const QFileInfo written(path);
    return saved && written.isFile() && written.size() > 0;
}

QString KmlSaveFailedText()
{
    return QStringLiteral("KML文件保存失败，请检查输出路径！");
}

} // namespace KVR
