#pragma once

#include <QWidget>

class QLineEdit;
class QObject;
class QValidator;

namespace KVR {

// Signed decimal degrees; shared with the height field.
QValidator* NewDecimalCoordinateValidator(QObject* parent);

// The decimal-degree fields of the fly-to dialog.
class XiaoShuTab : public QWidget
{
    Q_OBJECT
public:
    explicit XiaoShuTab(QWidget* parent = nullptr);
    QLineEdit* m_pLonEdit;
    QLineEdit* m_pLatEdit;
};

// Degrees and decimal minutes.
class DuFenTab : public QWidget
{
    Q_OBJECT
public:
    explicit DuFenTab(QWidget* parent = nullptr);
    QLineEdit* m_pLonDegreeEdit;
    QLineEdit* m_pLonMinuteEdit;
    QLineEdit* m_pLatDegreeEdit;
    QLineEdit* m_pLatMinuteEdit;
};

// Degrees, minutes and decimal seconds.
class DuFenMiaoTab : public QWidget
{
    Q_OBJECT
public:
    explicit DuFenMiaoTab(QWidget* parent = nullptr);
    QLineEdit* m_pLonDegreeEdit;
    QLineEdit* m_pLonMinuteEdit;
    QLineEdit* m_pLonSecondEdit;
    QLineEdit* m_pLatDegreeEdit;
    QLineEdit* m_pLatMinuteEdit;
    QLineEdit* m_pLatSecondEdit;
};

} // namespace KVR
