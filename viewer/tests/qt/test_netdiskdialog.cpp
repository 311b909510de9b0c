// The netdisk resource link: the usage record, and only web addresses are opened.
#include "dialog/kvrbaidudiskresourcedialog.h"

#include "dialogprobe.h"
#include "qtmessagerecorder.h"
#include "urlopenrecorder.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace KVR;

TEST(NetdiskDialog, OpensOnlyWebAddressesAndAlwaysRecordsAndCloses)
{
    const struct
    {
        const char* address;
        bool opened;
    } cases[] = {
        {"https://pan.example.com/s/1abc?pwd=x1", true},
        {"HTTP://pan.example.com/s/2", true},
        {"file:///etc/passwd", false},
        {"ftp://pan.example.com/s/3", false},
        {"smb://host/share", false},
        {"/usr/bin/xterm", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // Recorders are made afresh for each case, so each list starts empty. "/usr/bin/xterm" and
        // the empty address have no scheme that a recorder listens to; for those the log message
        // is the firmer evidence of a refusal.
        UrlOpenRecorder http("http");
        UrlOpenRecorder https("https");
        UrlOpenRecorder file("file");
        UrlOpenRecorder ftp("ftp");
        UrlOpenRecorder smb("smb");
        TestSupport::QtMessageRecorder log;

        // The pointer turns null when the dialog is destroyed, which is how the end of the loop
        // sees that closing also deletes it.
        QPointer<KVRBaiduDiskResourceDialog> dialog = new KVRBaiduDiskResourceDialog(nullptr);
        dialog->SetHeadline("headline");
        dialog->SetMessage("message");
        dialog->SetUrl(c.address);
        dialog->SetResourceName(QString::fromUtf8("全国地形"));
        dialog->show();
        const QStringList texts = LabelTexts(dialog);
        EXPECT_TRUE(texts.contains("headline") && texts.contains("message"));

        // Connected before the click, because the record is sent while the click is handled.
        QList<QStringList> records;
        QObject::connect(dialog, &KVRBaseDialog::SignalRecordUserOperation,
            [&records](QString operation, QString status, QString target) {
                records.append({operation, status, target});
            });
        QPushButton* button = FindButton(dialog, QString::fromUtf8("前往百度网盘下载页"));
        ASSERT_NE(button, nullptr);
        button->click();
        // The deletion is deferred, so it has to be run here before the pointer is tested.
        RunDeferredDeletes();

        // Joining the lists also catches an address that went out under an unexpected scheme.
        const QList<QUrl> opened = http.Opened() + https.Opened() + file.Opened() + ftp.Opened() + smb.Opened();
        if (c.opened)
            EXPECT_EQ(opened, QList<QUrl>{QUrl(c.address, QUrl::TolerantMode)});
        else
            EXPECT_TRUE(opened.isEmpty());
        EXPECT_EQ(log.CountContaining(QString::fromUtf8("不打开")), c.opened ? 0 : 1) << log.Text().toStdString();
        // The same single record is expected whether the address was opened or refused.
        EXPECT_EQ(records, (QList<QStringList>{{"0220", "", QString::fromUtf8("全国地形")}}));
        EXPECT_TRUE(dialog.isNull());
    }
}
