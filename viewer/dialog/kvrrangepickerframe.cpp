/*
 * Sets up a dialog as a modeless panel of fixed size around a range picker.
 */
#include "dialog/kvrrangepickerframe.h"

#include "dialog/kvrbasedialog.h"
#include "widget/kvrselectpolygonwidget.h"

#include <QVBoxLayout>

namespace KVR {

void KVRRangePickerFrame::Frame(KVRBaseDialog* dialog, KVRSelectPolygonWidget* picker, const QString& title)
{
    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(0);
    layout->addWidget(picker);
    // The stretch takes the spare height and keeps the picker at the top.
    layout->addStretch(10);
    dialog->AddContentLayout(layout);

    dialog->setWindowTitle(title);
    dialog->SetTitle(title);
    // It stays open beside the 3D view while the user works there.
    dialog->setModal(false);
    dialog->setFixedSize(325, 120);
    // A parent at (200, 100) puts the dialog at (300, 400).
    if (QWidget* parent = dialog->parentWidget())
        dialog->move(parent->pos() + QPoint(100, 300));
}

} // namespace KVR
