#pragma once

#include <QString>

class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace KVR {

// The fields that the model path page and the model path widget share: the groups "模型选择"
// (path and "选择模型"), "旋转" (x, y, z) and "缩放", each number field with a validator of
// its own.
class KVRModelPathFields
{
public:
    void SetModelPath(QString path);
    // Two decimals each.
    void SetRotation(double x, double y, double z);
    // Six decimals.
    void SetScale(double scale);

    // Hosts listen to these fields' textChanged.
    QLineEdit* GetPathEdit() const { return m_pPathEdit; }
    QLineEdit* GetRotateXEdit() const { return m_pRotateXEdit; }
    QLineEdit* GetRotateYEdit() const { return m_pRotateYEdit; }
    QLineEdit* GetRotateZEdit() const { return m_pRotateZEdit; }
    QLineEdit* GetScaleEdit() const { return m_pScaleEdit; }
    QPushButton* GetSelectButton() const { return m_pSelectButton; }

    // A field's text as a number; 0 when it is none.
    static double NumberOf(const QString& text);

protected:
    KVRModelPathFields() = default;
    ~KVRModelPathFields() = default;

    // Makes the three groups on the panel and returns its vertical layout holding them and a stretch.
    QVBoxLayout* CreateFields(QWidget* panel);

private:
    QLineEdit* m_pPathEdit = nullptr;
    QPushButton* m_pSelectButton = nullptr;
    QLineEdit* m_pRotateXEdit = nullptr;
    QLineEdit* m_pRotateYEdit = nullptr;
    QLineEdit* m_pRotateZEdit = nullptr;
    QLineEdit* m_pScaleEdit = nullptr;
};

} // namespace KVR
