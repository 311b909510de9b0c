/*
 * Reads and writes the option rows through short-lived queries on the connection held in m_db.
 * Each method that runs SQL checks first that the connection is valid and then reports trouble by
 * a false result, a debug line or an untouched output argument. The table has to exist before
 * options can be read or updated, and both CreateTable and UpdateUserOptionsSet end with a flush.
 */
#include "model/kvruseroptionsetmodel.h"

#include "tool/kvruserconfigdbtool.h"

#include <QDebug>
#include <QSqlQuery>

namespace KVR {

KVRUserOptionSetModel::KVRUserOptionSetModel(QObject* parent)
    : QObject(parent)
    , m_db(KVRUserConfigDBTool::OpenDataBase())
{
}

KVRUserOptionSetModel::KVRUserOptionSetModel(const QSqlDatabase& db, QObject* parent)
    : QObject(parent)
    , m_db(db)
{
}

QSqlDatabase KVRUserOptionSetModel::GetDataBase() const
{
    return m_db;
}

void KVRUserOptionSetModel::FlushDataBase()
{
    KVRUserConfigDBTool::FlushDataBase();
}

// Walks the distinct names and stops at the first match. Without the table exec fails, and the
// answer is false just as for an unknown name.
bool KVRUserOptionSetModel::CheckOptionExist(const QString& name)
{
    if (!m_db.isValid())
        return false;
    QSqlQuery query(m_db);
    if (!query.exec("select *  from optionsset group by name"))
        return false;
    while (query.next()) {
        if (query.value(0).toString().toLocal8Bit() == name.toLocal8Bit())
            return true;
    }
    return false;
}

bool KVRUserOptionSetModel::CreateTable(QHash<QString, QString>& defaults)
{
    // Without a usable connection nothing can be stored; saying so keeps callers from
    // believing the options were written.
    if (!m_db.isValid()) {
        qDebug() << "创建用户配置文件失败";
        return false;
    }
    QSqlQuery create(m_db);
    // Fails when the table already exists, so the defaults are not inserted a second time.
    if (!create.exec("create table optionsset (name varchar(100), defaultvalue varchar(500),uservalue varchar(500))")) {
        qDebug() << "创建用户配置文件失败";
        return false;
    }
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        QSqlQuery insert(m_db);
        insert.prepare("insert into optionsset values (?, ?, ? )");
        insert.addBindValue(it.key());
        insert.addBindValue(it.value());
        insert.addBindValue(it.value());
        // A row that fails is logged and passed over; the remaining ones are still written and the
        // result stays true.
        if (!insert.exec())
            qDebug() << QString("写入%1配置失败").arg(it.key());
    }
    KVRUserConfigDBTool::FlushDataBase();
    return true;
}

void KVRUserOptionSetModel::SelectUserOptionsValue(const QString& name, QString& value)
{
    if (!m_db.isValid())
        return;
    QSqlQuery query(m_db);
    query.prepare("select name, defaultvalue, uservalue from optionsset where name = ?");
    query.addBindValue(name);
    if (!query.exec()) {
        qDebug() << "查询用户配置失败！";
        return;
    }
    // Takes the first matching row; index 2 is uservalue in the select list above.
    if (query.next())
        value = query.value(2).toString();
}

void KVRUserOptionSetModel::UpdateUserOptionsSet(const QString& name, const QString& value)
{
    if (!m_db.isValid())
        return;
    QSqlQuery query(m_db);
    query.prepare("update optionsset set uservalue = ? where name = ?");
    // The placeholders are positional: the value has to be bound before the name.
    query.addBindValue(value);
    query.addBindValue(name);
    if (!query.exec())
        qDebug() << "写入用户配置失败！";
    KVRUserConfigDBTool::FlushDataBase();
}

} // namespace KVR
