#pragma once

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QSplitter;

namespace KVR {

class KVRRibbonButton;
class KVRRibbonTabGroupWidget;
struct KVRCustomButtonItem;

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
    // Adds a button of the remote list to the group of its title, or to a new group at the end.
    void AddConfiguredButton(const KVRCustomButtonItem& item);

public slots:
    // Opens the page of the configured button that sent the signal and posts its usage code.
    void OpenConfiguredPage();

signals:
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

protected:
    QHBoxLayout* m_pMainLayout;
    QSplitter* m_pSplitter;
};

} // namespace KVR
