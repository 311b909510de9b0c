/*
 * Turns slider steps into the scene's terrain exaggeration, one step being 0.1. SetEngine loads
 * the current factor into the slider, and a changed value then takes the same path as a user's
 * move: update the text, write the factor to the render arguments and refresh the window.
 */
#include "dialog/kvrterrainstretchdialog.h"

#include "engine/kvrengine.h"

#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekrenderargs.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace KVR {

KVRTerrainStretchDialog::KVRTerrainStretchDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("地形夸张"));
    setAttribute(Qt::WA_DeleteOnClose);

    m_pSlider = new QSlider(Qt::Horizontal, this);
    m_pSlider->setRange(1, 100);
    m_pValueEdit = new QLineEdit(this);
    m_pValueEdit->setFixedWidth(30);
    m_pDefaultButton = new QPushButton(QStringLiteral("恢复默认"), this);

    QGroupBox* group = new QGroupBox(QStringLiteral("地形夸张倍数"), this);
    QHBoxLayout* valueRow = new QHBoxLayout(group);
    valueRow->addWidget(m_pSlider);
    valueRow->addWidget(m_pValueEdit);
    QHBoxLayout* buttonRow = new QHBoxLayout();
    buttonRow->addWidget(m_pDefaultButton);
    buttonRow->addStretch();
    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttonRow);

    connect(m_pDefaultButton, &QPushButton::released, this, &KVRTerrainStretchDialog::SlotDefaultOptionsSet);
    connect(m_pSlider, &QSlider::valueChanged, this, &KVRTerrainStretchDialog::SlotSetTerrainStretchValueLineEdit);
}

void KVRTerrainStretchDialog::SetEngine(KVREngine* pEngine)
{
    m_pEngine = pEngine;
    if (!m_pEngine || !m_pEngine->scene)
        return;
    const double dExaggeration = m_pEngine->scene->GetRenderArgs()->GetTerrainExaggerate();
    // A factor of 1.5 becomes step 15; rounding keeps a product just under a whole number from
    // losing a step. The slider clamps results outside its range to 1 or 100.
    m_pSlider->setValue(int(std::round(dExaggeration * 10.0)));
}

void KVRTerrainStretchDialog::SlotDefaultOptionsSet()
{
    m_pSlider->setValue(10);
    // Written explicitly because setValue emits nothing when the slider already stands at 10.
    m_pValueEdit->setText(QStringLiteral("1.00"));
}

void KVRTerrainStretchDialog::SlotSetTerrainStretchValueLineEdit(int nValue)
{
    const double dExaggeration = nValue * 0.1;
    m_pValueEdit->setText(nValue == 100 ? QStringLiteral("10") : QString::number(dExaggeration, 'f', 1));
    // Before an engine is set, the text still follows the slider.
    if (!m_pEngine || !m_pEngine->scene)
        return;
    m_pEngine->scene->GetRenderArgs()->SetTerrainExaggerate(dExaggeration);
    if (m_pEngine->window)
        m_pEngine->window->Refresh();
}

} // namespace KVR
