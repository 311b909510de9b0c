#pragma once

#include <QListWidgetItem>
#include <QString>

namespace KVR {

// One cloud node in a grid or list: remembers the node, so operations on selected items need
// no further request. Plot items also keep the plot's texts, from which its feature is rebuilt.
class KVRCloudListWidgetItem : public QListWidgetItem
{
public:
    KVRCloudListWidgetItem();
    ~KVRCloudListWidgetItem() override;

    QString GetNodeId() const;
    void SetNodeId(const QString& strNodeId);
    // The parent folder's GUID.
    QString GetDataInfo() const;
    void SetDataInfo(const QString& strDataInfo);
    // 4 for a folder, else the plot's feature type.
    int GetDataKind() const;
    void SetDataKind(int nDataKind);
    int GetNodeType() const;
    void SetNodeType(int nNodeType);
    // The full node name (a layer file's archive name, such as roads.kml.zip).
    QString GetFileName() const;
    void SetFileName(const QString& strFileName);
    // True while the item is being renamed in place.
    bool IsEditing() const;
    void SetEditing(bool bEditing);

    // The plot texts, as the node record holds them.
    QString altitudeMode;
    QString remark;
    QString featureName;
    QString featureText;
    QString fillColor;
    QString font;
    QString fontSize;
    QString iconScale;
    QString iconUrl;
    QString lineType;
    QString lineWidth;
    QString outColor;
    QString points;
    QString textScale;

private:
    QString m_strNodeId;
    QString m_strDataInfo;
    int m_nDataKind = 0;
    int m_nNodeType = 0;
    QString m_strFileName;
    bool m_bEditing = false;
};

} // namespace KVR
