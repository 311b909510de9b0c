/*
 * Checks a kit of styled Qt widgets: exact style sheets, progress texts, painting, layout and
 * signals. Most tests build a widget on the stack, send it events through QTest, then read back
 * its properties, signal spies or the pixels of a grabbed image. The closing fixture covers a
 * colour row whose prompt is answered in two ways, by arming a reply for the real dialog or by
 * installing a callback that replies in its place.
 */
#include "dialog/kvrprompt.h"
#include "mousemove.h"
#include "promptautoanswer.h"
#include "widget/dropshadowwidget.h"
#include "widget/kvrbasewidget.h"
#include "widget/kvrcheckbox.h"
#include "widget/kvrclickedlabel.h"
#include "widget/kvrclickedlineedit.h"
#include "widget/kvrcombobox.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrframe.h"
#include "widget/kvrhboxlayout.h"
#include "widget/kvrhighlightwidget.h"
#include "widget/kvrinputtextwidget.h"
#include "widget/kvrlabel.h"
#include "widget/kvrprogressbar.h"
#include "widget/kvrpushbutton.h"
#include "widget/kvrradiobutton.h"
#include "widget/kvrsetcolorwidget.h"
#include "widget/kvrtablewidget.h"
#include "widget/kvrtextedit.h"
#include "widget/kvrthumbwidget.h"
#include "widget/kvrtoolbutton.h"
#include "widget/kvrtoolbuttonex.h"

#include <QImage>
#include <QListView>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

using namespace KVR;

namespace {

// Shared by the two line edit classes in the table below, which must look the same.
const char* const kLineEditSheet =
    "QLineEdit{font-size:12px; font-weight:normal; font-family:'Microsoft YaHei';background:#ffffff;border:1px solid #d2d2d2;}";

// Holds a function instead of a finished string, so each widget is built only when its case is
// compared and is gone before the next one.
struct StyleCase
{
    const char* name;
    std::function<QString()> actual;
    const char* expected;
};

// Builds the widget from the given arguments, copies its sheet and destroys it. A nullptr argument
// is deduced as std::nullptr_t and still converts to the parent pointer the constructor takes.
template <typename W, typename... Args>
QString SheetOf(Args... args)
{
    W widget(args...);
    return widget.styleSheet();
}

// RGB32 has no transparency and PNG loses nothing, so the colour written here can be compared
// exactly with the pixels drawn later. A second call with the same name replaces the file.
QString WritePicture(const QTemporaryDir& dir, const QString& name, const QSize& size, const QColor& color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    const QString path = dir.filePath(name);
    image.save(path, "PNG");
    return path;
}

} // namespace

TEST(WidgetKit, StyleSheetsAreTheKitsText)
{
    // The sheets are compared character by character, so even a changed space fails. That includes
    // the uneven spacing some of them have.
    const StyleCase cases[] = {
        {"KVRBaseWidget", [] { return SheetOf<KVRBaseWidget>(nullptr); },
         "font-size:12px; font-weight:normal; font-family:'Microsoft YaHei';"},
        {"KVRLabel", [] { return SheetOf<KVRLabel>(QStringLiteral("a"), nullptr); },
         "QLabel{font-size:12px; font-weight:normal; font-family:'Microsoft YaHei';color:#353535;}"},
        {"KVRCheckBox", [] { return SheetOf<KVRCheckBox>(QStringLiteral("a"), nullptr); },
         "QCheckBox{font-size:12px; font-weight:normal; font-family:'Microsoft YaHei';}QCheckBox::indicator:checked {image:url(:/Images/kvr_icon/style/gx.png);}QCheckBox::indicator:unchecked {image: url(:/Images/kvr_icon/style/wgx.png);}"},
        {"KVRRadioButton", [] { return SheetOf<KVRRadioButton>(QStringLiteral("a"), nullptr); },
         "QRadioButton::indicator::checked{ image: url(:/Images/kvr_icon/style/xz.png); }QRadioButton::indicator::unchecked {image: url(:/Images/kvr_icon/style/wxz.png);}"},
        {"KVRPushButton", [] { return SheetOf<KVRPushButton>(QStringLiteral("a"), nullptr); },
         "QPushButton{border: 1px solid #bcbcbc;border-radius: 3px;font-size:12px; font-weight:normal; font-family:'Microsoft YaHei';background-color:#ffffff;min-width: 60px;min-height: 19px;}QPushButton:hover,QPushButton:selected{color:#ffffff;background-color:#0187ff;border: 0px;border-radius: 3px;position:absolute;min-width: 70px;min-height: 23px;}"},
        {"KVRToolButtonEx", [] { return SheetOf<KVRToolButtonEx>(nullptr); },
         "QToolButton{border: 1px solid #bcbcbc;border-radius: 3px;font-size:12px; font-weight:normal; font-family:'Microsoft YaHei';background-color:#ffffff;min-width: 60px;min-height: 19px;}QToolButton:hover,QToolButton:selected{color:#ffffff;background-color:#0187ff;border: 0px;border-radius: 3px;position:absolute;min-width: 70px;min-height: 23px;}"},
        {"KVRComboBox", [] { return SheetOf<KVRComboBox>(nullptr); },
         "QComboBox{background:#ffffff;border:1px solid #d2d2d2;border-radius: 3px;padding: 1px 2px 1px 2px;}QComboBox:drop-down{subcontrol-origin: padding;subcontrol-position: top right;width: 20px;border-left-width: 1px;border-left-color: darkgray;border-left-style: solid;border-top-right-radius: 3px;border-bottom-right-radius: 3px;}QComboBox::down-arrow{image: url(:/Images/kvr_icon/style/down_arrow.png);}QComboBox QAbstractItemView::item{height:20px;}"},
        {"KVRTableWidget", [] { return SheetOf<KVRTableWidget>(nullptr); },
         "QTableWidget{border: 1px solid #bcbcbc;background: #ffffff;gridline-color: #bcbcbc;}QTableWidget::item:selected {background: #d8d8d8;color:#000000;}"},
        {"KVRTextEdit", [] { return SheetOf<KVRTextEdit>(QStringLiteral("a"), nullptr); },
         "QTextEdit{font-size:12px; font-weight:normal; font-family:'Microsoft YaHei';background:#ffffff; border:1px solid #828790; color:#555555;}"},
        {"KVRTextEdit::SetFlatStyle",
         [] {
             // The flat style replaces the whole sheet: the border and the colours set by the
             // constructor are not found in the result.
             KVRTextEdit edit;
             edit.SetFlatStyle();
             return edit.styleSheet();
         },
         "QTextEdit{background:#ececec;border:0px;color:#000000;font-size:12px; font-weight:normal; font-family:'Microsoft YaHei';}"},
        {"KVRProgressBar", [] { return SheetOf<KVRProgressBar>(nullptr); },
         "QProgressBar {color:black;font-size:12px;font-weight:normal;font-family:'Microsoft YaHei'; text-align:center; }QProgressBar::chunk {background-color: rgb(0, 160, 244);}"},
        {"KVRClickedLineEdit", [] { return SheetOf<KVRClickedLineEdit>(nullptr); }, kLineEditSheet},
        {"KVREnteredLineEdit", [] { return SheetOf<KVREnteredLineEdit>(QStringLiteral("a"), nullptr); }, kLineEditSheet},
        {"KVRFrame", [] { return SheetOf<KVRFrame>(QFrame::HLine); }, "QFrame{color:rgb(192, 192, 192)}"},
        {"KVRPushButton::SetImageStyle",
         [] {
             // Image style also starts afresh, with none of the default border or size rules left.
             // The second picture serves both the hover and the pressed state.
             KVRPushButton button;
             button.SetImageStyle(QStringLiteral(":/a.png"), QStringLiteral(":/b.png"));
             return button.styleSheet();
         },
         "QPushButton{background-image:url(:/a.png);}QPushButton{background-repeat:no-repeat;}QPushButton{border:0px;}QPushButton{background-position:center center;}QPushButton:hover{background-image:url(:/b.png);}QPushButton:pressed{background-image:url(:/b.png);}"},
        {"KVRPushButton::SetExtraStyle",
         [] {
             // The extra text goes to the end of the first block and gets its semicolon added:
             // "color:red" gives "min-height: 19px;color:red;}". The hover block is left as it
             // was.
             KVRPushButton button;
             button.SetExtraStyle(QStringLiteral("color:red"));
             return button.styleSheet();
         },
         "QPushButton{border: 1px solid #bcbcbc;border-radius: 3px;font-size:12px; font-weight:normal; font-family:'Microsoft YaHei';background-color:#ffffff;min-width: 60px;min-height: 19px;color:red;}QPushButton:hover,QPushButton:selected{color:#ffffff;background-color:#0187ff;border: 0px;border-radius: 3px;position:absolute;min-width: 70px;min-height: 23px;}"},
        {"KVRClickedLineEdit::SetBackgroundColor with alpha",
         [] {
             // The flag picks the notation: true keeps alpha as rgba(10,20,30,40), false writes
             // rgb(10,20,30) and drops the 40.
             KVRClickedLineEdit edit;
             edit.SetBackgroundColor(QColor(10, 20, 30, 40), true);
             return edit.styleSheet();
         },
         "QLineEdit{font-size:12px; font-weight:normal; font-family:'Microsoft YaHei';background-color:rgba(10,20,30,40);border:1px solid #d2d2d2;}"},
        {"KVRClickedLineEdit::SetBackgroundColor without alpha",
         [] {
             KVRClickedLineEdit edit;
             edit.SetBackgroundColor(QColor(10, 20, 30, 40), false);
             return edit.styleSheet();
         },
         "QLineEdit{font-size:12px; font-weight:normal; font-family:'Microsoft YaHei';background-color:rgb(10,20,30);border:1px solid #d2d2d2;}"},
    };
    for (const StyleCase& c : cases)
        EXPECT_EQ(c.actual().toStdString(), std::string(c.expected)) << c.name;
}

TEST(WidgetKit, ProgressBarTexts)
{
    struct PercentCase
    {
        QString label;
        double value;
        QString text;
        int barValue;
        double readBack;
    };
    // The text rounds to two decimals while the bar cuts off the fraction. So 99.999 shows as
    // 100.00% with the bar at 99, and reading the percentage back gives the shown 100.0, not the
    // value passed in.
    const PercentCase cases[] = {
        {QStringLiteral("已下载"), 12.5, QStringLiteral("已下载:12.50%"), 12, 12.5},
        {QString(), 12.5, QStringLiteral("12.50%"), 12, 12.5},
        {QStringLiteral("进度"), 99.999, QStringLiteral("进度:100.00%"), 99, 100.0},
    };
    // The bars get a parent that is not shown, so making one visible does not open a window of its
    // own.
    QWidget host;
    for (const PercentCase& c : cases) {
        KVRProgressBar bar(&host);
        bar.hide();
        bar.SetPercentValue(c.label, c.value);
        // isHidden reports the widget's own flag. isVisible would be false here whatever the bar
        // does, because its parent is not shown.
        EXPECT_FALSE(bar.isHidden());
        EXPECT_EQ(bar.text(), c.text);
        EXPECT_EQ(bar.value(), c.barValue);
        EXPECT_DOUBLE_EQ(bar.GetPercentValue(), c.readBack);
    }

    KVRProgressBar bar(&host);
    // With an empty format there is no number to read, and the result is 0.0.
    bar.setFormat(QString());
    EXPECT_EQ(bar.GetPercentValue(), 0.0);

    // Without a label the text has no leading colon. The count starts at 0, so the text is there
    // before the first setValue.
    bar.SetCountRange(QString(), 250);
    EXPECT_EQ(bar.text(), QStringLiteral("0/250"));
    EXPECT_EQ(bar.maximum(), 250);
    // This label is joined with a full-width colon, unlike the percentage text, which uses the
    // ASCII one. The text follows setValue by itself: 3 of 8.
    bar.SetCountRange(QStringLiteral("瓦片"), 8);
    bar.setValue(3);
    EXPECT_EQ(bar.text(), QStringLiteral("瓦片：3/8"));

    // Finishing puts the range back to 100; with the previous maximum of 8 the value 100 would be
    // out of range.
    bar.SetFinished(QStringLiteral("完成"));
    EXPECT_EQ(bar.value(), 100);
    EXPECT_EQ(bar.maximum(), 100);
    EXPECT_EQ(bar.text(), QStringLiteral("完成"));
}

TEST(WidgetKit, ThumbnailScalesAndPlacesPictures)
{
    struct ThumbCase
    {
        QSize picture;
        bool scaleToFit;
        QSize drawn;
        QPoint at;
    };
    // 2400x1200 is drawn at a third and 1500x1100 at half size, while 1000x700 keeps its size
    // although it exceeds 800x600. A drawn picture smaller than 800x600 in both directions is
    // centred in that area: (800 - 750) / 2 = 25 and (600 - 550) / 2 = 25. Otherwise it starts at
    // the corner, as 800x400 does.
    const ThumbCase cases[] = {
        {{2400, 1200}, true, {800, 400}, {0, 0}},
        {{1000, 700}, true, {1000, 700}, {0, 0}},
        {{600, 400}, true, {600, 400}, {100, 100}},
        {{600, 400}, false, {600, 400}, {100, 100}},
        {{1500, 1100}, true, {750, 550}, {25, 25}},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QColor red(255, 0, 0);
    for (const ThumbCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height() << " fit " << c.scaleToFit);
        KVRThumbWidget thumb;
        // Larger than the biggest drawn picture, 1000x700, so that the pixel just past its last
        // corner still lies inside the grabbed image. It also tells centring in 800x600 from
        // centring in the widget.
        thumb.resize(1100, 800);
        thumb.SetScaleToFit(c.scaleToFit);
        thumb.SetPicturePath(WritePicture(dir, QStringLiteral("p.png"), c.picture, red));
        const QImage shot = thumb.grab().toImage();

        // The last pixel inside the picture. For the 750x550 case that is (25 + 749, 25 + 549) =
        // (774, 574), and (775, 575) must already be background.
        const QPoint last = c.at + QPoint(c.drawn.width() - 1, c.drawn.height() - 1);
        EXPECT_EQ(QColor(shot.pixel(c.at)), red);
        EXPECT_EQ(QColor(shot.pixel(last)), red);
        EXPECT_NE(QColor(shot.pixel(last + QPoint(1, 1))), red);
        // A picture at the corner has no pixel before it to look at.
        if (c.at != QPoint(0, 0)) {
            EXPECT_NE(QColor(shot.pixel(c.at - QPoint(1, 1))), red);
        }
        // With fitting on, the minimum size follows the drawn picture, otherwise it stays at
        // 800x600.
        EXPECT_EQ(thumb.minimumSize(), c.scaleToFit ? c.drawn : QSize(800, 600));
    }
}

TEST(WidgetKit, ThumbnailWithoutPictureDrawsNothing)
{
    KVRThumbWidget thumb;
    thumb.SetScaleToFit(true);
    thumb.SetPicturePath(QStringLiteral("/nonexistent/picture.png"));
    // Grabbing forces a paint, so drawing without a loaded picture is exercised too. The minimum
    // size keeps its default even with fitting on.
    thumb.grab();
    EXPECT_EQ(thumb.minimumSize(), QSize(800, 600));
}

TEST(WidgetKit, HBoxLayoutPlacements)
{
    struct PlacementCase
    {
        bool withWidget;
        int placement;
        int count;
        int widgetIndex;
    };
    // Placement 0 puts an item on each side of the widget, 1 only behind it, and 2 adds the widget
    // alone. Other values, and a missing widget, leave the layout empty.
    const PlacementCase cases[] = {
        {true, 0, 3, 1}, {true, 1, 2, 0}, {true, 2, 1, 0}, {true, 3, 0, -1}, {true, -1, 0, -1}, {false, 0, 0, -1},
    };
    for (const PlacementCase& c : cases) {
        // A layout does not own the widgets placed in it, so the label can live on the stack
        // beside it.
        QLabel label;
        KVRHBoxLayout layout(c.withWidget ? &label : nullptr, c.placement, 1, Qt::AlignLeft);
        EXPECT_EQ(layout.count(), c.count) << "placement " << c.placement;
        EXPECT_EQ(layout.indexOf(&label), c.widgetIndex) << "placement " << c.placement;
        // An index of -1 means the label was not added, so there is no item to ask about.
        if (c.widgetIndex >= 0) {
            EXPECT_EQ(layout.stretch(c.widgetIndex), 1);
            EXPECT_EQ(layout.itemAt(c.widgetIndex)->alignment(), Qt::AlignLeft);
        }
    }

    QLabel label;
    KVRHBoxLayout layout(&label, 2, 0, Qt::Alignment());
    // Values other than zero are set first, so that the zeros below prove that the call changed
    // them.
    layout.setSpacing(7);
    layout.setContentsMargins(3, 3, 3, 3);
    KVRHBoxLayout::ClearMarginsAndSpacing(&layout);
    EXPECT_EQ(layout.spacing(), 0);
    EXPECT_EQ(layout.contentsMargins(), QMargins(0, 0, 0, 0));
}

TEST(WidgetKit, ToolButtonClicksOnTheLeftPress)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    KVRToolButton button(WritePicture(dir, QStringLiteral("icon.png"), QSize(32, 32), Qt::blue));
    EXPECT_EQ(button.size(), QSize(86, 76));
    // Equal minimum and maximum sizes mean that a layout cannot stretch or shrink the button.
    EXPECT_EQ(button.minimumSize(), button.maximumSize());
    EXPECT_EQ(button.iconSize(), QSize(32, 32));
    EXPECT_EQ(button.objectName(), QStringLiteral("KVRToolButton"));
    EXPECT_EQ(button.toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_TRUE(button.autoRaise());

    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QTest::mousePress(&button, Qt::RightButton);
    QTest::mouseRelease(&button, Qt::RightButton);
    EXPECT_EQ(clicked.count(), 0);

    // The click is reported on the press itself, whereas a Qt button normally waits for the
    // release. The button must not stay down, and the release that follows must not report a
    // second click.
    QTest::mousePress(&button, Qt::LeftButton);
    ASSERT_EQ(clicked.count(), 1);
    // The argument is the checked state.
    EXPECT_EQ(clicked.at(0).at(0).toBool(), false);
    EXPECT_FALSE(button.isDown());
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
}

TEST(WidgetKit, DropShadowWidgetDragsOnlyAfterALeftPress)
{
    DropShadowWidget widget;
    widget.resize(200, 150);
    widget.show();
    const QPoint start = widget.pos();

    // A move with only the right button held must leave the window in place. The release
    // afterwards ends that press before the left one begins.
    QTest::mousePress(&widget, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    SendMouseMove(&widget, QPoint(60, 40), Qt::RightButton);
    EXPECT_EQ(widget.pos(), start);
    QTest::mouseRelease(&widget, Qt::RightButton, Qt::NoModifier, QPoint(60, 40));

    // The window moves by the distance from the press point: (35, 25) - (20, 20) = (15, 5).
    QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    SendMouseMove(&widget, QPoint(35, 25), Qt::LeftButton);
    EXPECT_EQ(widget.pos(), start + QPoint(15, 5));
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(35, 25));
}

TEST(WidgetKit, HighlightPaintsARedFrameInsideTheEdge)
{
    KVRHighlightWidget highlight;
    EXPECT_EQ(highlight.objectName(), QStringLiteral("Highlight"));
    EXPECT_TRUE(highlight.testAttribute(Qt::WA_TranslucentBackground));
    // In a 40x30 widget the frame is three pixels thick, covering 1 to 3 at the left and top, 37
    // to 39 at the right and 27 to 29 at the bottom.
    highlight.resize(40, 30);
    const QImage shot = highlight.grab().toImage();
    const QColor red(255, 0, 0);
    // Outlines of QRect(x, y, w, h) run from x to x + w, so the frame reaches the far edges.
    for (const QPoint& p : {QPoint(1, 1), QPoint(3, 3), QPoint(37, 27), QPoint(39, 29), QPoint(20, 2)})
        EXPECT_EQ(QColor(shot.pixel(p)), red) << p.x() << "," << p.y();
    // The outermost pixel at the top left stays free, and 4 and 36 are the first columns inside
    // the frame, so these points pin its thickness from both sides.
    for (const QPoint& p : {QPoint(0, 0), QPoint(4, 4), QPoint(20, 15), QPoint(36, 26)})
        EXPECT_NE(QColor(shot.pixel(p)), red) << p.x() << "," << p.y();
}

TEST(WidgetKit, LineEditsAndLabelSignals)
{
    KVRClickedLineEdit clickedEdit;
    EXPECT_EQ(clickedEdit.contextMenuPolicy(), Qt::NoContextMenu);
    QSignalSpy clicked(&clickedEdit, &KVRClickedLineEdit::clicked);
    // Both buttons count as a click. No context menu gets in the way of the right one, because the
    // policy turns it off.
    QTest::mouseClick(&clickedEdit, Qt::RightButton);
    QTest::mouseClick(&clickedEdit, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 2);

    KVREnteredLineEdit enteredEdit;
    QSignalSpy entered(&enteredEdit, &KVREnteredLineEdit::entered);
    QSignalSpy returnPressed(&enteredEdit, &QLineEdit::returnPressed);
    QTest::keyClicks(&enteredEdit, QStringLiteral("ab"));
    // Return and the keypad's Enter both report entered. A plain QLineEdit would emit
    // returnPressed for each, so a count of zero shows that the widget handles the keys itself.
    QTest::keyClick(&enteredEdit, Qt::Key_Return);
    QTest::keyClick(&enteredEdit, Qt::Key_Enter);
    EXPECT_EQ(enteredEdit.text(), QStringLiteral("ab"));
    EXPECT_EQ(entered.count(), 2);
    EXPECT_EQ(returnPressed.count(), 0);

    KVRClickedLabel label;
    QSignalSpy labelClicked(&label, &KVRClickedLabel::Clicked);
    QSignalSpy doubleClicked(&label, &KVRClickedLabel::DoubleClicked);
    // Unlike the line edit above, the label reacts to the left button only.
    QTest::mouseClick(&label, Qt::RightButton);
    QTest::mouseDClick(&label, Qt::RightButton);
    EXPECT_EQ(labelClicked.count(), 0);
    EXPECT_EQ(doubleClicked.count(), 0);
    QTest::mouseClick(&label, Qt::LeftButton);
    ASSERT_EQ(labelClicked.count(), 1);
    // The signal carries the label itself, so one slot can serve several labels.
    EXPECT_EQ(labelClicked.at(0).at(0).value<KVRClickedLabel*>(), &label);
    QTest::mouseDClick(&label, Qt::LeftButton);
    EXPECT_EQ(doubleClicked.count(), 1);
}

TEST(WidgetKit, InputRowForwardsUserEditsOnly)
{
    KVRInputTextWidget row(QStringLiteral("等高距："), QStringLiteral("米"));
    // A widget with this attribute is deleted when closed. The row lives on the stack here, so the
    // test must not close it.
    EXPECT_TRUE(row.testAttribute(Qt::WA_DeleteOnClose));
    QSignalSpy changed(&row, &KVRInputTextWidget::SignalTextChanged);
    // Text set from code stays silent; only the typed character reports. It lands behind the 5, so
    // the signal carries the full text "50" and not just the new digit.
    row.m_pLineEdit->setText(QStringLiteral("5"));
    EXPECT_EQ(changed.count(), 0);
    QTest::keyClicks(row.m_pLineEdit, QStringLiteral("0"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("50"));
}

TEST(WidgetKit, ComboBoxDisablesAnItemAndKeepsIt)
{
    KVRComboBox combo;
    EXPECT_NE(qobject_cast<QListView*>(combo.view()), nullptr);
    combo.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    combo.DisableItem(1);
    // An index past the end is ignored; the other two items stay enabled.
    combo.DisableItem(7);
    // The enabled flag belongs to the item, so the check depends on the box using a standard item
    // model. A disabled item still counts towards the three.
    auto* model = qobject_cast<QStandardItemModel*>(combo.model());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(combo.count(), 3);
    EXPECT_TRUE(model->item(0)->isEnabled());
    EXPECT_FALSE(model->item(1)->isEnabled());
    EXPECT_TRUE(model->item(2)->isEnabled());
}

namespace {

// The colour row in both prompt modes: the armed or scripted answer, then what the row shows.
class SetColorWidget : public ::testing::Test
{
protected:
    // The answerer is set through a static call and outlives the test. The one installed below
    // refers to local variables, so it has to be removed before another prompt can call it.
    void TearDown() override { KVRPrompt::SetAnswerer({}); }

    void ClickField() { QTest::mouseClick(m_row->m_pLineEdit, Qt::LeftButton); }

    // Covers the three places a choice would show: the signal, the stored colour and the field's
    // background.
    void ExpectUnchanged(const QSignalSpy& selected)
    {
        EXPECT_EQ(selected.count(), 0);
        EXPECT_EQ(m_row->m_color, QColor(Qt::blue));
        EXPECT_EQ(m_row->m_pLineEdit->styleSheet(), m_sheetBefore);
    }

    // A failed count leaves this helper at once, before the first signal is read from a list that
    // may be empty.
    void ExpectRed(const QSignalSpy& selected)
    {
        ASSERT_EQ(selected.count(), 1);
        EXPECT_EQ(selected.at(0).at(0).value<QColor>(), QColor(Qt::red));
        EXPECT_EQ(m_row->m_color, QColor(Qt::red));
        EXPECT_EQ(m_row->m_pLineEdit->styleSheet(),
            QStringLiteral("QLineEdit{font-size:12px; font-weight:normal; font-family:'Microsoft YaHei';"
                           "background-color:rgba(255,0,0,255);border:1px solid #d2d2d2;}"));
    }

    void SetUp() override
    {
        m_row = std::make_unique<KVRSetColorWidget>(QStringLiteral("线颜色："), true);
        // The colour field is assigned directly, which does not touch the line edit, so its
        // background is set separately to match.
        m_row->m_color = Qt::blue;
        m_row->m_pLineEdit->SetBackgroundColor(Qt::blue, true);
        // Taken after the blue background is set, as this is the look that a cancelled prompt must
        // leave behind.
        m_sheetBefore = m_row->m_pLineEdit->styleSheet();
        m_row->show();
    }

    std::unique_ptr<KVRSetColorWidget> m_row;
    QString m_sheetBefore;
};

} // namespace

TEST_F(SetColorWidget, RealDialogCancelled)
{
    TestSupport::PromptAutoAnswer answers;
    // Armed before the click, because the click does not return until the dialog has been
    // answered.
    answers.Arm(TestSupport::PromptAnswer::Cancel());
    QSignalSpy selected(m_row.get(), &KVRSetColorWidget::SignalSelectedColor);
    ClickField();
    ExpectUnchanged(selected);
    // Exactly one prompt was answered, so the unchanged row comes from the cancel and not from a
    // click that opened nothing.
    ASSERT_EQ(answers.Answered().size(), 1);
    EXPECT_EQ(answers.Answered().at(0).title, QStringLiteral("选择颜色"));
}

TEST_F(SetColorWidget, RealDialogChoosesRed)
{
    TestSupport::PromptAutoAnswer answers;
    answers.Arm(TestSupport::PromptAnswer::Color(Qt::red));
    QSignalSpy selected(m_row.get(), &KVRSetColorWidget::SignalSelectedColor);
    ClickField();
    ExpectRed(selected);
    ASSERT_EQ(answers.Answered().size(), 1);
    EXPECT_EQ(answers.Answered().at(0).className, QStringLiteral("QColorDialog"));
    EXPECT_EQ(answers.Answered().at(0).title, QStringLiteral("选择颜色"));
}

TEST_F(SetColorWidget, ScriptedAnswers)
{
    QList<KVRPromptRequest> requests;
    // Left invalid for the first click, which the row must treat as a cancelled prompt.
    QVariant answer;
    // Captures by reference, so changing the answer between the clicks changes the next reply
    // without installing a new callback.
    KVRPrompt::SetAnswerer([&](const KVRPromptRequest& request) {
        requests.append(request);
        return answer;
    });
    QSignalSpy selected(m_row.get(), &KVRSetColorWidget::SignalSelectedColor);

    ClickField();
    ExpectUnchanged(selected);

    // The same spy goes on counting. It was at zero after the first click, so the one signal
    // expected now belongs to this one.
    answer = QColor(Qt::red);
    ClickField();
    ExpectRed(selected);

    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests.at(0).kind, KVRPromptRequest::Color);
    EXPECT_EQ(requests.at(0).title, QStringLiteral("选择颜色"));
    EXPECT_EQ(requests.at(0).initial.value<QColor>(), QColor(Qt::blue));
    // The second prompt still starts from blue, since the first one was cancelled and the stored
    // colour did not change.
    EXPECT_EQ(requests.at(1).initial.value<QColor>(), QColor(Qt::blue));
}
