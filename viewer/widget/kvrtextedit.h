#pragma once

#include <QTextEdit>

namespace KVR {

// Text edit in the kit style, with a flat variant for read-only text on the dialog grey.
class KVRTextEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit KVRTextEdit(const QString& text, QWidget* parent = nullptr);
    explicit KVRTextEdit(QWidget* parent = nullptr);

    void SetFlatStyle();
};

} // namespace KVR
