/*
 * Drives a line edit with a suggestion pop-up through key presses, text changes and a focus event,
 * with a fixture slot playing the owner that supplies the suggestions. Each text change makes the
 * edit emit SuggestSignal; the slot notes the text and fills the model the pop-up shows. Return,
 * Enter or a taken suggestion comes back as SearchSignal, which the tests count with a spy. A
 * closed pop-up is usually parked at x = -500 while still shown, and only losing focus really
 * hides it, so most tests check its position and not its visibility.
 */
#include "widget/autocompletelineedit.h"

#include <QListView>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>

#include <gtest/gtest.h>

using KVR::AutoCompleteLineEdit;

namespace {

// An edit whose owner suggests three places for any non-empty text.
class AutoCompleteEdit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QObject::connect(&m_edit, &AutoCompleteLineEdit::SuggestSignal, [this](QStringListModel* model, QString text) {
            m_asked.append(text);
            // The model is filled inside the signal call, so the rows are ready when setText
            // returns. For 北 they are 北1, 北2 and 北3; an empty text or m_noRows gives none.
            model->setStringList(text.isEmpty() || m_noRows ? QStringList()
                                                            : QStringList{text + "1", text + "2", text + "3"});
        });
        m_edit.resize(160, 24);
        m_edit.show();
        // The pop-up is a window of its own but still a child object of the edit, which is why
        // findChild reaches it.
        m_popup = m_edit.findChild<QListView*>();
    }

    // Gives -1 when no row is current, a state that differs from row 0 for both arrows and Return.
    int CurrentRow() const { return m_popup->currentIndex().isValid() ? m_popup->currentIndex().row() : -1; }

    AutoCompleteLineEdit m_edit;
    QListView* m_popup = nullptr;
    QStringList m_asked;
    bool m_noRows = false;
};

} // namespace

TEST_F(AutoCompleteEdit, PopupIsAHiddenToolTipWindowAtFirst)
{
    ASSERT_NE(m_popup, nullptr);
    EXPECT_TRUE(m_popup->isWindow());
    EXPECT_EQ(m_popup->windowType(), Qt::ToolTip);
    EXPECT_TRUE(m_popup->isHidden());

    m_edit.setText(QStringLiteral("北京"));
    EXPECT_EQ(m_asked, QStringList{QStringLiteral("北京")});
    EXPECT_TRUE(m_popup->isVisible());
    EXPECT_EQ(m_popup->model()->rowCount(), 3);
    EXPECT_EQ(m_popup->width(), m_edit.width());
    // The list starts one pixel below the edit: at height 24 its top is at y = 25 in the edit's
    // coordinates.
    EXPECT_EQ(m_popup->pos(), m_edit.mapToGlobal(QPoint(0, m_edit.height() + 1)));
}

TEST_F(AutoCompleteEdit, ArrowsWrapAround)
{
    m_edit.setText(QStringLiteral("北"));
    // No row is current yet, so Up enters the list from the bottom, at row 2 of 0 to 2.
    QTest::keyClick(&m_edit, Qt::Key_Up);
    EXPECT_EQ(CurrentRow(), 2);
    QTest::keyClick(&m_edit, Qt::Key_Down);
    EXPECT_EQ(CurrentRow(), 0);
    QTest::keyClick(&m_edit, Qt::Key_Down);
    QTest::keyClick(&m_edit, Qt::Key_Down);
    EXPECT_EQ(CurrentRow(), 2);
    QTest::keyClick(&m_edit, Qt::Key_Down);
    EXPECT_EQ(CurrentRow(), 0);
    QTest::keyClick(&m_edit, Qt::Key_Up);
    EXPECT_EQ(CurrentRow(), 2);
    // Moving through the rows leaves the typed text alone; only taking a row changes it.
    EXPECT_EQ(m_edit.text(), QStringLiteral("北"));
}

TEST_F(AutoCompleteEdit, ReturnSearchesTheTypedOrTheCurrentText)
{
    QSignalSpy search(&m_edit, &AutoCompleteLineEdit::SearchSignal);
    m_edit.setText(QStringLiteral("北京"));
    // With no current row, Return searches for what was typed.
    QTest::keyClick(&m_edit, Qt::Key_Return);
    ASSERT_EQ(search.count(), 1);
    EXPECT_EQ(search.at(0).at(0).toString(), QStringLiteral("北京"));
    EXPECT_EQ(m_popup->x(), -500);

    m_edit.setText(QStringLiteral("上海"));
    QTest::keyClick(&m_edit, Qt::Key_Down);
    // The first Down selects row 0 and the second row 1, so Enter takes 上海2.
    QTest::keyClick(&m_edit, Qt::Key_Down);
    QTest::keyClick(&m_edit, Qt::Key_Enter);
    ASSERT_EQ(search.count(), 2);
    EXPECT_EQ(search.at(1).at(0).toString(), QStringLiteral("上海2"));
    EXPECT_EQ(m_edit.text(), QStringLiteral("上海2"));
    EXPECT_EQ(m_popup->x(), -500);

    // Closed: Return searches and still reaches the line edit.
    QSignalSpy returnPressed(&m_edit, &QLineEdit::returnPressed);
    QTest::keyClick(&m_edit, Qt::Key_Return);
    ASSERT_EQ(search.count(), 3);
    EXPECT_EQ(search.at(2).at(0).toString(), QStringLiteral("上海2"));
    EXPECT_EQ(returnPressed.count(), 1);
}

TEST_F(AutoCompleteEdit, EscapeParksThePopupOffScreenStillShown)
{
    m_edit.setText(QStringLiteral("北"));
    ASSERT_TRUE(m_popup->isVisible());
    QTest::keyClick(&m_edit, Qt::Key_Escape);
    EXPECT_EQ(m_popup->x(), -500);
    EXPECT_TRUE(m_popup->isVisible());

    // A text with no suggestions leaves the closed pop-up where it is.
    m_noRows = true;
    m_edit.setText(QStringLiteral("无"));
    EXPECT_EQ(m_popup->x(), -500);

    // Clearing closes it.
    m_noRows = false;
    m_edit.setText(QStringLiteral("北"));
    EXPECT_NE(m_popup->x(), -500);
    m_edit.clear();
    EXPECT_EQ(m_popup->x(), -500);
}

TEST_F(AutoCompleteEdit, OtherKeysCloseAndReachTheEdit)
{
    m_edit.setText(QStringLiteral("北"));
    // Set after the pop-up has opened: rows offered for 北a could bring it back and hide the fact
    // that the key closed it.
    m_noRows = true;
    QTest::keyClick(&m_edit, Qt::Key_A);
    EXPECT_EQ(m_edit.text(), QStringLiteral("北a"));
    EXPECT_EQ(m_popup->x(), -500);
}

TEST_F(AutoCompleteEdit, ClickingASuggestionTakesIt)
{
    QSignalSpy search(&m_edit, &AutoCompleteLineEdit::SearchSignal);
    m_edit.setText(QStringLiteral("广"));
    // Calls the slot directly with row 1, counted from 0, hence 广2.
    m_edit.completeText(m_popup->model()->index(1, 0));
    EXPECT_EQ(m_edit.text(), QStringLiteral("广2"));
    EXPECT_EQ(m_popup->x(), -500);
    ASSERT_EQ(search.count(), 1);
    EXPECT_EQ(search.at(0).at(0).toString(), QStringLiteral("广2"));
}

TEST_F(AutoCompleteEdit, LosingFocusHidesThePopup)
{
    m_edit.setText(QStringLiteral("北"));
    ASSERT_TRUE(m_popup->isVisible());
    // The event is sent by hand, so the test does not depend on the window system giving or taking
    // focus.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(&m_edit, &focusOut);
    EXPECT_TRUE(m_popup->isHidden());
}
