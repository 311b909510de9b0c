/*
 * Applies edits of path, rotation and scale directly to the model geometry of the current feature
 * and redraws the scene. Text changes arrive through textChanged; rotation and scale go through
 * EditModel, while a new path also repositions the model and sets the geometry anew. Each edit
 * looks the model up again through Model(), so no geometry pointer is kept between edits.
 */
#include "widget/kvrmodelpathwidget.h"

#include "dialog/kvrprompt.h"
#include "engine/kvrengine.h"
#include "tool/kvrlastopenfilepath.h"
#include "widget/kvrstylepagetool.h"

#include "ekcamerastate.h"
#include "ekfeature.h"
#include "ekgeomodel.h"
#include "ekglobe3dscene.h"
#include "ekspherecamera.h"

#include <QLineEdit>
#include <QPushButton>

namespace KVR {

KVRModelPathWidget::KVRModelPathWidget(QWidget* parent, KVREngine* engine)
    : QWidget(parent)
    , m_pEngine(engine)
{
    CreateFields(this);
    connect(GetSelectButton(), &QPushButton::released, this, &KVRModelPathWidget::SlotSelectModelPath);
    // Connected after CreateFields, so the initial "0.0" and "1.0" texts trigger no edits.
    connect(GetPathEdit(), &QLineEdit::textChanged, this, &KVRModelPathWidget::SlotUpdateModelPath);
    connect(GetRotateXEdit(), &QLineEdit::textChanged, this, &KVRModelPathWidget::SlotRotateModelX);
    connect(GetRotateYEdit(), &QLineEdit::textChanged, this, &KVRModelPathWidget::SlotRotateModelY);
    connect(GetRotateZEdit(), &QLineEdit::textChanged, this, &KVRModelPathWidget::SlotRotateModelZ);
    connect(GetScaleEdit(), &QLineEdit::textChanged, this, &KVRModelPathWidget::SlotZoomModel);
}

void KVRModelPathWidget::SetModelFeature(EKC::EKFeature* feature)
{
    // The fields are not refreshed from the feature. Filling them after this call writes the
    // values into the new feature; filling them before it writes into the previous one.
    m_pFeature = feature;
}

EKC::EKGeoModel* KVRModelPathWidget::Model() const
{
    EKC::EKGeometry* geometry = m_pFeature ? m_pFeature->GetGeometry() : nullptr;
    // The cast gives null for a geometry of another kind, which makes every edit do nothing.
    return dynamic_cast<EKC::EKGeoModel*>(geometry);
}

void KVRModelPathWidget::SlotSelectModelPath()
{
    if (!m_pEngine)
        return;
    const QString path = KVRPrompt::GetOpenFileName(
        this, QStringLiteral("打开"), GetLastOpenFilePath(), QStringLiteral("支持格式(*.las);;(*.las)"));
    // The path is only announced; the path field and the feature stay unchanged here. Receivers
    // must expect an empty string after a cancel.
    emit SignalModelPath(path);
}

void KVRModelPathWidget::SlotUpdateModelPath(const QString& path)
{
    // Runs on every change of the text, so typing a path by hand sets each partial path and moves
    // the model each time.
    EKC::EKGeoModel* model = Model();
    if (!model)
        return;
    model->SetAsynLoaded(false);
    model->SetFilePath(EKC::EKString(path.toLocal8Bit().constData()));
    EKC::EKCameraState state;
    // Without an engine, scene or camera the state keeps its default-constructed values, and the
    // position is taken from those.
    if (m_pEngine && m_pEngine->scene && m_pEngine->scene->GetSphereCamera())
        m_pEngine->scene->GetSphereCamera()->GetCameraState(state);
    model->SetPositionX(state.m_dLongitude);
    model->SetPositionY(state.m_dLatitude);
    model->SetPositionZ(0.0);
    model->SetAltitudeMode(EKC::EKGeometry::ALTITUDE_CLAMP);
    model->SetAlign(EKC::EKGeoEntity::ALIGN_BOTTOM_CENTER);
    // A fresh copy makes the renderer load the new file.
    m_pFeature->SetGeometryCopy(model);
    KVRStylePageTool::RefreshScene(m_pEngine);
}

void KVRModelPathWidget::EditModel(const std::function<void(EKC::EKGeoModel&)>& edit)
{
    if (EKC::EKGeoModel* model = Model()) {
        // The model is changed in place, without the geometry copy that a new path needs.
        edit(*model);
        KVRStylePageTool::RefreshScene(m_pEngine);
    }
}

void KVRModelPathWidget::SlotRotateModelX(const QString& text)
{
    // Capturing the text by reference works because the edit runs before EditModel returns. Typing
    // "-90" sets 0, then -9, then -90, since a lone "-" counts as 0.
    EditModel([&](EKC::EKGeoModel& model) { model.SetRotateX(NumberOf(text)); });
}

void KVRModelPathWidget::SlotRotateModelY(const QString& text)
{
    EditModel([&](EKC::EKGeoModel& model) { model.SetRotateY(NumberOf(text)); });
}

void KVRModelPathWidget::SlotRotateModelZ(const QString& text)
{
    EditModel([&](EKC::EKGeoModel& model) { model.SetRotateZ(NumberOf(text)); });
}

void KVRModelPathWidget::SlotZoomModel(const QString& text)
{
    EditModel([&](EKC::EKGeoModel& model) { model.SetScale(NumberOf(text)); });
}

} // namespace KVR
