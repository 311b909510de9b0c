/*
 * Asks for a projection code and passes it on as text through a signal. Both buttons close the
 * dialog with accept(), so the dialog result does not tell confirm from cancel; only the arrival
 * of SignalInputedEPSGCode does.
 */
#include "dialog/kvrinputepsgcodedialog.h"

#include "widget/kvrenteredlineedit.h"
#include "widget/kvrlabel.h"
#include "widget/kvrpushbutton.h"

#include <QHBoxLayout>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace KVR {

KVRInputEPSGCodeDialog::KVRInputEPSGCodeDialog(QWidget* parent)
    : KVRBaseDialog(parent)
    , m_pCodeEdit(new KVREnteredLineEdit(this))
{
    SetTitle(QStringLiteral("  输入EPSG投影代号"));
    setFixedSize(320, 150);
    // Offset from the parent's top-left corner: a parent at (100, 100) puts the dialog at (460,
    // 275). Without a parent the default placement applies.
    if (parent)
        move(parent->pos() + QPoint(360, 175));

    // Shorter codes stay acceptable as intermediate input, so they can still be submitted.
    m_pCodeEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d{4,5}$")), m_pCodeEdit));
    auto* okButton = new KVRPushButton(QStringLiteral("确定"), this);
    auto* cancelButton = new KVRPushButton(QStringLiteral("取消"), this);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(okButton);
    buttonRow->addWidget(cancelButton);
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(10, 0, 10, 10);
    layout->setSpacing(10);
    layout->addWidget(new KVRLabel(QStringLiteral("请输入你想使用的EPSG投影代号"), this));
    layout->addWidget(m_pCodeEdit);
    layout->addLayout(buttonRow);
    AddContentLayout(layout);

    connect(okButton, &QPushButton::released, this, &KVRInputEPSGCodeDialog::SlotSaveChanges);
    connect(m_pCodeEdit, &KVREnteredLineEdit::entered, this, &KVRInputEPSGCodeDialog::SlotSaveChanges);
    connect(cancelButton, &QPushButton::released, this, &KVRInputEPSGCodeDialog::SlotCancelChanges);
}

// Emits before closing, so directly connected receivers run while the dialog is still open. The
// text is neither parsed nor checked here, so receivers must cope with an empty one.
void KVRInputEPSGCodeDialog::SlotSaveChanges()
{
    emit SignalInputedEPSGCode(m_pCodeEdit->text());
    accept();
}

void KVRInputEPSGCodeDialog::SlotCancelChanges()
{
    accept();
}

} // namespace KVR
