// Cancelling the feature property dialog: existing features come back from their backup, new
// ones go after a question; Escape and closing cancel too; Enter in the name keeps.
#include "propertydialogfixture.h"

#include "ekpolygonstyle3d.h"

#include <QTest>

#include <functional>

using namespace PropertyDialogTest;

namespace {

class PropertyDialogCancel : public PropertyDialogTest::PropertyDialogTest
{
protected:
    // Green and blue stay 0 and alpha 255, so the red channel alone tells two styles apart.
    static EKC::EKSimplePolygonStyle3D FillStyle(int red)
    {
        EKC::EKSimplePolygonStyle3D style;
        EKC::EKColor3 color;
        color.SetValue4i(red, 0, 0, 255);
        style.SetFillColor(color);
        return style;
    }
    // The cast is unchecked: the geometry must have a style, and it must be an
    // EKSimplePolygonStyle3D.
    static int Red(EKC::EKGeometry* geometry)
    {
        int r = 0, g = 0, b = 0, a = 0;
        static_cast<EKC::EKSimplePolygonStyle3D*>(geometry->GetStyle())->GetFillColor().GetRGBA(r, g, b, a);
        return r;
    }
};

} // namespace

TEST_F(PropertyDialogCancel, AnExistingPolygonComesBackWithoutAQuestion)
{
    EKC::EKGeoPolygon3D* polygon = Square();
    const EKC::EKSimplePolygonStyle3D red = FillStyle(200);
    polygon->SetStyleCopy(&red);
    KVR::KVRQTreeWidgetItem* item = AddGeometry(polygon, "field");
    EKC::EKFeature* feature = ItemFeature(item);
    tree->SlotShowFeatureProperty();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(feature->IsHighlight());

    // Two kinds of edit are made behind the open dialog, the fill from 200 to 10 and one moved
    // point, so the backup has to cover style and coordinates.
    const EKC::EKSimplePolygonStyle3D blue = FillStyle(10);
    feature->GetGeometry()->SetStyleCopy(&blue);
    // Moves point 1 of part 0 to x = 117; the 116.01 expected after the cancel is its x from
    // Square().
    static_cast<EKC::EKGeoPolygon3D*>(feature->GetGeometry())->SetPoint(0, 1, EKC::EKPoint3d(117, 40, 0));
    ClickCancel();

    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(item, Current());
    // Item and feature must be the same objects as before, so pointers held elsewhere stay good.
    // The geometry is read through the feature again, so the test holds even if the backup puts in
    // another geometry object.
    EXPECT_EQ(feature, ItemFeature(item));
    EXPECT_EQ(200, Red(feature->GetGeometry()));
    EXPECT_DOUBLE_EQ(116.01, static_cast<EKC::EKGeoPolygon3D*>(feature->GetGeometry())->GetPoints(0)[1].x);
    EXPECT_FALSE(feature->IsHighlight());
    EXPECT_FALSE(scene->GetRenderArgs()->IsEditSelectLocked());
    EXPECT_EQ(QList<bool>{true}, dialogGuiEnabled);
    // Stays 0 for a restored feature; the test below expects 1 when a new one is removed.
    EXPECT_EQ(0, cancels);
}

TEST_F(PropertyDialogCancel, ANewPolygonGoesOnlyWhenTheUserConfirms)
{
    // The new item goes under the current one, which is why rootFolder's child count can show its
    // removal later.
    tree->setCurrentItem(rootFolder);
    tree->SlotAddPolygon();
    ASSERT_FALSE(dialog.isNull());
    KVR::KVRQTreeWidgetItem* item = Current();
    Draw(Square(), EKC::EKEA_DRAW_POLYGON);
    ASSERT_EQ(1, int(Features(tree->GetMyPlaceLayer()).size()));

    // This "取消" answers the question, not the dialog: it declines the removal, so dialog, item and
    // feature must all stay.
    Answer("取消");
    ClickCancel();
    ASSERT_EQ(1, prompts.size());
    EXPECT_EQ(QString("提示"), prompts[0].title);
    EXPECT_EQ(QString("确定撤销该数据吗?"), prompts[0].text);
    EXPECT_EQ((QStringList{"确定", "取消"}), prompts[0].buttons);
    EXPECT_EQ(-1, prompts[0].initial.toInt());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(item, Current());
    // The GUI is reported as enabled only when the dialog really closes, so a declined cancel adds
    // no entry.
    EXPECT_TRUE(dialogGuiEnabled.isEmpty());

    Answer("确定");
    ClickCancel();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(1, cancels);
    EXPECT_EQ(0, rootFolder->childCount());
    // Was 1 after drawing: the feature must leave the layer as well as the tree.
    EXPECT_EQ(0, int(Features(tree->GetMyPlaceLayer()).size()));
    EXPECT_EQ(QList<bool>{true}, dialogGuiEnabled);
}

TEST_F(PropertyDialogCancel, EscapeAndClosingCancelLikeTheButton)
{
    // Both ways out run through the same steps: first declined, then confirmed.
    const struct
    {
        const char* name;
        std::function<void(QDialog*)> cancel;
    } cases[] = {
        {"escape", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"close", [](QDialog* d) { d->close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tree->setCurrentItem(rootFolder);
        tree->SlotAddMarker(EKC::EKPoint3d(116, 39, 0), false);
        ASSERT_FALSE(dialog.isNull());
        // Drops the prompts of the previous round, so the count of 1 covers only this round's
        // declined cancel.
        prompts.clear();
        Answer("取消");
        c.cancel(dialog);
        EXPECT_EQ(1, prompts.size());
        // A declined question has to stop the close itself, or the window would vanish while its
        // item remained.
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(1, rootFolder->childCount());

        Answer("确定");
        c.cancel(dialog);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(0, rootFolder->childCount());
        // The closed dialog still exists. Deleting it empties the tracking pointer, so the null
        // check of the next round can pass only for a newly opened dialog.
        delete dialog.data();
    }
}

TEST_F(PropertyDialogCancel, EnterInTheNameRenamesAndKeeps)
{
    KVR::KVRQTreeWidgetItem* item = AddGeometry(Square(), "field");
    tree->SlotShowFeatureProperty();
    ASSERT_FALSE(dialog.isNull());
    // Takes the first line edit found in the dialog as the name field, so one added ahead of it
    // would break this test.
    auto* name = dialog->findChild<QLineEdit*>();
    // With everything selected the typed text replaces "field" instead of being added to it.
    name->selectAll();
    QTest::keyClicks(name, "meadow");
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(QString("meadow"), item->text(0));
    EXPECT_EQ(ItemFeature(item)->GetGeometry()->GetName(), EKC::EKString("meadow"));
    EXPECT_EQ(QList<bool>{true}, dialogGuiEnabled);
    // Looks at the places read back too, since the item and geometry alone would not show that the
    // new name was saved.
    EXPECT_NE(Named(ReadBackMyPlaces(), "meadow"), nullptr);
}
