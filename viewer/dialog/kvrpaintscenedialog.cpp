#include "dialog/kvrpaintscenedialog.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace KVR {

KVRPaintSceneDialog::KVRPaintSceneDialog(KVREngine* pEngine, QWidget* parent)
    : KVRBaseDialog(parent)
    , m_pEngine(pEngine)
{
    SetTitle(QStringLiteral("场景绘制"));
    setModal(false);
    // Sized up front: the tab places it by its width before it is shown.
    resize(420, 130);
    auto* tools = new QHBoxLayout;
    for (const char* text : {"绘制道路", "绘制地面", "绘制立面", "绘制建筑"})
        tools->addWidget(new QPushButton(QString::fromUtf8(text), this));
    AddContentLayout(tools);
}

bool KVRPaintSceneDialog::BeforeClose()
{
    emit SignalSetGUIEnabled(true);
    return true;
}

} // namespace KVR
