/*
 * Connects the spreadsheet engine and the file dialog to the table windows: one function picks a
 * file and prepares the path field and progress bar, the other loads the first sheet.
 */
#include "tool/kvrworkbooktable.h"

#include "dialog/kvrprompt.h"
#include "tool/kvrexcelengine.h"
#include "tool/kvrlastopenfilepath.h"
#include "widget/kvrprogressbar.h"

#include <QDebug>
#include <QLineEdit>

#include <exception>

namespace KVR {

bool ReadWorkbookToTable(KVRExcelEngine& engine, const QString& strPath, QTableWidget* pTable,
                         WorkbookAfterRead after)
{
    try {
        // The read is tried only after a successful open; either failure returns false.
        if (!engine.OpenFile(strPath, 1, false) || !engine.ReadDataToTable(pTable))
            return false;
        if (after == WorkbookAfterRead::Close)
            engine.Close();
        return true;
    } catch (const std::exception&) {
        qDebug() << QStringLiteral("加载Excel组件读取数据时出现异常");
        return false;
    }
}

QString ChooseWorkbookFile(QWidget* parent, QLineEdit* pPathEdit, KVRProgressBar* pProgressBar)
{
    const QString strPath = KVRPrompt::GetOpenFileName(parent, QStringLiteral("打开"), GetLastOpenFilePath(),
                                                       QStringLiteral("Excel Files(*.xls *.xlsx *.csv)"));
    // Cancelling leaves the path field, the remembered folder and the bar as they were.
    if (strPath.isEmpty())
        return strPath;
    pPathEdit->setText(strPath);
    SetLastOpenFilePath(strPath);
    pProgressBar->SetFinished(QStringLiteral("正在读取Excel文件，请稍候"));
    return strPath;
}

} // namespace KVR
