/*
 * Checks how the layout breaks fixed-size widgets into rows, and that the height it predicts for a
 * width agrees with the geometry it sets. Sizes are chosen so that each expected number can be
 * worked out from item size, spacing and margin.
 */
#include "widget/kvrflowlayout.h"

#include <QWidget>

#include <gtest/gtest.h>

using KVR::KVRFlowLayout;

// Three items need 3 * 40 + 2 * 10 = 140 pixels, yet a width of exactly 140 still wraps and 141 is
// the first that does not. Two rows are 20 + 10 + 20 = 50 high.
TEST(FlowLayout, WrapsItemsIntoRows)
{
    QWidget host;
    auto* layout = new KVRFlowLayout(&host, 0, 10, 10);
    QList<QWidget*> items;
    for (int i = 0; i < 3; ++i) {
        auto* item = new QWidget(&host);
        item->setFixedSize(40, 20);
        layout->addWidget(item);
        items.append(item);
    }
    ASSERT_EQ(layout->count(), 3);
    EXPECT_TRUE(layout->hasHeightForWidth());
    EXPECT_EQ(layout->heightForWidth(100), 50);
    EXPECT_EQ(layout->heightForWidth(140), 50);
    EXPECT_EQ(layout->heightForWidth(141), 20);
    EXPECT_EQ(layout->expandingDirections(), Qt::Orientations());
    EXPECT_EQ(layout->minimumSize(), QSize(40, 20));

    layout->setGeometry(QRect(0, 0, 100, 100));
    EXPECT_EQ(items[0]->geometry(), QRect(0, 0, 40, 20));
    EXPECT_EQ(items[1]->geometry(), QRect(50, 0, 40, 20));
    EXPECT_EQ(items[2]->geometry(), QRect(0, 30, 40, 20));
}

TEST(FlowLayout, MarginsAndOversizedFirstItem)
{
    QWidget host;
    auto* layout = new KVRFlowLayout(&host, 5, 10, 10);
    auto* wide = new QWidget(&host);
    wide->setFixedSize(150, 20);
    auto* small = new QWidget(&host);
    small->setFixedSize(40, 20);
    layout->addWidget(wide);
    layout->addWidget(small);

    // The largest item plus a margin of 5 on either side: 150 + 10 by 20 + 10.
    EXPECT_EQ(layout->minimumSize(), QSize(160, 30));
    // The first item of a row stays on it even when wider than the row.
    layout->setGeometry(QRect(0, 0, 100, 100));
    EXPECT_EQ(wide->geometry(), QRect(5, 5, 150, 20));
    EXPECT_EQ(small->geometry(), QRect(5, 35, 40, 20));
    // The second row starts at 5 + 20 + 10 = 35, and 35 + 20 + 5 makes 60.
    EXPECT_EQ(layout->heightForWidth(100), 60);
}

TEST(FlowLayout, IndexesOutOfRangeGiveNull)
{
    QWidget host;
    auto* layout = new KVRFlowLayout(&host, -1, -1, -1);
    layout->addWidget(new QWidget(&host));
    EXPECT_EQ(layout->itemAt(-1), nullptr);
    EXPECT_EQ(layout->itemAt(1), nullptr);
    EXPECT_EQ(layout->takeAt(1), nullptr);
    EXPECT_EQ(layout->takeAt(-1), nullptr);
    QLayoutItem* taken = layout->takeAt(0);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(layout->count(), 0);
    // takeAt hands the item to the caller, who must delete it; the widget still belongs to the
    // host.
    delete taken;
}
