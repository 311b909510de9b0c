#pragma once

#include "model/kvrsearchrecords.h"

#include "ekcolor3.h"

#include <QString>
#include <QWidget>

#include <cstdint>

class QPushButton;

namespace EKC {
class EKFeature;
class EKGeoPolyline3D;
}

namespace KVR {

class KVRClickedLabel;
class KVREngine;

// One row of a planned route: the whole route (summary row) or one step of its guide, with the
// line feature that shows it on the globe. Once filled the feature belongs to the scene's memory
// layer; the row keeps the pointer until the route planning widget removes it.
class KVRRoutePlanningItemWidget : public QWidget
{
    Q_OBJECT

public:
    // Custom IDs that tell the two kinds of route lines apart in the memory layer.
    static constexpr int64_t RouteLineID = 763482372;
    static constexpr int64_t StepLineID = 982168293;

    explicit KVRRoutePlanningItemWidget(QWidget* parent = nullptr);
    // Frees the feature when it never reached the memory layer.
    ~KVRRoutePlanningItemWidget() override;

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    // The whole route from "lon,lat;lon,lat;...;", shown on the globe.
    void SetRouteLine(const QString& strRouteLine);
    // Label and line name; call after SetRouteLine.
    void SetText(const QString& strText);
    // A step's label and line, hidden until a step row is double-clicked.
    void SetRouteStep(const KVRRoutePlanningStep& step);

    EKC::EKFeature* GetFeature() const { return m_pFeature; }
    // Forgets the feature after the memory layer has removed it.
    void ClearFeature() { m_pFeature = nullptr; }

signals:
    // The receiver owns the feature.
    void SignalAddFeatureToMyPlace(EKC::EKFeature* pFeature);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

private slots:
    // A summary row shows the route alone; a step row shows every step with itself highlighted.
    void SlotDoubleClickLabel();
    void SlotClickButton();

private:
    // The feature takes the line of the text's points and is added to the memory layer.
    void FillLine(const QString& strLine, int64_t nCustomID);
    void AddToMemoryLayer();

    EKC::EKFeature* m_pFeature;
    bool m_bInLayer = false;
    KVREngine* m_pEngine = nullptr;
    KVRClickedLabel* m_pLabel = nullptr;
    QPushButton* m_pCollectButton = nullptr;
    const EKC::EKColor3 m_normalColor{0.0f, 0.88f, 0.0f, 1.0f};
    const EKC::EKColor3 m_highlightColor{0.99f, 0.27f, 0.27f, 1.0f};
};

} // namespace KVR
