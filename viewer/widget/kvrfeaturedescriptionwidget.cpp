/*
 * Shows a feature's description as plain text in an edit box that fills the widget, which deletes
 * itself when closed.
 */
#include "widget/kvrfeaturedescriptionwidget.h"

#include "ekfeature.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace KVR {

KVRFeatureDescriptionWidget::KVRFeatureDescriptionWidget(KVREngine* /*engine*/, QWidget* parent)
    : QWidget(parent)
    , m_pTextEdit(new QPlainTextEdit(this))
{
    auto* layout = new QVBoxLayout;
    layout->addWidget(m_pTextEdit);
    setLayout(layout);
    setAttribute(Qt::WA_DeleteOnClose);
}

void KVRFeatureDescriptionWidget::SlotGetFeature(EKC::EKFeature* pFeature)
{
    // A null feature leaves the previous text in place. The description bytes are read in the
    // system's local encoding.
    if (pFeature)
        m_pTextEdit->setPlainText(QString::fromLocal8Bit(pFeature->GetDescription().Cstr()));
}

} // namespace KVR
