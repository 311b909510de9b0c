#pragma once

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QSplitter;

namespace KVR {

class KVRRibbonTabGroupWidget;

// One ribbon tab page: a row of titled button groups.
class KVRRibbonTabWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KVRRibbonTabWidget(QWidget* parent = nullptr);

    void AddGroup(KVRRibbonTabGroupWidget* pGroup);
    // Called once after the last group: the user cannot drag the groups apart.
    void FinishGroups();
    void RemoveAllGroups();
    QSplitter* GetSplitter() const { return m_pSplitter; }

signals:
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

protected:
    QHBoxLayout* m_pMainLayout;
    QSplitter* m_pSplitter;
};

} // namespace KVR
