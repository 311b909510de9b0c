#include "dialog/kvranalysisoptionsetdialog.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>

#include "ekglobe3dscene.h"
#include "ekviewenvelopeanalysis.h"
#include "engine/kvrengine.h"

namespace KVR {

namespace {

QDoubleSpinBox* HeightBox(QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(0.0, 10000.0);
    box->setSuffix(QStringLiteral(" 米"));
    box->setValue(3.0);
    return box;
}

} // namespace

KVRAnalysisOptionSetDialog::KVRAnalysisOptionSetDialog(KVREngine* pEngine, QWidget* parent)
    : QDialog(parent)
    , m_pEngine(pEngine)
    , m_pViewshedHeight(HeightBox(this))
    , m_pRadarHeight(HeightBox(this))
{
    setWindowTitle(QStringLiteral("分析设置"));
    setWindowFlags(Qt::WindowFlags(0x8000007));
    setFixedSize(300, 100);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("可视域分析基准点高度"), m_pViewshedHeight);
    form->addRow(QStringLiteral("雷达分析基准点高度"), m_pRadarHeight);
    auto* applyButton = new QPushButton(QStringLiteral("应用"), this);
    auto* closeButton = new QPushButton(QStringLiteral("关闭"), this);
    connect(applyButton, &QPushButton::clicked, this, &KVRAnalysisOptionSetDialog::SlotApply);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(applyButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

double KVRAnalysisOptionSetDialog::GetViewshedHeight() const
{
    return m_pViewshedHeight->value();
}

double KVRAnalysisOptionSetDialog::GetRadarHeight() const
{
    return m_pRadarHeight->value();
}

void KVRAnalysisOptionSetDialog::SlotApply()
{
    if (!m_pEngine || !m_pEngine->scene)
        return;
    m_pEngine->scene->GetViewshedAnalysis()->SetCenterHeight(GetViewshedHeight());
    m_pEngine->scene->GetViewEnvelopeAnalysis()->SetCenterHeight(GetRadarHeight());
}

} // namespace KVR
