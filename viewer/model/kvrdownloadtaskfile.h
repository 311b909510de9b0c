#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace KVR {

// A saved download task (".ztsk"): text in sections separated by "======"; the first section is
// the kind ("TERRAIN" or "IMAGE"), a terrain task then gives its level and its type.
class KVRDownloadTaskFile
{
public:
    static KVRDownloadTaskFile Parse(const QByteArray& text);
    // One empty section when the file cannot be read or is too large to be a task.
    static KVRDownloadTaskFile Read(const QString& strPath);

    bool IsTerrain() const { return m_sections.first() == QLatin1String("TERRAIN"); }
    // Decimal numbers; 0 when missing or unreadable.
    int Level() const { return Number(1); }
    int Type() const { return Number(2); }

private:
    int Number(int nSection) const;

    QStringList m_sections{QString()};
};

} // namespace KVR
