#include "dialog/kvrrealtimecontourspreviewdialog.h"

#include <QDoubleSpinBox>
#include <QFormLayout>

#include "ekggrid.h"
#include "ekglobe3dscene.h"
#include "engine/kvrengine.h"

namespace KVR {

namespace {

EKC::EKGGrid* Grid(KVREngine* engine)
{
    return engine && engine->scene ? engine->scene->GetRenderArgs()->GetGGrid() : nullptr;
}

} // namespace

KVRRealTimeContoursPreviewDialog::KVRRealTimeContoursPreviewDialog(QWidget* parent)
    : KVRBaseDialog(parent)
{
    SetTitle(QStringLiteral("等高线设置"));
    setModal(false);
    const char* const labels[CLASS_COUNT] = {"计曲线宽度", "首曲线宽度", "间曲线宽度", "助曲线宽度"};
    auto* form = new QFormLayout;
    for (int i = 0; i < CLASS_COUNT; ++i) {
        m_apWidth[i] = new QDoubleSpinBox(this);
        m_apWidth[i]->setRange(0.1, 10.0);
        m_apWidth[i]->setSingleStep(0.1);
        connect(m_apWidth[i], qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                [this, i](double width) { ApplyWidth(i, width); });
        form->addRow(QString::fromUtf8(labels[i]), m_apWidth[i]);
    }
    AddContentLayout(form);
}

void KVRRealTimeContoursPreviewDialog::SetEngine(KVREngine* pEngine)
{
    m_pEngine = nullptr;
    if (EKC::EKGGrid* grid = Grid(pEngine))
        for (int i = 0; i < CLASS_COUNT; ++i)
            m_apWidth[i]->setValue(grid->GetContourWidth(i));
    m_pEngine = pEngine;
}

void KVRRealTimeContoursPreviewDialog::ApplyWidth(int nClass, double dWidth)
{
    EKC::EKGGrid* grid = Grid(m_pEngine);
    if (!grid)
        return;
    const float width = float(dWidth);
    void (EKC::EKGGrid::*const setters[CLASS_COUNT])(float) = {
        &EKC::EKGGrid::SetIndexContourWidth, &EKC::EKGGrid::SetIntermediateContourWidth,
        &EKC::EKGGrid::SetHalfIntervalContourWidth, &EKC::EKGGrid::SetExtraContourWidth};
    (grid->*setters[nClass])(width);
    m_pEngine->scene->Refresh();
}

bool KVRRealTimeContoursPreviewDialog::BeforeClose()
{
    emit SignalSetGUIEnabled(true);
    return true;
}

} // namespace KVR
