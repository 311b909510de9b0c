/*
 * Creates the path, rotation and scale fields on a host's panel and converts between numbers and
 * their text. CreateFields has to run before the setters and before a host uses the getters,
 * because the field pointers are null until then. The setters write through setText, so hosts
 * connected to textChanged hear them like typed input.
 */
#include "widget/kvrmodelpathfields.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>
#include <QVBoxLayout>

#include <cmath>

namespace KVR {

namespace {

QLineEdit* NumberField(QWidget* panel, const char* text)
{
    auto* field = new QLineEdit(QString::fromLatin1(text), panel);
    // The pattern allows an optional minus, digits and a fraction, so "-12.5" can be typed but
    // "1e5" cannot. Unfinished input such as "-" is still let through while typing and reaches
    // textChanged.
    field->setValidator(
        new QRegExpValidator(QRegExp(QStringLiteral("^-?\\d+(\\.\\d+)?$"), Qt::CaseSensitive), panel));
    return field;
}

} // namespace

void KVRModelPathFields::SetModelPath(QString path)
{
    m_pPathEdit->setText(path);
}

void KVRModelPathFields::SetRotation(double x, double y, double z)
{
    // The text is rounded, and a host that writes it back stores the rounded value: 12.3456
    // becomes 12.35. Each field that changes signals on its own.
    m_pRotateXEdit->setText(QString::number(x, 'f', 2));
    m_pRotateYEdit->setText(QString::number(y, 'f', 2));
    m_pRotateZEdit->setText(QString::number(z, 'f', 2));
}

void KVRModelPathFields::SetScale(double scale)
{
    m_pScaleEdit->setText(QString::number(scale, 'f', 6));
}

double KVRModelPathFields::NumberOf(const QString& text)
{
    const double value = text.toDouble();
    return std::isfinite(value) ? value : 0.0;
}

QVBoxLayout* KVRModelPathFields::CreateFields(QWidget* panel)
{
    m_pPathEdit = new QLineEdit(panel);
    m_pSelectButton = new QPushButton(QStringLiteral("选择模型"), panel);
    m_pRotateXEdit = NumberField(panel, "0.0");
    m_pRotateYEdit = NumberField(panel, "0.0");
    m_pRotateZEdit = NumberField(panel, "0.0");
    m_pScaleEdit = NumberField(panel, "1.0");

    auto* pathGroup = new QGroupBox(QStringLiteral("模型选择"), panel);
    auto* pathRow = new QHBoxLayout(pathGroup);
    pathRow->addWidget(new QLabel(QStringLiteral("模型路径:"), pathGroup));
    pathRow->addWidget(m_pPathEdit);
    pathRow->addWidget(m_pSelectButton);

    auto* rotationGroup = new QGroupBox(QStringLiteral("旋转"), panel);
    auto* rotationRow = new QHBoxLayout(rotationGroup);
    const std::pair<const char*, QLineEdit*> axes[] = {{"x:", m_pRotateXEdit}, {"y:", m_pRotateYEdit}, {"z:", m_pRotateZEdit}};
    for (const auto& [label, field] : axes) {
        rotationRow->addWidget(new QLabel(QString::fromLatin1(label), rotationGroup));
        rotationRow->addWidget(field);
        rotationRow->addStretch();
    }

    auto* scaleGroup = new QGroupBox(QStringLiteral("缩放"), panel);
    auto* scaleRow = new QHBoxLayout(scaleGroup);
    scaleRow->addWidget(new QLabel(QStringLiteral("缩放倍数:"), scaleGroup));
    scaleRow->addWidget(m_pScaleEdit);
    scaleRow->addStretch();

    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(pathGroup);
    layout->addWidget(rotationGroup);
    layout->addWidget(scaleGroup);
    layout->addStretch();
    // The layout is returned so that a host can append rows, which then land below the stretch at
    // the bottom of the panel.
    return layout;
}

} // namespace KVR
