#pragma once

#include <QDialog>
#include <QString>

#include "ekfeaturearray.h"

namespace EKC {
class EKFeature;
class EKLayer;
} // namespace EKC

class QTableWidget;

namespace KVR {

using EKC::EKFeature;
using EKC::EKFeatureArray;
using EKC::EKLayer;

class KVREngine;

// The attribute table of a vector layer: one row per feature. Deletes itself when closed.
class KVRShpPropertyDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KVRShpPropertyDialog(QWidget* parent);

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    // Titles the table after the layer's caption and fills it with the layer's features.
    void SetLayer(EKLayer* pLayer);
    EKLayer* GetLayer() const { return m_pLayer; }
    // Selects the feature's row; nothing when the feature has none.
    void SelectRowByFeature(EKFeature* pFeature);
    QTableWidget* GetTable() const { return m_pTable; }

signals:
    void SignalDelCurItem(EKFeature* pFeature);
    void SignalDelFeatureArray(const EKFeatureArray& features);
    // Labels the features by the named field; the flag asks for the layer to be saved.
    void SignalSetFeatureArrayText(const EKFeatureArray& features, const QString& strField, bool bSave);
    void SignalSetItemText(EKFeature* pFeature, QString strText);
    void SignalSetLayerItem(EKLayer* pLayer);

private:
    KVREngine* m_pEngine = nullptr;
    EKLayer* m_pLayer = nullptr;
    EKFeatureArray m_features;
    QTableWidget* m_pTable;
};

} // namespace KVR
