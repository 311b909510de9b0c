#pragma once

#include <QHash>
#include <QString>

namespace KVR {

// The catalogue of usage-record codes: operation code -> action name, status code -> outcome
// word. Records carry codes only; the names stay here for whoever reads the logs.
class KVROperationCodeTable
{
public:
    KVROperationCodeTable();

    const QHash<QString, QString>& GetOperationNames() const { return m_hashOperationNames; }
    const QHash<QString, QString>& GetResultWords() const { return m_hashResultWords; }

private:
    QHash<QString, QString> m_hashOperationNames;
    QHash<QString, QString> m_hashResultWords;
};

} // namespace KVR
