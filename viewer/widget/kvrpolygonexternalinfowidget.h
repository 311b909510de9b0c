#pragma once

#include "ekpoint.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QPointer>

class QComboBox;
class QMenu;
class QTableWidget;

namespace EKC {
class EKGeoPolygon3D;
}

namespace KVR {

class KVREngine;

// The "外接信息" tab of polygons: the easternmost, southernmost, westernmost and northernmost
// point of the outline in a table (x, y, hidden height), copied to the clipboard as text.
class KVRPolygonExternalInfoWidget : public QDialog
{
    Q_OBJECT

public:
    // The engine is kept for the host, not used by the page.
    KVRPolygonExternalInfoWidget(KVREngine* engine, QWidget* parent = nullptr);
    ~KVRPolygonExternalInfoWidget() override;

    // East, south, west, north (z 0); empty for a polygon without points.
    const QList<EKC::EKPoint3d>& GetExtremePoints() const { return m_extremePoints; }
    QTableWidget* GetTable() const { return m_pTable; }

public slots:
    // Recomputes the points of the polygon's outline (ring 0) and refills the table.
    void SlotInitData(EKC::EKGeoPolygon3D* pGeoPolygon);

private slots:
    // All points as "x,y" lines in the order east, west, south, north.
    void SlotCopyExternInfo();
    // The current row's point; nothing without a current row.
    void SlotCopyLineInfo();
    void SlotExternalInfoMenuRequested(const QPoint& point);

private:
    void ComputeExtremePoints(const EKC::EKGeoPolygon3D* polygon);

    KVREngine* m_pEngine;
    QMap<double, double> m_xMap;
    QMap<double, double> m_yMap;
    QList<EKC::EKPoint3d> m_extremePoints;
    QTableWidget* m_pTable;
    QComboBox* m_pTypeComboBox;
    QPointer<QMenu> m_pMenu;
};

} // namespace KVR
