#include "dialog/kvrpropertydialog.h"

#include "ekgeopolygon3d.h"

namespace KVR {

KVRPropertyDialog::KVRPropertyDialog(KVREngine* pEngine, KVRSceneDataTreeWidget* pTree, KVRPropertyDialogType type,
                                     EKC::EKPoint3d pntMarker, bool bAltitudeMode, QWidget* parent)
    : KVRPropertyDialog(pEngine, pTree, type, pntMarker, bAltitudeMode, QString(), parent)
{
}

KVRPropertyDialog::KVRPropertyDialog(KVREngine* pEngine, KVRSceneDataTreeWidget* pTree, KVRPropertyDialogType type,
                                     EKC::EKPoint3d pntMarker, bool bAltitudeMode, const QString& strModelFile,
                                     QWidget* parent)
    : QDialog(parent)
    , m_pEngine(pEngine)
    , m_pTree(pTree)
    , m_type(type)
    , m_pntMarker(pntMarker)
    , m_bAltitudeMode(bAltitudeMode)
    , m_strModelFile(strModelFile)
{
    setWindowTitle(QStringLiteral("属性"));
}

KVRPropertyDialog::KVRPropertyDialog(KVREngine* pEngine, KVRSceneDataTreeWidget* pTree, KVRPropertyDialogType type,
                                     EKC::EKGeoPolygon3D* pRectangle, QWidget* parent)
    : KVRPropertyDialog(pEngine, pTree, type, EKC::EKPoint3d(), false, QString(), parent)
{
    if (pRectangle)
        m_pRectangle.reset(new EKC::EKGeoPolygon3D(*pRectangle));
}

KVRPropertyDialog::~KVRPropertyDialog() = default;

void KVRPropertyDialog::reject()
{
    emit SignalCancelFeature();
    emit SignalSetGUIEnabled(true);
    QDialog::reject();
}

void KVRPropertyDialog::accept()
{
    emit SignalSetGUIEnabled(true);
    QDialog::accept();
}

} // namespace KVR
