#pragma once

#include <QList>
#include <QString>

class QToolButton;
class QWidget;

namespace KVR {

// Title bar and folding of the left panel's collapsible panels.

// A borderless title button with the expanded-panel icon at 16 x 16, the text beside it and
// the fixed height; the caller's layout takes ownership.
QToolButton* NewPanelTitleButton(const QString& strText, int nHeight);

// Collapsing hides the content, limits the panel to its title button's height and shows the
// expand icon; expanding shows the content again, limited by the primary screen's available
// height, with the collapse icon.
void FoldPanel(QWidget* pPanel, QToolButton* pTitleButton, const QList<QWidget*>& content, bool bCollapse);

} // namespace KVR
