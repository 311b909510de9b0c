#include "dialog/kvrpointclouddialog.h"

#include "ekcamerastate.h"
#include "ekfeature.h"
#include "ekgeoentity.h"
#include "ekgeomodel.h"
#include "ekglobe3dscene.h"
#include "ekspherecamera.h"
#include "engine/kvrengine.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace KVR {

KVRPointCloudDialog::KVRPointCloudDialog(KVREngine* pEngine, QWidget* parent)
    : KVRBaseDialog(parent)
    , m_pEngine(pEngine)
    , m_pNameEdit(new QLineEdit(this))
    , m_pFileEdit(new QLineEdit(this))
{
    SetTitle(QStringLiteral("点云模型"));
    setModal(false);
    m_pFileEdit->setReadOnly(true);
    auto* flyButton = new QPushButton(QStringLiteral("定位"), this);
    auto* layout = new QFormLayout();
    layout->addRow(QStringLiteral("名称"), m_pNameEdit);
    layout->addRow(QStringLiteral("文件"), m_pFileEdit);
    layout->addRow(flyButton);
    AddContentLayout(layout);
    connect(m_pNameEdit, &QLineEdit::editingFinished, this,
            [this] { emit SignalSetCurrentItemName(m_pNameEdit->text()); });
    connect(flyButton, &QPushButton::clicked, this, [this] {
        if (m_pFeature)
            emit SignalFlyToFeature(m_pFeature);
    });
}

void KVRPointCloudDialog::SetFeature(EKC::EKFeature* pFeature)
{
    m_pFeature = pFeature;
    auto* entity = pFeature ? dynamic_cast<EKC::EKGeoEntity*>(pFeature->GetGeometry()) : nullptr;
    m_pNameEdit->setText(pFeature ? QString::fromLocal8Bit(pFeature->GetName().Cstr()) : QString());
    m_pFileEdit->setText(entity ? QString::fromLocal8Bit(entity->GetFilePath().Cstr()) : QString());
}

void KVRPointCloudDialog::SetAddMode(bool bAdd)
{
    m_bAddMode = bAdd;
    if (!bAdd || !m_pEngine || !m_pEngine->scene)
        return;
    EKC::EKCameraState camera;
    m_pEngine->scene->GetSphereCamera()->GetCameraState(camera);
    auto* model = new EKC::EKGeoModel;
    model->SetPosition(camera.m_dLongitude, camera.m_dLatitude, 0.0);
    auto* feature = new EKC::EKFeature;
    feature->SetName(EKC::EKString(m_pNameEdit->text().toLocal8Bit().constData()));
    feature->SetGeometryDirectly(model);
    SetFeature(feature);
    emit SignalAddFeature(GetName(), KVR_INT64(reinterpret_cast<quintptr>(feature)));
}

QString KVRPointCloudDialog::GetName() const
{
    return m_pNameEdit->text();
}

QString KVRPointCloudDialog::GetFilePath() const
{
    return m_pFileEdit->text();
}

bool KVRPointCloudDialog::BeforeClose()
{
    emit SignalSetGUIEnabled(true);
    return true;
}

} // namespace KVR
