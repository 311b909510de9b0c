#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace KVR {

class KVRClickedLabel;

// The parts that the rows of the place search and the route planning lists share: a
// word-wrapped label ("ClickedLabel"), a collect button ("CollectButton", tool tip "收藏") and a
// thin line below them.
struct KVRResultRow
{
    KVRClickedLabel* label = nullptr;
    QPushButton* collectButton = nullptr;
};

// Lays the parts out in pRow, after pLeading when it is given, with the line in strLineColor
// ("rgb(...)"), and sets the row's style sheet with the label's font.
KVRResultRow BuildResultRow(QWidget* pRow, QWidget* pLeading, const QString& strLineColor, const QString& strLabelFont);

} // namespace KVR
