#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace KVR {

class AutoCompleteLineEdit;

// The keyword input of the search tabs: an auto-completing line edit that expands, with its
// icon at the left, focus by click only, and a hidden clear button inside it at the right.
struct KVRSearchInput
{
    AutoCompleteLineEdit* input = nullptr;
    QPushButton* clearButton = nullptr;
};

KVRSearchInput NewSearchInput(const QString& strObjectName, const QString& strIconPath, QWidget* parent);
// A borderless 22 x 22 button showing the picture, with a pointing hand.
QPushButton* NewSearchImageButton(const QString& strImagePath, const QString& strTip, QWidget* parent);

} // namespace KVR
