#pragma once

#include <QLineEdit>

namespace KVR {

// Line edit in the kit style that turns Return and Enter into entered().
class KVREnteredLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit KVREnteredLineEdit(const QString& text, QWidget* parent = nullptr);
    explicit KVREnteredLineEdit(QWidget* parent = nullptr);

signals:
    void entered();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace KVR
