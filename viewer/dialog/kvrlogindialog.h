#pragma once

#include "tool/kvroptionsconfigtool.h"

#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace KVR {

class KVRClickedLabel;
class KVREngine;
class KVRLoginTool;

// The modal window in which a user logs in with a mobile number and a password.
class KVRLogInDialog : public QDialog
{
    Q_OBJECT

public:
    // The engine is only kept (not owned).
    KVRLogInDialog(KVREngine* pEngine, QWidget* parent = nullptr);
    ~KVRLogInDialog() override;

    // The tool every attempt uses (not owned).
    void SetLoginTool(KVRLoginTool* pLoginTool);
    // Shows the error line of a result the opener was given; none for 0, 1 and 2.
    void ShowLoginError(int nResult);
    // Writes the remembered row of an account that has just logged in.
    void RecordUserInformation(const QString& strAccount, const QString& strPassword, int nRememberPassword,
                               int nAutoLogin);

signals:
    void SignalLogIned(int nloginState, QString strUserName);
    void SignalSetLoginStatus(bool);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void SlotLogIn();
    void SlotForgotPWD();
    void SlotRegister();

private:
    void ShowError(const QString& strText);
    // Opens the address list entry of that name and records the operation code.
    void OpenWebPage(const QString& strName, const QString& strOperation);

    KVREngine* m_pEngine;
    int m_nLoginResult = 0;
    bool m_bLoggingIn = false;
    QLabel* m_pErrorLabel;
    QLineEdit* m_pAccountEdit;
    QLineEdit* m_pPasswordEdit;
    QCheckBox* m_pRememberBox;
    QCheckBox* m_pAutoLoginBox;
    KVRClickedLabel* m_pRegisterLabel;
    KVRClickedLabel* m_pForgotLabel;
    QPushButton* m_pLoginButton;
    KVRLoginTool* m_pLoginTool = nullptr;
    QList<KVRWebUrlItem> m_webUrls;
};

} // namespace KVR
