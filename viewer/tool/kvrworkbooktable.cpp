#include "tool/kvrworkbooktable.h"

#include "tool/kvrexcelengine.h"

#include <QDebug>

#include <exception>

namespace KVR {

bool ReadWorkbookToTable(KVRExcelEngine& engine, const QString& strPath, QTableWidget* pTable)
{
    try {
        if (!engine.OpenFile(strPath, 1, false) || !engine.ReadDataToTable(pTable))
            return false;
        engine.Close();
        return true;
    } catch (const std::exception&) {
        qDebug() << QStringLiteral("加载Excel组件读取数据时出现异常");
        return false;
    }
}

} // namespace KVR
