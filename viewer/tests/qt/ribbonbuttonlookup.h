#pragma once

#include "widget/kvrribbonbutton.h"

#include <QString>
#include <QWidget>

// The ribbon button with this text below the widget, or null.
inline KVR::KVRRibbonButton* FindRibbonButton(const QWidget* parent, const QString& text)
{
    for (KVR::KVRRibbonButton* button : parent->findChildren<KVR::KVRRibbonButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}
