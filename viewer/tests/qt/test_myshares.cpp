/*
 * Exercises the widget that lists a user's shares, using a cloud and sharing tool supplied by the
 * base fixture. The fixture makes a layer folder, shows the widget and finds its table and two
 * paging buttons. A test then creates shares through the tool, loads page one into the widget and
 * compares the table, page label and buttons with what the cloud still holds. Table row 0 is the
 * header row, with its own checkbox and cancel button, so the share at index i of a page sits in
 * row i + 1.
 */
#include "dialog/kvrsharedfileinfodialog.h"
#include "widget/kvrmysharewidget.h"

#include "cloudfixture.h"
#include "dialogprobe.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace KVR;

namespace {

class MyShares : public CloudFixture
{
protected:
    void SetUp() override
    {
        CloudFixture::SetUp();
        layers = cloud.AddNode(root, "KVRLayer", KVRCloudLayerFolder);
        widget.SetCloudServiceTool(&tool);
        widget.resize(900, 500);
        widget.show();
        table = widget.findChild<QTableWidget*>();
        ASSERT_NE(table, nullptr);
        // Both paging buttons carry the same object name and differ here just by the order
        // findChildren returns them: the first match fills previous, a later one fills next.
        // Changing their creation order in the widget would swap the two.
        for (QPushButton* button : widget.findChildren<QPushButton*>())
            if (button->objectName() == "blueButton")
                (previous ? next : previous) = button;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use these
        // pointers unchecked.
        ASSERT_TRUE(previous && next);
    }

    // Shares n new layer files, one share each; returns their codes, oldest first.
    QStringList AddShares(int n)
    {
        QStringList codes;
        // Numbering restarts at f0 on each call, so two calls in one test create equal file names
        // in the same folder. Tests that compare rows therefore go by share code.
        for (int i = 0; i < n; ++i) {
            KVRShareInfo share;
            share.shareObjectType = "2";
            // ShareNode writes the new code back into share, which is why it is read only after
            // this call.
            EXPECT_TRUE(tool.ShareNode(share, {cloud.AddNode(layers, QString("f%1.kml.zip").arg(i), KVRCloudLayerFile)}));
            codes << share.shareCode;
        }
        return codes;
    }
    // Loads page one explicitly; call it after the shares exist. The assertion leaves this helper
    // alone, and the calling test carries on after a failure.
    void ShowFirstPage()
    {
        KVRServicesReturnedData reply;
        ASSERT_TRUE(tool.GetMySharing(1, reply));
        widget.SetMySharing(reply);
    }
    QString PageText() const { return widget.findChild<QLabel*>()->text(); }
    // Gives null for a cell without a push button. Column 3 holds the code button and column 4 the
    // cancel button.
    QPushButton* Cell(int row, int column) const { return qobject_cast<QPushButton*>(table->cellWidget(row, column)); }
    QStringList RowCodes() const
    {
        QStringList codes;
        for (int row = 1; row < table->rowCount(); ++row)
            codes << Cell(row, 3)->text();
        return codes;
    }

    KVRMyShareWidget widget;
    QTableWidget* table = nullptr;
    QPushButton* previous = nullptr;
    QPushButton* next = nullptr;
};

} // namespace

TEST_F(MyShares, PagesOfNine)
{
    // The rows count includes the header: ten shares give nine rows plus the header, 10, on page
    // one, and one row plus the header, 2, on page two.
    const struct
    {
        int shares;
        const char* label;
        int rows;
        bool previousEnabled;
        bool nextEnabled;
    } cases[] = {
        {0, "0/0", 1, false, false},
        {9, "1/1", 10, false, false},
        {10, "1/2", 10, false, true},
    };
    // Shares pile up across the cases, so just the difference is added: 0, then 9, then 1. The
    // cases must stay in ascending order.
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shares);
        AddShares(c.shares - made);
        made = c.shares;
        ShowFirstPage();
        EXPECT_EQ(PageText(), c.label);
        EXPECT_EQ(table->rowCount(), c.rows);
        EXPECT_EQ(previous->isEnabled(), c.previousEnabled);
        EXPECT_EQ(next->isEnabled(), c.nextEnabled);
        EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("名称"));
    }
    // Continues from the last case, with ten shares and page one of two showing.
    next->click();
    EXPECT_EQ(PageText(), "2/2");
    EXPECT_EQ(table->rowCount(), 2);
    EXPECT_TRUE(previous->isEnabled());
    EXPECT_FALSE(next->isEnabled());
    previous->click();
    EXPECT_EQ(PageText(), "1/2");
}

TEST_F(MyShares, CancellingTheLastShareOfTheLastPageShowsThePageBefore)
{
    const QStringList codes = AddShares(10);
    ShowFirstPage();
    next->click();
    // Page two holds the newest share, which shows that the list runs from oldest to newest.
    ASSERT_EQ(RowCodes(), QStringList{codes.last()});
    // The click waits until the widget resolves this button to row 1, because the handler has to
    // know which row it belongs to.
    WaitUntil([&] { return widget.GetButtonRow(Cell(1, 4)) == 1; }, 2000);
    Cell(1, 4)->click();
    // The nine remaining shares fit on one page, so the widget has to fall back from 2/2 to 1/1
    // and reload instead of showing an empty page two.
    EXPECT_EQ(cloud.ShareCodes(user), codes.mid(0, 9));
    EXPECT_EQ(PageText(), "1/1");
    EXPECT_EQ(RowCodes(), codes.mid(0, 9));
    EXPECT_FALSE(next->isEnabled());
}

TEST_F(MyShares, HeaderBoxChecksEveryRowAndMultipleCancelTakesTheChecked)
{
    const QStringList codes = AddShares(5);
    ShowFirstPage();
    // Changing the state in code is enough to trigger the copy to the rows; no mouse click is
    // involved.
    table->item(0, 0)->setCheckState(Qt::Checked);
    for (int row = 1; row < table->rowCount(); ++row)
        EXPECT_EQ(table->item(row, 0)->checkState(), Qt::Checked) << row;
    table->item(0, 0)->setCheckState(Qt::Unchecked);
    for (int row = 1; row < table->rowCount(); ++row)
        EXPECT_EQ(table->item(row, 0)->checkState(), Qt::Unchecked) << row;
    // A row's box leaves the header alone.
    table->item(2, 0)->setCheckState(Qt::Checked);
    table->item(4, 0)->setCheckState(Qt::Checked);
    EXPECT_EQ(table->item(0, 0)->checkState(), Qt::Unchecked);

    // The header's button cancels the checked rows 2 and 4, which are codes[1] and codes[3],
    // leaving indexes 0, 2 and 4.
    Cell(0, 4)->click();
    EXPECT_EQ(cloud.ShareCodes(user), (QStringList{codes[0], codes[2], codes[4]}));
    EXPECT_EQ(RowCodes(), (QStringList{codes[0], codes[2], codes[4]}));
    EXPECT_EQ(PageText(), "1/1");
    EXPECT_TRUE(widget.isEnabled());
}

TEST_F(MyShares, RowsNameTheSharedNodes)
{
    KVRShareInfo share;
    share.shareObjectType = "2";
    ASSERT_TRUE(tool.ShareNode(share, {cloud.AddNode(layers, "roads.kml.zip", KVRCloudLayerFile),
                                       cloud.AddNode(layers, "a", KVRCloudLayerFile),
                                       cloud.AddNode(layers, "b", KVRCloudLayerFile)}));
    const QString gone = cloud.AddNode(layers, "gone.kml.zip", KVRCloudLayerFile);
    KVRShareInfo lost;
    lost.shareObjectType = "1";
    ASSERT_TRUE(tool.ShareNode(lost, {gone}));
    // The node is deleted after it was shared, so the share outlives its content and has to be
    // listed as expired.
    ASSERT_TRUE(tool.DeleteNode({gone}));
    ShowFirstPage();

    ASSERT_EQ(table->rowCount(), 3);
    // With several nodes the row takes the first node's name, drops ".zip" and appends "等":
    // "roads.kml.zip" becomes "roads.kml等".
    EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("roads.kml等"));
    EXPECT_EQ(table->item(1, 1)->text(), QStringLiteral("文件"));
    EXPECT_EQ(table->item(1, 2)->text(), QStringLiteral("分享中"));
    EXPECT_EQ(table->item(2, 0)->text(), QStringLiteral("分享文件已失效"));
    // The type text follows shareObjectType, "1" here and "2" in the row above, and still shows
    // when the node is gone.
    EXPECT_EQ(table->item(2, 1)->text(), QStringLiteral("标绘"));
    EXPECT_EQ(table->item(2, 2)->text(), QStringLiteral("已失效"));
    EXPECT_EQ(table->item(2, 2)->foreground().color(), QColor(Qt::red));

    // The code button shows the share with its picture.
    QString shownCode;
    bool picture = false;
    // Has to be armed before the click, as the dialog is modal and the click returns after it is
    // rejected. The findings are copied out because the dialog is not available afterwards.
    InspectAndRejectNextModal([&](QDialog* dialog) {
        ASSERT_NE(qobject_cast<KVRSharedFileInfoDialog*>(dialog), nullptr);
        shownCode = dialog->findChild<QLineEdit*>()->text();
        picture = ShowsPicture(dialog);
    });
    WaitUntil([&] { return widget.GetButtonRow(Cell(1, 3)) == 1; }, 2000);
    Cell(1, 3)->click();
    EXPECT_EQ(shownCode, share.shareCode);
    EXPECT_TRUE(picture);
    EXPECT_TRUE(widget.findChildren<KVRSharedFileInfoDialog*>().isEmpty());
}
