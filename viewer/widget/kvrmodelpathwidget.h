#pragma once

#include "widget/kvrmodelpathfields.h"

#include <QWidget>

#include <functional>

namespace EKC {
class EKFeature;
class EKGeoModel;
} // namespace EKC

namespace KVR {

class KVREngine;

// The model panel of the point-cloud dialog: the same fields as the model path page, but every
// change of path, rotation or scale goes straight into the model feature it was given.
class KVRModelPathWidget : public QWidget, public KVRModelPathFields
{
    Q_OBJECT

public:
    // The engine is not owned; without one no file can be chosen.
    KVRModelPathWidget(QWidget* parent, KVREngine* engine);

    // The feature the widget acts on (not owned); nothing else happens.
    void SetModelFeature(EKC::EKFeature* feature);
    EKC::EKFeature* GetModelFeature() const { return m_pFeature; }

signals:
    // The file chosen in the dialog; empty when it was cancelled.
    void SignalModelPath(QString strPath);

private slots:
    void SlotSelectModelPath();
    // Sets the file and places the model, clamped to the ground, under the current camera.
    void SlotUpdateModelPath(const QString& path);
    void SlotRotateModelX(const QString& text);
    void SlotRotateModelY(const QString& text);
    void SlotRotateModelZ(const QString& text);
    void SlotZoomModel(const QString& text);

private:
    // The feature's model geometry; null without feature or model.
    EKC::EKGeoModel* Model() const;
    // Changes the model, then redraws; nothing without a model.
    void EditModel(const std::function<void(EKC::EKGeoModel&)>& edit);

    KVREngine* m_pEngine;
    EKC::EKFeature* m_pFeature = nullptr;
};

} // namespace KVR
