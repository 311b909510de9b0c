// The update roads after the welcome page: forced, full package and incremental package.
#include "window/kvrmainwindow.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "dialog/kvrprompt.h"
#include "dialog/kvrupdatedialog.h"
#include "tool/kvrfiletool.h"
#include "tool/kvrupdatetool.h"
#include "window/kvrprocessexit.h"
#include "window/kvrupdateinfo.h"

namespace KVR {

namespace {

// What tells the full and the incremental road apart.
struct PackageRoad
{
    QString KVRUpdateInfo::*path;
    QString KVRUpdateInfo::*hash;
    const char* packageType;
    const char* presentLog;
    const char* differentLog;
    const char* equalLog;
    const char* missingLog;
};

const PackageRoad kFullRoad = {&KVRUpdateInfo::Path, &KVRUpdateInfo::NowVersionHash, "0",
    "完整更新文件已下载", "完整更新文件的MD5比对不一致，重新下载", "完整更新文件的MD5比对一致，提示更新",
    "完整更新文件不存在，准备下载"};
const PackageRoad kIncrementalRoad = {&KVRUpdateInfo::ExePath, &KVRUpdateInfo::NowExeHash, "1",
    "增量更新文件已下载", "增量更新文件的MD5比对不一致，重新下载", "增量更新文件的MD5比对一致，提示更新",
    "增量更新文件不存在，准备下载"};

// Prompts for a package already here with the right MD5, else lets the updater fetch it.
void UpdateFromPackage(KVRUpdateInfo& info, const PackageRoad& road, KVRUpdateTool* pUpdateTool, QWidget* parent)
{
    const QString& strPackage = info.*road.path;
    // Only a file counts: a path without a third part would name the program folder itself.
    const QString strLocal = QCoreApplication::applicationDirPath() + '/' + strPackage.section('/', 2, 2);
    if (!QFileInfo(strLocal).isFile()) {
        qDebug().noquote() << QString::fromUtf8(road.missingLog);
        pUpdateTool->StartUpdateExe(strPackage, QStringLiteral("1"), true);
        return;
    }

    qDebug().noquote() << QString::fromUtf8(road.presentLog);
    if (KVRFileTool::GetFileMd5(strLocal) != info.*road.hash) {
        qDebug().noquote() << QString::fromUtf8(road.differentLog);
        pUpdateTool->StartUpdateExe(strPackage, QStringLiteral("1"), false);
        return;
    }

    qDebug().noquote() << QString::fromUtf8(road.equalLog);
    info.UpdateMode = QStringLiteral("2");
    info.PackageType = QString::fromLatin1(road.packageType);
    // The dialog deletes itself when it closes.
    auto* pDialog = new KVRUpdateDialog(parent);
    pDialog->SetUpdateInfo(info);
    pDialog->exec();
}

} // namespace

void KVRMainWindow::ForceUpdate(KVRUpdateInfo& info)
{
    qDebug().noquote() << QStringLiteral("当前版本低于最小版本要求，准备强制更新到最新版本");
    QMessageBox box(this);
    box.setWindowFlags(Qt::Drawer);
    box.setWindowTitle(QStringLiteral("提示"));
    box.setText(QStringLiteral("当前版本不可用，请升级到最新版本。"));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::Cancel);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("确定"));
    box.setEscapeButton(QMessageBox::Cancel);
    box.button(QMessageBox::Cancel)->hide();
    box.setDefaultButton(QMessageBox::Yes);
    QAbstractButton* clicked = KVRPrompt::Exec(box);
    if (clicked && clicked == box.button(QMessageBox::Yes)) {
        info.PackageType = QStringLiteral("0");
        info.UpdateMode = QStringLiteral("0");
        KVRUpdateTool tool;
        tool.StartUpdateExe(info.Path, info.UpdateMode, false);
        return;
    }
    KVRProcessExit::Exit(0);
}

void KVRMainWindow::FullUpdate(KVRUpdateInfo& info)
{
    UpdateFromPackage(info, kFullRoad, m_pUpdateTool, this);
}

void KVRMainWindow::IncrementalUpdate(KVRUpdateInfo& info)
{
    UpdateFromPackage(info, kIncrementalRoad, m_pUpdateTool, this);
}

} // namespace KVR
