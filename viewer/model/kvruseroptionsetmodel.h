#pragma once

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

namespace KVR {

// The user options: rows (name, defaultvalue, uservalue) of the table "optionsset" in the user
// configuration database. Every model shares the one process-wide connection.
class KVRUserOptionSetModel : public QObject
{
    Q_OBJECT

public:
    explicit KVRUserOptionSetModel(QObject* parent = nullptr);
    // A model on a given connection instead of the process-wide one.
    explicit KVRUserOptionSetModel(const QSqlDatabase& db, QObject* parent = nullptr);

    bool CheckOptionExist(const QString& name);
    // Creates the table and one row per entry (the default as both values). False, logged,
    // when there is no usable connection or the table cannot be created.
    bool CreateTable(QHash<QString, QString>& defaults);
    QSqlDatabase GetDataBase() const;
    void FlushDataBase();
    // The row's uservalue; value is left unchanged when there is no row.
    void SelectUserOptionsValue(const QString& name, QString& value);
    // Sets uservalue of the rows with that name; a name without a row changes nothing.
    void UpdateUserOptionsSet(const QString& name, const QString& value);

private:
    QSqlDatabase m_db;
};

} // namespace KVR
