#pragma once

#include "dialog/kvrfieldnamedialog.h"

#include <QStringList>

namespace KVR {

// Asks which attribute field to delete; the attribute table carries it out or refuses.
class KVRDelFieldDialog : public KVRFieldNameDialog
{
    Q_OBJECT

public:
    explicit KVRDelFieldDialog(QWidget* parent);

    // Appends the names to the box.
    void SetFieldNames(const QStringList& names);

signals:
    void SignalDelName(const QString& strName);

protected:
    void SendName(const QString& name) override { emit SignalDelName(name); }
};

} // namespace KVR
