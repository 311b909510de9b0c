#pragma once

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLayout;
class QPushButton;
class QVBoxLayout;

namespace KVR {

// One titled group of buttons on a ribbon tab.
class KVRRibbonTabGroupWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KVRRibbonTabGroupWidget(const QString& strTitle, QWidget* parent = nullptr);

    void AddButton(QWidget* pButton);
    QString GetTitle() const;
    // Deletes every button and the title; the group is empty afterwards.
    void ClearGroup();

private:
    static void ClearLayout(QLayout* pLayout);

    QVBoxLayout* m_pMainLayout;
    QHBoxLayout* m_pButtonLayout;
    QPushButton* m_pTitleButton;
};

} // namespace KVR
