// Model editing in the property dialog: the model file, scale, rotations and display style go
// into the feature's model at once.
#include "dialog/kvrpropertydialog.h"

#include "engine/kvrengine.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrmodelstyleinfo.h"
#include "widget/kvrpointsapceinfo.h"

#include "ekcamerastate.h"
#include "ekentitystyle3d.h"
#include "ekfeature.h"
#include "ekfile.h"
#include "ekgeoentity.h"
#include "ekgeomodel.h"
#include "ekglobe3dscene.h"
#include "ekspherecamera.h"
#include "ekstyle.h"

#include <QCheckBox>
#include <QPushButton>

namespace KVR {

namespace {

// The entity behind a feature's geometry, else null.
EKC::EKGeoEntity* EntityOf(EKC::EKGeometry* geometry)
{
    return dynamic_cast<EKC::EKGeoEntity*>(geometry);
}

} // namespace

// Reads the view from the scene's sphere camera. Without an engine, a scene or such a camera the
// caller gets a default-constructed state, so callers need no null check but can't tell that case
// from a real view.
EKC::EKCameraState KVRPropertyDialog::CurrentCameraState() const
{
    EKC::EKCameraState state;
    if (EKC::EKSphereCamera* camera = m_pEngine && m_pEngine->scene ? m_pEngine->scene->GetSphereCamera() : nullptr)
        camera->GetCameraState(state);
    return state;
}

// Runs on every text change of the path edit, whether typed or set by code, and does nothing
// unless the feature's geometry is a model.
void KVRPropertyDialog::SlotUpdateModelPath(QString path)
{
    auto* model = dynamic_cast<EKC::EKGeoModel*>(Geometry());
    if (!model)
        return;
    const EKC::EKString filePath(path.toLocal8Bit().constData());
    model->SetAsynLoaded(false);
    model->SetFilePath(filePath);
    // A model can be kept and found only once it names its file.
    m_pOkButton->setEnabled(true);
    m_pFlyButton->setEnabled(true);

    // A dropped model stays where it was dropped.
    if (m_type != PropertyDroppedModel && EKC::EKFile::GetExt(filePath).CompareNoCase(".gcm") == 0) {
        // The extension is compared without regard to case, so "A.GCM" gets here too. The
        // coordinates that come with the file win; the page and the camera are asked only when
        // those are not valid.
        model->LoadGCMCoordInfo(filePath);
        if (!model->IsCoordInfoValid()) {
            const EKC::EKCameraState camera = CurrentCameraState();
            const QString lon = m_pPositionPage ? m_pPositionPage->GetLonEdit()->text() : QString();
            const QString lat = m_pPositionPage ? m_pPositionPage->GetLatEdit()->text() : QString();
            // Each coordinate falls back on its own: a longitude edit holding "116.5" beside an
            // empty latitude edit gives 116.5 and the camera's latitude.
            model->SetPositionX(lon.isEmpty() ? camera.m_dLongitude : lon.toDouble());
            model->SetPositionY(lat.isEmpty() ? camera.m_dLatitude : lat.toDouble());
            model->SetAltitudeMode(EKC::EKGeometry::ALTITUDE_CLAMP);
            model->SetAlign(EKC::EKGeoEntity::ALIGN_BOTTOM_CENTER);
        }
    }
    // Replaces the feature's geometry object: no slot keeps a pointer to it.
    m_pFeature->SetGeometryCopy(model);
    // From here on the work goes through the feature, since the pointer in model may no longer be
    // its geometry.
    RebuildFeature();
    RefreshScene();
    emit SignalRecordUserOperation(QStringLiteral("0127"), QString(), QString());
}

void KVRPropertyDialog::SlotZoomModel(QString text)
{
    if (EKC::EKGeoEntity* entity = EntityOf(Geometry())) {
        // Text that is no number, an emptied edit included, reads as 0. The one value goes to all
        // three axes, so a model scaled unevenly before becomes uniform.
        const double scale = text.toDouble();
        entity->SetScaleX(scale);
        entity->SetScaleY(scale);
        entity->SetScaleZ(scale);
        RefreshScene();
    }
}

// Shared by the three rotation slots: axis 0 is X, 1 is Y and any other value is Z. Only that
// angle is written, the other two stay as they are.
void KVRPropertyDialog::RotateModel(int axis, const QString& text)
{
    EKC::EKGeoEntity* entity = EntityOf(Geometry());
    if (!entity)
        return;
    const double degrees = text.toDouble();
    if (axis == 0)
        entity->SetRotateX(degrees);
    else if (axis == 1)
        entity->SetRotateY(degrees);
    else
        entity->SetRotateZ(degrees);
    RefreshScene();
}

void KVRPropertyDialog::SlotRotateModelX(QString text)
{
    RotateModel(0, text);
}

void KVRPropertyDialog::SlotRotateModelY(QString text)
{
    RotateModel(1, text);
}

void KVRPropertyDialog::SlotRotateModelZ(QString text)
{
    RotateModel(2, text);
}

void KVRPropertyDialog::SlotUseCustomStyleChanged(bool bChecked)
{
    if (!m_pModelStylePage)
        return;
    // The boxes are set first because ApplyModelStyle reads them from the page. They are wired
    // through clicked, which setChecked does not emit, so this does not apply the style an extra
    // time.
    m_pModelStylePage->GetTextureCheckBox()->setChecked(bChecked);
    m_pModelStylePage->GetLightCheckBox()->setChecked(bChecked);
    if (bChecked) {
        ApplyModelStyle();
        return;
    }
    if (EKC::EKGeometry* geometry = Geometry()) {
        // Null takes the geometry's own style away, the counterpart of the style set by
        // ApplyModelStyle.
        geometry->SetStyleCopy(nullptr);
        RefreshScene();
    }
}

void KVRPropertyDialog::SlotModelStyleColorChanged()
{
    ApplyModelStyle();
}

// The new value is ignored: ApplyModelStyle reads the whole page again. That lets the opacity box
// and the draw mode box share this slot.
void KVRPropertyDialog::SlotModelStyleValueChanged(int)
{
    ApplyModelStyle();
}

void KVRPropertyDialog::SlotModelStyleCheckBoxChanged(bool)
{
    ApplyModelStyle();
}

// Fills a fresh style from the page each time, so nothing carries over from the geometry's earlier
// style. The style lives on the stack, which is why it is handed over as a copy.
void KVRPropertyDialog::ApplyModelStyle()
{
    EKC::EKGeometry* geometry = Geometry();
    if (!geometry || !m_pModelStylePage)
        return;
    EKC::EKEntityStyle3D style;
    m_pModelStylePage->ApplyToEntityStyle(&style);
    geometry->SetStyleCopy(&style);
    RefreshScene();
}

// Changes the geometry's present style in place. With no geometry or no 3D style nothing happens,
// and no style is made for the purpose.
void KVRPropertyDialog::SlotEnableDoubleRender(bool bState)
{
    EKC::EKGeometry* geometry = Geometry();
    auto* style = geometry ? dynamic_cast<EKC::EKStyle3D*>(geometry->GetStyle()) : nullptr;
    if (!style)
        return;
    style->SetUsingBothFace(bState);
    RefreshScene();
}

} // namespace KVR
