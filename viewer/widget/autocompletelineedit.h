#pragma once

#include <QLineEdit>
#include <QStringList>

class QListView;
class QModelIndex;
class QStringListModel;

namespace KVR {

// Line edit with a floating list of suggestions that the owner supplies on each change.
class AutoCompleteLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit AutoCompleteLineEdit(QWidget* parent = nullptr);
    explicit AutoCompleteLineEdit(const QStringList& words, QWidget* parent = nullptr);

signals:
    void SearchSignal(QString str);
    // The owner fills the model for the text before returning (direct connection).
    void SuggestSignal(QStringListModel* pModel, QString text);

public slots:
    void setCompleter(const QString& text);
    void completeText(const QModelIndex& index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Init();
    // The pop-up stays a shown window; closing parks it off the screen.
    void ClosePopup();
    bool IsPopupClosed() const;

    QStringList m_words;
    QListView* m_pListView = nullptr;
    QStringListModel* m_pModel = nullptr;
};

} // namespace KVR
