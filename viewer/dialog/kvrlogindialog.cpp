/*
 * Takes an account and a password, has the login tool check them, and publishes a success through
 * the global login state and two signals. The constructor fills the fields from the remembered
 * login; SlotLogIn checks the input, waits for the tool's answer and either shows an error line or
 * stores the login and closes the window. The result of the last attempt is kept in
 * m_nLoginResult, which closeEvent reads to decide whether to ask before closing. SetLoginTool has
 * to be called before a login can work. The two links open pages from an address list that is
 * fetched on first use.
 */
#include "dialog/kvrlogindialog.h"

#include "dialog/kvrprompt.h"
#include "tool/kvrlogintool.h"
#include "tool/kvronlinesettings.h"
#include "tool/kvrrememberedlogin.h"
#include "tool/kvrsecretstore.h"
#include "tool/kvrweblink.h"
#include "widget/kvrclickedlabel.h"
#include "window/kvrglobals.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace KVR {

namespace {

// The names after "#" must match the object names set in the constructor, including the spelling
// "titileLabel". In a Qt style sheet "--" stands for the "::" of a namespace, so
// "KVR--KVRClickedLabel" selects KVR::KVRClickedLabel.
const char* const kStyleSheet =
    "QWidget#Widget{font: normal 12px 'Microsoft YaHei'; background-color: #ececec;}"
    "QLineEdit{background-color: white; min-height: 30px; font-size: 14px; border-radius: 3px;"
    " border: 1px solid #d5d5d5;}"
    "KVR--KVRClickedLabel, QCheckBox, QLabel{font: 12px 'Microsoft YaHei';}"
    "QCheckBox:checked{color: #3b9afd;}"
    "QLabel#titileLabel{font-size: 20px; qproperty-alignment: AlignCenter; min-height: 50px;}"
    "QPushButton#loginButton{min-height: 40px; font-size: 14px; color: white; border-radius: 3px;"
    " background-color: #009df5;}";

} // namespace

KVRLogInDialog::KVRLogInDialog(KVREngine* pEngine, QWidget* parent)
    : QDialog(parent)
    , m_pEngine(pEngine)
    , m_pErrorLabel(new QLabel(this))
    , m_pAccountEdit(new QLineEdit(this))
    , m_pPasswordEdit(new QLineEdit(this))
    , m_pRememberBox(new QCheckBox(QStringLiteral("记住密码"), this))
    , m_pAutoLoginBox(new QCheckBox(QStringLiteral("自动登录"), this))
    , m_pRegisterLabel(new KVRClickedLabel(this))
    , m_pForgotLabel(new KVRClickedLabel(this))
    , m_pLoginButton(new QPushButton(QStringLiteral("登录"), this))
{
    setWindowFlags(Qt::Drawer | Qt::WindowCloseButtonHint);
    setFixedSize(400, 370);
    setWindowTitle(QStringLiteral(" "));
    setContentsMargins(20, 20, 20, 20);
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Widget"));

    auto* pTitle = new QLabel(QStringLiteral("登录"), this);
    pTitle->setObjectName(QStringLiteral("titileLabel"));
    pTitle->setAlignment(Qt::AlignCenter);
    // The error line keeps its place in grid row 1 but stays hidden until ShowError or
    // ShowLoginError has a text for it.
    m_pErrorLabel->hide();
    QPalette palette = m_pErrorLabel->palette();
    // The colour is set for all three groups, so the text stays red when the window loses focus or
    // is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::WindowText, Qt::red);
    m_pErrorLabel->setPalette(palette);
    m_pAccountEdit->setPlaceholderText(QStringLiteral("手机号"));
    m_pPasswordEdit->setPlaceholderText(QStringLiteral("密码"));
    m_pPasswordEdit->setEchoMode(QLineEdit::Password);
    m_pLoginButton->setObjectName(QStringLiteral("loginButton"));
    m_pLoginButton->setFixedHeight(30);
    m_pLoginButton->setAutoDefault(true);
    m_pForgotLabel->setText(QStringLiteral("找回密码"));
    m_pRegisterLabel->setText(QStringLiteral("立即注册"));
    m_pForgotLabel->setCursor(Qt::PointingHandCursor);
    m_pRegisterLabel->setCursor(Qt::PointingHandCursor);

    auto* pLayout = new QGridLayout(this);
    pLayout->setHorizontalSpacing(10);
    pLayout->setVerticalSpacing(10);
    pLayout->setContentsMargins(10, 10, 10, 10);
    pLayout->addWidget(pTitle, 0, 0, 1, 2, Qt::AlignCenter);
    pLayout->addWidget(m_pErrorLabel, 1, 0, 1, 2);
    pLayout->addWidget(m_pAccountEdit, 2, 0, 1, 2);
    pLayout->addWidget(m_pPasswordEdit, 3, 0, 1, 2);
    pLayout->addWidget(m_pRememberBox, 5, 0, Qt::AlignLeft | Qt::AlignVCenter);
    pLayout->addWidget(m_pAutoLoginBox, 5, 1, Qt::AlignRight | Qt::AlignVCenter);
    pLayout->addWidget(m_pLoginButton, 6, 0, 1, 2);
    pLayout->addWidget(m_pForgotLabel, 7, 0, Qt::AlignLeft);
    pLayout->addWidget(m_pRegisterLabel, 7, 1, Qt::AlignRight);
    setStyleSheet(QString::fromLatin1(kStyleSheet));

    // The remembered values are read once, when the window is built; a row written later by
    // RecordUserInformation does not change the fields of this window.
    const KVRRememberedLogin remembered;
    m_pAccountEdit->setText(remembered.GetUserName());
    m_pPasswordEdit->setText(remembered.GetPassword());
    m_pRememberBox->setChecked(remembered.IsRememberPassword());
    m_pAutoLoginBox->setChecked(remembered.IsAutoLogin());
    // Has to follow the setChecked calls above, or the remembered state would tick the box again.
    // With the box off and disabled, SlotLogIn passes 0 for remembering the password.
    if (!KVRSecretStore::Instance()->IsAvailable()) {
        m_pRememberBox->setChecked(false);
        m_pRememberBox->setEnabled(false);
        m_pRememberBox->setToolTip(QStringLiteral("系统密钥环不可用，无法记住密码"));
    }

    connect(m_pLoginButton, &QPushButton::released, this, &KVRLogInDialog::SlotLogIn);
    connect(m_pForgotLabel, &KVRClickedLabel::Clicked, this, &KVRLogInDialog::SlotForgotPWD);
    connect(m_pRegisterLabel, &KVRClickedLabel::Clicked, this, &KVRLogInDialog::SlotRegister);
}

KVRLogInDialog::~KVRLogInDialog() = default;

// Without a tool SlotLogIn only writes a debug line and returns, with no message for the user.
void KVRLogInDialog::SetLoginTool(KVRLoginTool* pLoginTool)
{
    m_pLoginTool = pLoginTool;
}

void KVRLogInDialog::ShowError(const QString& strText)
{
    m_pErrorLabel->show();
    m_pErrorLabel->setText(strText);
}

// Shows a result that came from outside this window. It leaves m_nLoginResult alone, so closing
// still asks as if no attempt had been made here. A value without a case hides the line and clears
// its text.
void KVRLogInDialog::ShowLoginError(int nResult)
{
    m_pErrorLabel->show();
    switch (nResult) {
    case LogInUserUnknown:
        m_pErrorLabel->setText(QStringLiteral("用户名不存在"));
        break;
    case LogInRefused:
        m_pErrorLabel->setText(QStringLiteral("密码错误"));
        break;
    case LogInServerError:
        m_pErrorLabel->setText(QStringLiteral("服务器错误, 请尝试重新登录"));
        break;
    case LogInTimedOut:
        m_pErrorLabel->setText(QStringLiteral("登录超时, 请尝试重新登录"));
        break;
    default:
        m_pErrorLabel->hide();
        m_pErrorLabel->setText(QString());
        break;
    }
}

void KVRLogInDialog::RecordUserInformation(const QString& strAccount, const QString& strPassword,
                                           int nRememberPassword, int nAutoLogin)
{
    KVRRememberedLogin::RecordUser(strAccount, strPassword, nRememberPassword, nAutoLogin);
}

void KVRLogInDialog::SlotLogIn()
{
    // The login waits in a nested loop: a second click meanwhile must not start another attempt.
    if (m_bLoggingIn)
        return;
    const QString strAccount = m_pAccountEdit->text();
    const QString strPassword = m_pPasswordEdit->text();
    // Either field being empty is enough to stop, and the tool is not called.
    if (strAccount.isEmpty() || strPassword.isEmpty()) {
        ShowError(QStringLiteral("您输入的用户名或密码为空"));
        return;
    }
    if (!m_pLoginTool) {
        qDebug() << QStringLiteral("LoginTool为空");
        return;
    }
    // No address, no request: nothing could time out.
    if (KVROnlineSettings::ServiceApiBaseUrl().isEmpty()) {
        ShowError(QStringLiteral("未设置账号服务地址，无法登录"));
        return;
    }

    // The flag and the disabled button cover just the wait; both are reset before the result is
    // looked at, so each error return below leaves the window ready for another attempt.
    m_bLoggingIn = true;
    m_pLoginButton->setEnabled(false);
    KVRLogInResult result = KVRLogInResult(m_nLoginResult);
    QString strToken;
    const bool bAnswered = m_pLoginTool->Login(strAccount, strPassword, result, strToken);
    // Stored before the checks below, because closeEvent reads it, also when the close comes from
    // the end of this method.
    m_nLoginResult = result;
    m_pLoginButton->setEnabled(true);
    m_bLoggingIn = false;

    // Emitted for each attempt that reached the tool, whether it succeeded or not. The early
    // returns above record nothing.
    emit SignalRecordUserOperation(QStringLiteral("0015"), QString(), QString());
    // No answer counts as a timeout, whatever the result variable holds.
    if (!bAnswered) {
        ShowError(QStringLiteral("登录超时, 请尝试重新登录"));
        return;
    }
    switch (m_nLoginResult) {
    case LogInSucceeded:
        break;
    case LogInUserUnknown:
        ShowError(QStringLiteral("用户名不存在"));
        return;
    case LogInRefused:
        ShowError(QStringLiteral("用户名或者密码错误"));
        return;
    case LogInTimedOut:
        ShowError(QStringLiteral("登录超时, 请尝试重新登录"));
        return;
    default:
        // Also an answer that decided nothing: no login without the service's yes.
        ShowError(QStringLiteral("服务器错误, 请尝试重新登录"));
        return;
    }

    // The globals are set before the signals, so a directly connected slot that reads them already
    // finds the new login.
    g_strUserName = strAccount;
    g_strPassword = strPassword;
    g_strUserToken = strToken;
    g_bLoggedIn = true;
    emit SignalSetLoginStatus(true);
    emit SignalLogIned(m_nLoginResult, strAccount);
    RecordUserInformation(strAccount, strPassword, m_pRememberBox->isChecked() ? 1 : 0,
                          m_pAutoLoginBox->isChecked() ? 1 : 0);
    // The close passes through closeEvent, which lets it go without a question once a non-zero
    // result is stored.
    close();
}

void KVRLogInDialog::OpenWebPage(const QString& strName, const QString& strOperation)
{
    // The list is kept for later clicks. If fetching left it empty, the next click fetches again.
    if (m_webUrls.isEmpty()) {
        KVROptionsConfigTool tool;
        tool.GetWebUrlConfig(m_webUrls);
    }
    QString strUrl;
    // The first entry with exactly this name wins, upper and lower case included. A name that is
    // not in the list leaves the address empty: nothing opens, but the operation is still
    // recorded.
    for (const KVRWebUrlItem& item : qAsConst(m_webUrls)) {
        if (item.Name == strName) {
            strUrl = item.URL;
            break;
        }
    }
    // The list comes from a server: only web addresses are opened.
    if (!strUrl.isEmpty())
        KVRWebLink::Open(strUrl);
    emit SignalRecordUserOperation(strOperation, QString(), QString());
}

void KVRLogInDialog::SlotForgotPWD()
{
    OpenWebPage(QStringLiteral("psdReminder"), QStringLiteral("0016"));
}

void KVRLogInDialog::SlotRegister()
{
    OpenWebPage(QStringLiteral("register"), QStringLiteral("0017"));
}

void KVRLogInDialog::closeEvent(QCloseEvent* event)
{
    // The result is 0 until an attempt stores another value, and only then is the user asked.
    if (m_nLoginResult != 0) {
        QDialog::closeEvent(event);
        return;
    }
    QMessageBox box(this);
    box.setWindowTitle(QStringLiteral("提示"));
    box.setText(QStringLiteral("您尚未登录，确定关闭？"));
    QAbstractButton* pYes = box.addButton(QStringLiteral("确定"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("取消"), QMessageBox::NoRole);
    // Only the confirming button closes the window. Any other way of ending the question ignores
    // the event, which keeps the window open with its input.
    if (KVRPrompt::Exec(box) == pYes)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

} // namespace KVR
