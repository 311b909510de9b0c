#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QWidget>

class QFrame;
class QHBoxLayout;

namespace KVR {

class KVRNavigateClickedLabel;

// One breadcrumb: a folder, or the entry of a search result page.
struct KVRNavigateBarInfo
{
    // The folder's GUID; for the search entry the folder where the search started.
    QString strNodeGuid;
    // The text shown.
    QString strNodeName;

    bool operator==(const KVRNavigateBarInfo& other) const
    {
        return strNodeGuid == other.strNodeGuid && strNodeName == other.strNodeName;
    }
};

// The breadcrumb row of the cloud browser: one clickable label per folder on the path, or one
// label for the current search result.
class KVRNavigateBarWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KVRNavigateBarWidget(QWidget* parent = nullptr);
    ~KVRNavigateBarWidget() override;

    // Replaces the breadcrumbs: every entry in normal mode, the last one alone in search mode.
    void SetNavigateList(const QList<KVRNavigateBarInfo>& listInfo, bool bSearchMode);
    // The labels shown, in order.
    QList<KVRNavigateClickedLabel*> GetLabels() const;

signals:
    // A label was clicked: its GUID in normal mode, its text in search mode.
    void SignalLabelClicked(const QString& strText);

private:
    KVRNavigateClickedLabel* AddLabel(const QString& strText, const QString& strGuid, const QString& strMapping);

    QList<KVRNavigateClickedLabel*> m_listLabels;
    QHBoxLayout* m_pInnerLayout = nullptr;
    QHBoxLayout* m_pOuterLayout = nullptr;
    QFrame* m_pFrame = nullptr;
};

} // namespace KVR

Q_DECLARE_METATYPE(KVR::KVRNavigateBarInfo)
Q_DECLARE_METATYPE(QList<KVR::KVRNavigateBarInfo>)
