/*
 * Offers a new viewer version to the user and hands the chosen package to KVRUpdateTool. The
 * constructor only builds empty widgets, so SetUpdateInfo has to run before the dialog is of use:
 * it fills the labels and the log and keeps the record that the other methods consult. Cancelling
 * passes through BeforeClose, which lets the dialog go only when IsMandatory says the update may
 * be skipped. The update button starts the updater with the path that PackageOf picks from the
 * same record.
 */
#include "dialog/kvrupdatedialog.h"

#include "dialog/kvrprompt.h"
#include "tool/kvronlinesettings.h"
#include "tool/kvrupdatetool.h"
#include "widget/kvrlabel.h"
#include "widget/kvrpushbutton.h"

#include <QDebug>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace KVR {

KVRUpdateDialog::KVRUpdateDialog(QWidget* parent)
    : KVRBaseDialog(parent)
{
    SetTitle(QStringLiteral("更新提示"));
    setFixedSize(380, 380);

    m_pQuestionLabel = new KVRLabel(QStringLiteral("OrvantaViewer发现新版本，您需要立即更新吗？"), this);
    m_pCurrentVersionLabel = new KVRLabel(this);
    m_pNewVersionLabel = new KVRLabel(this);
    m_pLogEdit = new QTextEdit(this);
    m_pLogEdit->setReadOnly(true);
    m_pCancelButton = new KVRPushButton(QStringLiteral("取消"), this);
    m_pUpdateButton = new KVRPushButton(QStringLiteral("更新"), this);
    m_pLogButton = new KVRPushButton(QStringLiteral("详细日志"), this);
    m_pLogButton->setToolTip(QStringLiteral("在您的默认浏览器中打开详细更新日志"));
    m_pLogButton->setCursor(Qt::PointingHandCursor);

    QHBoxLayout* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(m_pCancelButton);
    buttons->addStretch(1);
    buttons->addWidget(m_pUpdateButton);
    buttons->addStretch(1);
    buttons->addWidget(m_pLogButton);
    buttons->addStretch(1);

    QVBoxLayout* content = new QVBoxLayout();
    content->setContentsMargins(20, 5, 20, 5);
    content->addSpacing(10);
    content->addWidget(m_pQuestionLabel);
    content->addSpacing(10);
    content->addWidget(m_pCurrentVersionLabel);
    content->addWidget(m_pNewVersionLabel);
    content->addSpacing(10);
    content->addWidget(m_pLogEdit);
    content->addSpacing(25);
    content->addLayout(buttons);
    content->addStretch();
    AddContentLayout(content);

    connect(m_pCancelButton, &QPushButton::clicked, this, &KVRUpdateDialog::SlotCancelUpdate);
    connect(m_pUpdateButton, &QPushButton::clicked, this, &KVRUpdateDialog::SlotUpdateViewer);
    connect(m_pLogButton, &QPushButton::clicked, this, &KVRUpdateDialog::SlotOpenUpdateLog);
}

// The record is stored first because BeforeClose and SlotUpdateViewer read it long after this
// call. QTextEdit::setText guesses between plain text and HTML, so a log with markup is shown
// formatted.
void KVRUpdateDialog::SetUpdateInfo(const KVRUpdateInfo& info)
{
    m_updateInfo = info;
    m_pCurrentVersionLabel->setText(QStringLiteral("当前版本:%1").arg(m_updateInfo.CurrentVersion));
    m_pNewVersionLabel->setText(QStringLiteral("最新版本:%1").arg(m_updateInfo.NowVersion));
    m_pLogEdit->setText(m_updateInfo.UpdateLog);
    if (IsMandatory(m_updateInfo))
        m_pCancelButton->hide();
}

bool KVRUpdateDialog::BeforeClose()
{
    if (!IsMandatory(m_updateInfo))
        return true;
    KVRPrompt::Information(this, QStringLiteral("提示"),
        QStringLiteral("本次更新较为重要，请点击更新按钮完成本次更新，否则程序无法继续使用"));
    return false;
}

bool KVRUpdateDialog::IsMandatory(const KVRUpdateInfo& info)
{
    // The whole text has to match apart from case: "False" makes the update mandatory, while an
    // empty string or "0" leaves it optional.
    return info.CanJump.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
}

QString KVRUpdateDialog::PackageOf(const KVRUpdateInfo& info)
{
    // ok tells a parsed zero from a failed parse, though both choose Path: "1" gives ExePath,
    // while "0", "abc" and an empty string give Path.
    bool ok = false;
    const qlonglong choice = info.PackageType.toLongLong(&ok);
    return ok && choice != 0 ? info.ExePath : info.Path;
}

void KVRUpdateDialog::SlotCancelUpdate()
{
    if (BeforeClose())
        accept();
    else
        emit rejected();
}

void KVRUpdateDialog::SlotUpdateViewer()
{
    KVRUpdateTool tool;
    tool.StartUpdateExe(PackageOf(m_updateInfo), m_updateInfo.UpdateMode, false);
}

void KVRUpdateDialog::SlotOpenUpdateLog()
{
    const QString base = KVROnlineSettings::UpdateServerBaseUrl();
    if (base.isEmpty()) {
        qWarning().noquote() << QStringLiteral("没有配置更新服务器地址，无法打开详细更新日志");
        return;
    }
    // The path is appended without a separator, so the configured base has to end with a slash.
    QDesktopServices::openUrl(QUrl(base + QStringLiteral("Welcome/WelcomeInfo.html")));
}

} // namespace KVR
