/*
 * Checks the page that lists a polygon's four extreme points and copies them as text. SlotInitData
 * reads the outline ring, then refills both the table and the list behind GetExtremePoints, in the
 * row order largest x, smallest y, smallest x, largest y. The copy button puts all four on the
 * clipboard, the context menu just the current row. Each test starts with a known clipboard text,
 * so an action that copies nothing can be recognised.
 */
#include "widget/kvrpolygonexternalinfowidget.h"

#include "ekgeopolygon3d.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

using KVR::KVRPolygonExternalInfoWidget;

namespace {

// The first ring is the outline and later ones are holes. Rings are passed open, since the polygon
// stores them closed.
std::unique_ptr<EKC::EKGeoPolygon3D> Polygon(const std::vector<std::vector<EKC::EKPoint3d>>& rings)
{
    auto polygon = std::make_unique<EKC::EKGeoPolygon3D>();
    for (const auto& ring : rings)
        polygon->AddSub(ring.data(), static_cast<int>(ring.size()));
    return polygon;
}

const std::vector<EKC::EKPoint3d> kSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}};

class ExtremePointsPage : public testing::Test
{
protected:
    void SetUp() override { QApplication::clipboard()->setText("before"); }

    // Reads the third column too, although the table hides it. The items are not checked for null,
    // so the row must exist.
    QStringList Row(int row) const
    {
        QStringList texts;
        for (int column = 0; column < 3; ++column)
            texts << page->GetTable()->item(row, column)->text();
        return texts;
    }
    // Emits released directly, the signal the page's copying hangs on, so no mouse event is
    // needed.
    void Copy() { page->findChild<QPushButton*>()->released(); }
    QString Clipboard() const { return QApplication::clipboard()->text(); }

    // Deletes itself on close; the test owns it until then.
    QPointer<KVRPolygonExternalInfoWidget> page = new KVRPolygonExternalInfoWidget(nullptr, nullptr);

    void TearDown() override { delete page; }
};

TEST_F(ExtremePointsPage, SquareGivesTheLaterPointOfEachExtremeSide)
{
    auto square = Polygon({kSquare});
    ASSERT_EQ(square->GetSubPntCount(0), 5) << "the ring is stored closed";
    page->SlotInitData(square.get());

    QTableWidget* table = page->GetTable();
    EXPECT_EQ(table->objectName(), QString("QTableWidget"));
    ASSERT_EQ(table->rowCount(), 4);
    EXPECT_TRUE(table->isColumnHidden(2));
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), QString("X"));
    EXPECT_EQ(table->verticalHeaderItem(3)->text(), QString("北"));
    // Largest x is shared by (10,0) and (10,10), and the later one wins.
    EXPECT_EQ(Row(0), (QStringList{"10.0000000000", "10.0000000000", "0"}));
    // Smallest y is shared by (0,0) and (10,0). The later one wins again, but the closing repeat
    // of (0,0) does not count, or it would be the result here.
    EXPECT_EQ(Row(1), (QStringList{"10.0000000000", "0.0000000000", "0"}));
    EXPECT_EQ(Row(2), (QStringList{"0.0000000000", "10.0000000000", "0"}));
    EXPECT_EQ(Row(3), (QStringList{"0.0000000000", "10.0000000000", "0"}));
    EXPECT_EQ(table->item(0, 0)->textAlignment(), int(Qt::AlignCenter));
    EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);

    Copy();
    // The copied order differs from the table: rows 0, 2, 1, 3, which puts the two x extremes
    // before the two y extremes. The hidden third value is left out.
    EXPECT_EQ(Clipboard(), QString("10.0000000000,10.0000000000\n0.0000000000,10.0000000000\n"
                                   "10.0000000000,0.0000000000\n0.0000000000,10.0000000000"));
}

TEST_F(ExtremePointsPage, AnotherPolygonReplacesEveryRow)
{
    auto square = Polygon({kSquare});
    page->SlotInitData(square.get());
    auto other = Polygon({{{116.5, 39.0}, {117.0, 40.25}, {116.75, 41.0}, {116.0, 40.0}}});
    page->SlotInitData(other.get());

    ASSERT_EQ(page->GetTable()->rowCount(), 4);
    // Every side has a single extreme here, so no tie is involved: 117 is the largest x, 39 the
    // smallest y, 116 the smallest x and 41 the largest y.
    EXPECT_EQ(Row(0), (QStringList{"117.0000000000", "40.2500000000", "0"}));
    EXPECT_EQ(Row(1), (QStringList{"116.5000000000", "39.0000000000", "0"}));
    EXPECT_EQ(Row(2), (QStringList{"116.0000000000", "40.0000000000", "0"}));
    EXPECT_EQ(Row(3), (QStringList{"116.7500000000", "41.0000000000", "0"}));
    const QList<EKC::EKPoint3d>& points = page->GetExtremePoints();
    ASSERT_EQ(points.size(), 4);
    // The list follows the table rows, so index 1 is the point with the smallest y.
    EXPECT_EQ(points[1].x, 116.5);
    EXPECT_EQ(points[1].z, 0.0);
}

TEST_F(ExtremePointsPage, HolesAreNotRead)
{
    // The hole reaches past the outline on every side: reading it would change all four points.
    auto holed = Polygon({kSquare, {{-5, -5}, {20, -5}, {20, 20}, {-5, 20}}});
    page->SlotInitData(holed.get());
    ASSERT_EQ(page->GetTable()->rowCount(), 4);
    EXPECT_EQ(Row(0), (QStringList{"10.0000000000", "10.0000000000", "0"}));
    EXPECT_EQ(Row(3), (QStringList{"0.0000000000", "10.0000000000", "0"}));
}

TEST_F(ExtremePointsPage, EmptyPolygonGivesNoRowsAndCopiesNothing)
{
    auto square = Polygon({kSquare});
    // Filled first, so that the empty and the null polygon have rows and points to remove.
    page->SlotInitData(square.get());
    EKC::EKGeoPolygon3D empty;
    for (EKC::EKGeoPolygon3D* polygon : {&empty, static_cast<EKC::EKGeoPolygon3D*>(nullptr)}) {
        page->SlotInitData(polygon);
        EXPECT_EQ(page->GetTable()->rowCount(), 0);
        EXPECT_TRUE(page->GetExtremePoints().isEmpty());
        Copy();
        EXPECT_EQ(Clipboard(), QString("before"));
    }
}

TEST_F(ExtremePointsPage, ContextMenuCopiesTheCurrentRowOnly)
{
    auto square = Polygon({kSquare});
    page->SlotInitData(square.get());
    QTableWidget* table = page->GetTable();
    // Chooses the menu's one action once it runs.
    const auto chooseCopy = [] {
        // The menu blocks in its own event loop, so the choice must be queued before the menu is
        // requested. The zero timer fires once that loop runs.
        QTimer::singleShot(0, [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            ASSERT_EQ(menu->actions().size(), 1);
            EXPECT_EQ(menu->actions()[0]->text(), QString("复制"));
            menu->actions()[0]->trigger();
            menu->close();
        });
    };

    chooseCopy();
    table->customContextMenuRequested(QPoint(5, 5));
    EXPECT_EQ(Clipboard(), QString("before")) << "no current row";

    table->setCurrentCell(1, 0);
    chooseCopy();
    table->customContextMenuRequested(QPoint(5, 5));
    // Row 1 is the point with the smallest y, copied as x and y without a line break.
    EXPECT_EQ(Clipboard(), QString("10.0000000000,0.0000000000"));
    EXPECT_EQ(page->findChildren<QMenu*>().size(), 1) << "the previous menu is deleted";
}

} // namespace
