#pragma once

#include "tool/kvrresultdata.h"
#include "widget/dropshadowwidget.h"

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace KVR {

// The user centre card: the logged-in user's avatar, name and contact details, a link to the
// profile page and the logout. It deletes itself when closed.
class KVRUserAttributeDialog : public DropShadowWidget
{
    Q_OBJECT

public:
    // The parent is the opener; it is also the parent of the logout question.
    KVRUserAttributeDialog(const KVRCloudUserInfo& userInfo, QWidget* parent = nullptr);

signals:
    void SignalChangeLogInState(bool bState);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void SlotOpenUrl();
    void SlotLogout();

private:
    void BuildHeader();
    void BuildBody();

    KVRCloudUserInfo m_userInfo;
    QWidget* m_pOpener = nullptr;
    QPushButton* m_pEditButton = nullptr;
    QPushButton* m_pLogoutButton = nullptr;
    QHBoxLayout* m_pHeaderLayout = nullptr;
    QVBoxLayout* m_pBodyLayout = nullptr;
};

} // namespace KVR
