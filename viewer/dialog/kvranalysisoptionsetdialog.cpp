/*
 * Edits one view height shared by the viewshed and view envelope analyses. The constructor reads
 * the present height from the viewshed analysis alone, and SlotApplyAnalysisSet() writes the
 * entered one to both. An engine, scene or analysis that is missing is passed over.
 */
#include "dialog/kvranalysisoptionsetdialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ekglobe3dscene.h"
#include "ekviewenvelopeanalysis.h"
#include "ekviewshedanalysis.h"
#include "engine/kvrengine.h"

namespace KVR {

KVRAnalysisOptionSetDialog::KVRAnalysisOptionSetDialog(KVREngine* pEngine, QWidget* parent)
    : QDialog(parent)
    , m_pEngine(pEngine)
    , m_pHeightEdit(new QLineEdit(this))
{
    setFixedSize(300, 100);
    setWindowFlags(Qt::Drawer | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("可视域分析和雷达分析视高"));

    auto* heightRow = new QHBoxLayout;
    heightRow->setContentsMargins(5, 0, 5, 0);
    heightRow->addWidget(new QLabel(QStringLiteral("视高："), this));
    heightRow->addWidget(m_pHeightEdit);
    heightRow->addWidget(new QLabel(QStringLiteral("米"), this));
    auto* okButton = new QPushButton(QStringLiteral("确定"), this);
    auto* cancelButton = new QPushButton(QStringLiteral("取消"), this);
    okButton->setAutoDefault(false);
    cancelButton->setAutoDefault(false);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(20);
    buttonRow->addWidget(okButton);
    buttonRow->addWidget(cancelButton);
    buttonRow->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(heightRow);
    layout->addLayout(buttonRow);

    // Without a viewshed analysis the member's default of 3.0 is shown, as "3.00". The text has
    // two decimals, so confirming it unchanged stores the rounded value: 2.126 comes back as 2.13.
    if (m_pEngine && m_pEngine->scene && m_pEngine->scene->GetViewshedAnalysis())
        m_dViewHeight = m_pEngine->scene->GetViewshedAnalysis()->GetCenterHeight();
    m_pHeightEdit->setText(QString::number(m_dViewHeight, 'f', 2));

    // Connected by name at run time: renaming the slot still compiles, but the button would then
    // do nothing.
    connect(okButton, SIGNAL(released()), this, SLOT(SlotApplyAnalysisSet()));
    connect(cancelButton, SIGNAL(released()), this, SLOT(close()));
}

void KVRAnalysisOptionSetDialog::SlotApplyAnalysisSet()
{
    m_dViewHeight = m_pHeightEdit->text().toDouble();
    if (m_dViewHeight > 0.0 && m_pEngine && m_pEngine->scene) {
        if (EKC::EKViewEnvelopeAnalysis* envelope = m_pEngine->scene->GetViewEnvelopeAnalysis())
            envelope->SetCenterHeight(m_dViewHeight);
        if (EKC::EKViewshedAnalysis* viewshed = m_pEngine->scene->GetViewshedAnalysis())
            viewshed->SetCenterHeight(m_dViewHeight);
    }
    close();
}

} // namespace KVR
