#pragma once

#include <QString>
#include <QTreeWidgetItem>

namespace KVR {

// A cloud folder in the folder trees of the target folder and share import dialogs.
class KVRCloudTreeWidgetItem : public QTreeWidgetItem
{
public:
    KVRCloudTreeWidgetItem();
    ~KVRCloudTreeWidgetItem() override;

    QString GetNodeGuid() const;
    void SetNodeGuid(const QString& strNodeGuid);
    // 1 layer folder, 3 plot folder.
    int GetNodeType() const;
    void SetNodeType(int nNodeType);

private:
    QString m_strNodeGuid;
    int m_nNodeType = 0;
};

} // namespace KVR
