/*
 * Lays out a line edit between two labels and passes the user's typing on as a signal.
 */
#include "widget/kvrinputtextwidget.h"

#include "widget/kvrenteredlineedit.h"
#include "widget/kvrlabel.h"

#include <QHBoxLayout>

namespace KVR {

KVRInputTextWidget::KVRInputTextWidget(const QString& strLeading, const QString& strTrailing, QWidget* parent)
    : KVRBaseWidget(parent)
{
    m_pLeadingLabel = new KVRLabel(strLeading, this);
    m_pLineEdit = new KVREnteredLineEdit(this);
    m_pTrailingLabel = new KVRLabel(strTrailing, this);

    auto* pLayout = new QHBoxLayout();
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(10);
    pLayout->addStretch();
    pLayout->addWidget(m_pLeadingLabel);
    pLayout->addWidget(m_pLineEdit);
    pLayout->addWidget(m_pTrailingLabel);
    pLayout->addStretch();
    setLayout(pLayout);

    // textEdited stays silent on setText, so a listener can write a corrected value back without
    // triggering itself again.
    connect(m_pLineEdit, &QLineEdit::textEdited, this, &KVRInputTextWidget::SignalTextChanged);
}

} // namespace KVR
