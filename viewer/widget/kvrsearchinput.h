#pragma once

#include <QString>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace KVR {

class AutoCompleteLineEdit;

// The keyword row of the search tabs: an auto-completing line edit that expands, with its icon at
// the left, focus by click only and a hidden clear button inside it at the right, followed by the
// search ("搜索") and save ("保存") picture buttons.
struct KVRSearchInputRow
{
    AutoCompleteLineEdit* input = nullptr;
    QPushButton* clearButton = nullptr;
    QPushButton* searchButton = nullptr;
    QPushButton* saveButton = nullptr;
    QHBoxLayout* row = nullptr; // for the caller's layout to take
};

KVRSearchInputRow NewSearchInputRow(const QString& strObjectName, const QString& strIconPath, QWidget* parent);
// The grey status text beside the results, at the top left.
QLabel* NewSearchStatusLabel(QWidget* parent);

} // namespace KVR
