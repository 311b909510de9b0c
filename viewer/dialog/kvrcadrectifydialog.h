#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include "ekpoint.h"

namespace KVR {

using EKC::EKPoint2i;

class KVREngine;

// Places a drawing without a coordinate system by control points picked in the 3D view.
class KVRCADRectifyDialog : public QDialog
{
    Q_OBJECT

public:
    KVRCADRectifyDialog(KVREngine* pEngine, QWidget* parent);

    void SetFilePath(const QString& strPath) { m_strFilePath = strPath; }
    QString GetFilePath() const { return m_strFilePath; }
    const QList<EKPoint2i>& GetScreenPoints() const { return m_screenPoints; }

public slots:
    // A point picked in the 3D view.
    void SlotGetScreenPoint(EKPoint2i pntScreen);

signals:
    void SignalSetGUIEnabled(bool bEnabled);
    void SignalAddLayerToScene(QStringList strPath);

public:
    // Every way of closing ends here.
    void done(int nResult) override;

private:
    KVREngine* m_pEngine;
    QString m_strFilePath;
    QList<EKPoint2i> m_screenPoints;
};

} // namespace KVR
