#include "dialog/kvrgetaltitudepointsdialog.h"

#include "dialog/kvranalysisoperationend.h"
#include "ekglobe3dscene.h"
#include "ekterrains.h"

namespace KVR {

KVRGetAltitudePointsDialog::KVRGetAltitudePointsDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("提取高程点"));
    EndOperationWhenFinished(this);
}

bool KVRGetAltitudePointsDialog::HasTerrain() const
{
    return m_pEngine && m_pEngine->scene && m_pEngine->scene->GetTerrains()->GetTerrainCount() > 0;
}

} // namespace KVR
