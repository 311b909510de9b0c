// Dragging layers and terrains inside the scene tree and dropping files on it.
#include "treeinteractionfixture.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

using namespace TreeInteractionTest;

// Adds drag and drop helpers to the shared fixture. They build the Qt events by hand, so no mouse
// or real drag is involved.
class TreeDragDrop : public TreeInteractionTest::TreeInteractionTest
{
protected:
    // The tree is sized and shown because the helpers work with row positions, which need a
    // laid-out widget. A fatal failure in the base setup returns first, since the tree may then
    // not be usable.
    void SetUp() override
    {
        TreeInteractionTest::SetUp();
        if (HasFatalFailure())
            return;
        tree->resize(300, 600);
        tree->show();
    }

    // Gives viewport coordinates, as drop events expect. The row has to be showing: an item inside
    // a collapsed parent has an empty rectangle.
    QPoint At(QTreeWidgetItem* item) const { return tree->visualItemRect(item).center(); }

    // A point below the last row.
    QPoint Empty() const { return QPoint(20, tree->viewport()->height() - 5); }

    // The drop of dragged tree rows at the point, handed the tree as its source.
    Qt::DropAction DropItem(QTreeWidgetItem* dragged, const QPoint& pos)
    {
        // The mime data below carries the row format but no content, so making the item current is
        // what marks it as the dragged one.
        tree->setCurrentItem(dragged);
        QMimeData data;
        data.setData("application/x-qabstractitemmodeldatalist", QByteArray());
        QDropEvent event(pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::ShiftModifier);
        event.setDropAction(Qt::MoveAction);
        // Starts the event as refused, so that isAccepted() afterwards reflects what HandleDrop
        // did.
        event.ignore();
        // An event made by hand has no running drag behind it and so no source of its own; that is
        // why the tree is passed as a separate argument.
        tree->HandleDrop(&event, tree.get());
        return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
    }

    // A file drop from outside: drag-enter, then the drop itself through the widget.
    bool DropFile(const QString& path, const QPoint& pos)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &enter);
        // As in a real drag, a refused enter means no drop follows. The result therefore tells
        // whether the drag was let in, not whether the file was loaded.
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &drop);
        return true;
    }

    QList<EKC::EKLayer*> LayerOrder() const
    {
        QList<EKC::EKLayer*> order;
        for (int i = 0; i < Layers()->GetLayerCount(); ++i)
            order << Layers()->GetLayer(i);
        return order;
    }
};

TEST_F(TreeDragDrop, ALayerDroppedOnALayerMovesInTreeAndEngineAlike)
{
    KVRQTreeWidgetItem* a = LoadPoints("a.shp", {"a1"});
    KVRQTreeWidgetItem* b = LoadPoints("b.shp", {"b1"});
    ASSERT_NE(b, nullptr);
    KVRQTreeWidgetItem* root = tree->GetLayerRootItem();
    const int aRow = root->indexOfChild(a);
    const int bRow = root->indexOfChild(b);
    ASSERT_NE(aRow, bRow);
    EKC::EKLayer* aLayer = LayerOf(a);
    const int aEngineBefore = LayerOrder().indexOf(aLayer);

    const Qt::DropAction action = DropItem(a, At(b));

    // Qt's item views remove the dragged rows themselves when a drag ends as a move. The tree has
    // already moved the row, so reporting MoveAction would have the view remove rows again.
    EXPECT_NE(action, Qt::MoveAction);
    // Looked up again by layer, because the move may have replaced the item that a points to.
    KVRQTreeWidgetItem* moved = tree->GetItemByLayer(aLayer);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(root->indexOfChild(moved), bRow);
    EXPECT_NE(LayerOrder().indexOf(aLayer), aEngineBefore);
    EXPECT_EQ(tree->currentItem(), moved);
    // Tree order is the engine's order.
    QList<int> engineRows;
    // Lists the engine position of each layer row from top to bottom. Positions such as 0, 1, 2
    // pass, while 1, 0 would mean that tree and engine disagree.
    for (int i = 0; i < root->childCount(); ++i)
        engineRows << LayerOrder().indexOf(LayerOf(root->child(i)));
    EXPECT_TRUE(std::is_sorted(engineRows.begin(), engineRows.end()));
}

TEST_F(TreeDragDrop, DropsOutsideTheLayersOwnRowsChangeNothing)
{
    KVRQTreeWidgetItem* a = LoadPoints("a.shp", {"a1"});
    KVRQTreeWidgetItem* b = LoadPoints("b.shp", {"b1"});
    KVRQTreeWidgetItem* terrain = LoadTerrain("t.tif");
    ASSERT_NE(terrain, nullptr);
    const QStringList layerTexts = ChildTexts(tree->GetLayerRootItem());
    const QList<EKC::EKLayer*> order = LayerOrder();
    struct Case
    {
        const char* name;
        QTreeWidgetItem* target;
    };
    const Case cases[] = {
        {"terrain item", terrain},
        {"feature", b->child(0)},
        {"layer root", tree->GetLayerRootItem()},
        {"itself", a},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tree's texts and the engine's order are both compared afterwards, so a refused drop
        // may not change one side alone.
        EXPECT_EQ(DropItem(a, At(c.target)), Qt::IgnoreAction);
        EXPECT_EQ(ChildTexts(tree->GetLayerRootItem()), layerTexts);
        EXPECT_EQ(LayerOrder(), order);
    }
}

TEST_F(TreeDragDrop, AGeoTiffDroppedOnTerrainsBecomesATerrain)
{
    const QString path = WriteTiff("dem.tif");
    ASSERT_FALSE(path.isEmpty());
    const int before = Terrains()->GetTerrainCount();
    ASSERT_TRUE(DropFile(path, At(tree->GetTerrainRootItem())));
    EXPECT_EQ(Terrains()->GetTerrainCount(), before + 1);
    // The terrain root has one row per terrain, so the same number is expected from the tree and
    // the engine.
    EXPECT_EQ(ChildTexts(tree->GetTerrainRootItem()).size(), before + 1);
    EXPECT_NE(Terrains()->GetTerrain(path.toUtf8().constData()), nullptr);
}

TEST_F(TreeDragDrop, AFileDroppedBelowTheLastItemLoadsNothing)
{
    const QString path = WriteTiff("dem.tif");
    const int terrains = Terrains()->GetTerrainCount();
    const int layers = Layers()->GetLayerCount();
    TestSupport::QtMessageRecorder log;
    // The enter is accepted even over empty space; it is the drop that finds no item there, logs
    // one message and loads nothing.
    ASSERT_TRUE(DropFile(path, Empty()));
    EXPECT_EQ(log.CountContaining(QStringLiteral("获取当前位置的item失败")), 1) << log.Text().toStdString();
    EXPECT_EQ(Terrains()->GetTerrainCount(), terrains);
    EXPECT_EQ(Layers()->GetLayerCount(), layers);
}

TEST_F(TreeDragDrop, OnlyFileAndRowDragsAreAccepted)
{
    struct Case
    {
        const char* format;
        bool accepted;
    };
    const Case cases[] = {
        {"text/uri-list", true},
        {"application/x-qabstractitemmodeldatalist", true},
        {"text/plain", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        QMimeData data;
        // The content is the same "x" for all three formats, so the answer depends on the format
        // name alone; even a URL list without a usable URL is let in at this stage.
        data.setData(c.format, "x");
        QDragEnterEvent enter(At(tree->GetLayerRootItem()), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted);
    }
}
