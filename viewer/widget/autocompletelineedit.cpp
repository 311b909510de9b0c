/*
 * Each text change asks the owner for suggestions through SuggestSignal and then shows them in a
 * list window under the field. The list is closed by moving it to a fixed x off the screen, not by
 * hiding it. While it is open, the arrow keys, Escape and Enter act on the list, and other keys
 * close it and go on to the line edit. A click or Enter takes over the chosen row and emits
 * SearchSignal.
 */
#include "widget/autocompletelineedit.h"

#include <QKeyEvent>
#include <QListView>
#include <QStringListModel>

namespace KVR {

namespace {
// This x both parks the list and marks it as closed, so ClosePopup() and IsPopupClosed() must
// share it.
const int ClosedPopupX = -500;
}

AutoCompleteLineEdit::AutoCompleteLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    Init();
}

AutoCompleteLineEdit::AutoCompleteLineEdit(const QStringList& words, QWidget* parent)
    : QLineEdit(parent)
    , m_words(words)
{
    Init();
}

void AutoCompleteLineEdit::Init()
{
    m_pListView = new QListView(this);
    // The flag makes the child list a window of its own, which is why setCompleter() positions it
    // in global coordinates.
    m_pListView->setWindowFlags(Qt::ToolTip);
    m_pModel = new QStringListModel(this);
    connect(this, &QLineEdit::textChanged, this, &AutoCompleteLineEdit::setCompleter);
    connect(m_pListView, &QListView::clicked, this, &AutoCompleteLineEdit::completeText);
}

void AutoCompleteLineEdit::ClosePopup()
{
    m_pListView->move(ClosedPopupX, 0);
}

bool AutoCompleteLineEdit::IsPopupClosed() const
{
    return m_pListView->x() == ClosedPopupX;
}

void AutoCompleteLineEdit::setCompleter(const QString& text)
{
    emit SuggestSignal(m_pModel, text);
    if (text.isEmpty()) {
        ClosePopup();
        return;
    }
    m_pListView->setModel(m_pModel);
    if (m_pModel->rowCount() == 0)
        return;
    m_pListView->setMinimumWidth(width());
    m_pListView->setMaximumWidth(width());
    m_pListView->move(mapToGlobal(QPoint(0, height())) + QPoint(0, 1));
    if (m_pListView->isHidden())
        m_pListView->show();
}

void AutoCompleteLineEdit::completeText(const QModelIndex& index)
{
    setText(index.data(Qt::DisplayRole).toString());
    // This must follow setText(), whose textChanged runs setCompleter() and opens the list again.
    ClosePopup();
    emit SearchSignal(text());
}

void AutoCompleteLineEdit::keyPressEvent(QKeyEvent* event)
{
    const int nKey = event->key();
    const bool bEnter = nKey == Qt::Key_Return || nKey == Qt::Key_Enter;

    if (IsPopupClosed()) {
        if (bEnter)
            emit SearchSignal(text());
        QLineEdit::keyPressEvent(event);
        return;
    }
    // The view has no model until setCompleter() first sees a non-empty text.
    if (!m_pListView->model()) {
        QLineEdit::keyPressEvent(event);
        return;
    }

    const int nRows = m_pListView->model()->rowCount();
    const QModelIndex current = m_pListView->currentIndex();
    switch (nKey) {
    case Qt::Key_Down:
        if (nRows > 0) {
            // Wraps at the end: with 3 rows, no selection gives 0, row 0 gives 1 and row 2 gives
            // 0.
            const int nRow = !current.isValid() || current.row() >= nRows - 1 ? 0 : current.row() + 1;
            m_pListView->setCurrentIndex(m_pListView->model()->index(nRow, 0));
        }
        break;
    case Qt::Key_Up:
        if (nRows > 0) {
            // Wraps at the start: with 3 rows, no selection or row 0 gives 2.
            const int nRow = !current.isValid() || current.row() <= 0 ? nRows - 1 : current.row() - 1;
            m_pListView->setCurrentIndex(m_pListView->model()->index(nRow, 0));
        }
        break;
    case Qt::Key_Escape:
        ClosePopup();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (current.isValid())
            setText(current.data(Qt::DisplayRole).toString());
        emit SearchSignal(text());
        ClosePopup();
        break;
    default:
        // The text change that follows opens the pop-up again with fresh suggestions.
        ClosePopup();
        QLineEdit::keyPressEvent(event);
        break;
    }
}

void AutoCompleteLineEdit::focusOutEvent(QFocusEvent*)
{
    m_pListView->hide();
}

} // namespace KVR
