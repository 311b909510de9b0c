/*
 * Holds a model's path, rotation and scale for a host and converts the field texts to numbers on
 * demand. It changes no feature itself: a chosen file goes into the path field, whose textChanged
 * tells the host.
 */
#include "widget/kvrmodelpathinfo.h"

#include "dialog/kvrprompt.h"
#include "tool/kvrlastopenfilepath.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace KVR {

KVRModelPathInfo::KVRModelPathInfo(QWidget* parent, KVREngine* engine)
    : QWidget(parent)
    , m_pEngine(engine)
{
    // The fields must exist before the button is connected; the height-mode row lands below their
    // stretch.
    QVBoxLayout* layout = CreateFields(this);
    layout->addLayout(CreateHeightModeRow(this));
    connect(GetSelectButton(), &QPushButton::released, this, &KVRModelPathInfo::SlotSelectModelPath);
}

double KVRModelPathInfo::GetRotateX() const
{
    return NumberOf(GetRotateXEdit()->text());
}

double KVRModelPathInfo::GetRotateY() const
{
    return NumberOf(GetRotateYEdit()->text());
}

double KVRModelPathInfo::GetRotateZ() const
{
    return NumberOf(GetRotateZEdit()->text());
}

double KVRModelPathInfo::GetScale() const
{
    return NumberOf(GetScaleEdit()->text());
}

void KVRModelPathInfo::SlotSelectModelPath()
{
    const QString path = KVRPrompt::GetOpenFileName(this, QStringLiteral("打开"), GetLastOpenFilePath(),
        QStringLiteral("支持格式(*.gcm *.3ds *.obj);;(*.gcm);;(*.3ds);;(*.obj)"));
    if (path.isEmpty())
        return;
    SetLastOpenFilePath(path);
    // Choosing the path already shown raises no textChanged, so hosts hear nothing then.
    GetPathEdit()->setText(path);
}

} // namespace KVR
