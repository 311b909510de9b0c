/*
 * Lays out a centred label and read-only field, and turns a click on the field into a colour
 * choice that is stored, painted into the field and then announced by signal.
 */
#include "widget/kvrsetcolorwidget.h"

#include "dialog/kvrprompt.h"
#include "widget/kvrclickedlineedit.h"
#include "widget/kvrlabel.h"

#include <QHBoxLayout>

namespace KVR {

KVRSetColorWidget::KVRSetColorWidget(const QString& strLabel, bool bShowAlpha, QWidget* parent)
    : KVRBaseWidget(parent)
    , m_bShowAlpha(bShowAlpha)
{
    m_pLabel = new KVRLabel(strLabel, this);
    m_pLineEdit = new KVRClickedLineEdit(this);
    m_pLineEdit->setReadOnly(true);

    auto* pLayout = new QHBoxLayout();
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(10);
    pLayout->addStretch();
    pLayout->addWidget(m_pLabel);
    pLayout->addWidget(m_pLineEdit);
    pLayout->addStretch();
    setLayout(pLayout);

    connect(m_pLineEdit, &KVRClickedLineEdit::clicked, this, &KVRSetColorWidget::ChooseColor);
}

void KVRSetColorWidget::ChooseColor()
{
    const QColorDialog::ColorDialogOptions options =
        m_bShowAlpha ? QColorDialog::ShowAlphaChannel : QColorDialog::ColorDialogOptions();
    const QColor color = KVRPrompt::GetColor(m_color, this, QStringLiteral("选择颜色"), options);
    // An invalid colour leaves m_color, the field and the listeners untouched.
    if (!color.isValid())
        return;
    // Stored before the signal, so a slot that reads m_color already sees the new colour; the next
    // dialog is given it too.
    m_color = color;
    m_pLineEdit->SetBackgroundColor(color, true);
    emit SignalSelectedColor(color);
}

} // namespace KVR
