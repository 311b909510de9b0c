#pragma once

#include "dialog/kvrfieldnamedialog.h"

#include <QStringList>

namespace KVR {

// Asks for the field whose values label the layer's features; "无" for no labels.
class KVRSetTextDialog : public KVRFieldNameDialog
{
    Q_OBJECT

public:
    explicit KVRSetTextDialog(QWidget* parent);

    // Appends "无", then the names.
    void SetFieldNames(const QStringList& names);

signals:
    void SignalSetText(const QString& strName);

protected:
    void SendName(const QString& name) override { emit SignalSetText(name); }
};

} // namespace KVR
