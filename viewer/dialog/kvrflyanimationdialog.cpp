#include "dialog/kvrflyanimationdialog.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace KVR {

KVRFlyAnimationDialog::KVRFlyAnimationDialog(KVREngine* pEngine, QWidget* parent)
    : KVRBaseDialog(parent)
    , m_pEngine(pEngine)
{
    SetTitle(QStringLiteral("视点飞行"));
    setModal(false);
    resize(300, 230);
    auto* layout = new QVBoxLayout;
    layout->addWidget(new QListWidget(this));
    AddContentLayout(layout);
}

bool KVRFlyAnimationDialog::BeforeClose()
{
    emit SignalSetGUIEnabled(true);
    return true;
}

} // namespace KVR
