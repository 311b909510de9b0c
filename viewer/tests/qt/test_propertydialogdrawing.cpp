// Drawing new lines and polygons with the property dialog open, and a dialog deleted while open.
#include "propertydialogfixture.h"

#include "widget/kvrareastyleinfo.h"
#include "widget/kvrlinestyleinfo.h"

#include "ekglobe3dwindow.h"
#include "ekrenderargs.h"
#include "ekrenderselection.h"

#include <QCheckBox>
#include <QTabWidget>
#include <QTextEdit>

using namespace PropertyDialogTest;

namespace {

class PropertyDialogDrawing : public PropertyDialogTest::PropertyDialogTest
{
protected:
    // Finds the measure boxes by their maximum height of 25, so a layout change to that height
    // breaks the callers. Edits on a tab that is not in front are not visible and drop out.
    // Callers rely on the order of findChildren(), length before area.
    QStringList MeasureTexts() const
    {
        QStringList texts;
        for (QTextEdit* edit : dialog->findChildren<QTextEdit*>())
            if (edit->isVisible() && edit->maximumHeight() == 25)
                texts << edit->toPlainText();
        return texts;
    }
};

} // namespace

TEST_F(PropertyDialogDrawing, AFinishedPolygonOpensTheEditor)
{
    tree->setCurrentItem(rootFolder);
    tree->SlotAddPolygon();
    ASSERT_FALSE(dialog.isNull());
    auto* tabs = dialog->findChild<QTabWidget*>();
    // Before the drawing is finished there is no feature to edit, so the tabs are hidden and the
    // dialog cannot be confirmed.
    EXPECT_FALSE(tabs->isVisible());
    EXPECT_FALSE(Child<QPushButton>("确定")->isEnabled());
    EXPECT_EQ(EKC::EKEA_DRAW_POLYGON, engine.window->GetAction());

    EKC::EKFeature* feature = Draw(Square(), EKC::EKEA_DRAW_POLYGON);
    // Dialog and tree item must both hold the very feature that the drawing produced, not a copy.
    EXPECT_EQ(feature, dialog->GetFeature());
    EXPECT_EQ(feature, ItemFeature(Current()));
    EXPECT_TRUE(tabs->isVisible());
    EXPECT_EQ(6, tabs->count());
    EXPECT_TRUE(Child<QPushButton>("确定")->isEnabled());
    const QStringList measures = MeasureTexts();
    ASSERT_EQ(2, measures.size());
    EXPECT_TRUE(measures[0].endsWith("米")) << measures[0].toStdString();
    // Either unit is accepted, so the test does not depend on where the display switches to square
    // kilometres.
    EXPECT_TRUE(measures[1].endsWith("平方米") || measures[1].endsWith("平方千米")) << measures[1].toStdString();
    auto* area = dialog->findChild<KVR::KVRAreaStyleInfo*>();
    // Alpha and opacity are the same setting in two scales: 179 / 255 is about 0.702, shown as 70
    // percent.
    EXPECT_EQ(QColor(255, 255, 255, 179), area->GetAreaColor());
    EXPECT_EQ(70, area->GetAreaOpacity());
    EXPECT_FALSE(area->GetCustomStyleCheckBox()->isChecked());
    EXPECT_EQ(QStringList{"0058"}, dialogCodes);
    // Finishing the shape ends the draw action, so the next click selects instead of starting
    // another polygon.
    EXPECT_EQ(EKC::EKEA_SELECT, engine.window->GetAction());
    EXPECT_TRUE(feature->IsHighlight());
    EXPECT_TRUE(scene->GetRenderArgs()->GetRenderSelection()->Contains(feature));
}

TEST_F(PropertyDialogDrawing, AFinishedLineShowsTheLineDefaults)
{
    tree->setCurrentItem(rootFolder);
    tree->SlotAddLine();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_EQ(EKC::EKEA_DRAW_LINE, engine.window->GetAction());
    Draw(Line({{116, 39, 0}, {116.1, 39, 0}}), EKC::EKEA_DRAW_LINE);
    // One tab fewer than the six of a polygon.
    EXPECT_EQ(5, dialog->findChild<QTabWidget*>()->count());
    auto* line = dialog->findChild<KVR::KVRLineStyleInfo*>();
    // Fully opaque here: alpha 255 matches the opacity of 100 below.
    EXPECT_EQ(QColor(127, 255, 127, 255), line->GetLineColor());
    EXPECT_EQ(100, line->GetLineOpacity());
    EXPECT_DOUBLE_EQ(0.8, line->GetLineWide());
    EXPECT_EQ(0, line->GetLineStyle());
    EXPECT_EQ(QStringList{"0057"}, dialogCodes);
    // A line has a length but no area, so one text against the polygon's two.
    EXPECT_EQ(1, MeasureTexts().size());
}

TEST_F(PropertyDialogDrawing, AHiddenDialogIgnoresTheDrawing)
{
    tree->setCurrentItem(rootFolder);
    tree->SlotAddPolygon();
    ASSERT_FALSE(dialog.isNull());
    // Hidden but not deleted: the dialog can still receive the end of the drawing and has to
    // ignore it.
    dialog->hide();
    Draw(Square(), EKC::EKEA_DRAW_POLYGON);
    EXPECT_EQ(dialog->GetFeature(), nullptr);
    // The item added by SlotAddPolygon() is still the current one, but no feature was attached to
    // it.
    EXPECT_EQ(ItemFeature(Current()), nullptr);
    EXPECT_TRUE(dialogCodes.isEmpty());
}

TEST_F(PropertyDialogDrawing, ADialogDeletedWhileOpenLeavesNoEditStateBehind)
{
    tree->setCurrentItem(rootFolder);
    KVR::KVRQTreeWidgetItem* item = AddGeometry(Line({{116, 39, 0}, {116.1, 39, 0}}), "line");
    tree->SlotShowFeatureProperty();
    ASSERT_FALSE(dialog.isNull());
    // Fetched before the delete and read after it, so the feature must outlive the dialog.
    EKC::EKFeature* feature = ItemFeature(item);
    EXPECT_TRUE(feature->IsHighlight());
    EXPECT_TRUE(scene->GetRenderArgs()->IsEditSelectLocked());
    // Deleting goes through neither confirm nor cancel, so the destructor alone has to undo the
    // highlight, the edit lock, the selection and the window's action.
    delete dialog.data();
    EXPECT_FALSE(feature->IsHighlight());
    EXPECT_FALSE(scene->GetRenderArgs()->IsEditSelectLocked());
    EXPECT_EQ(0, scene->GetRenderArgs()->GetRenderSelection()->GetCount());
    EXPECT_EQ(EKC::EKEA_NONE, engine.window->GetAction());
}

TEST_F(PropertyDialogDrawing, AMarkerMadeWithoutADestinationLayerIsFreedWithTheDialog)
{
    // Must come before Open(): with no destination layer, the new marker is put in no layer that
    // could own it, and the dialog stays its owner.
    scene->SetDestLayerFeatureAdd(nullptr);
    tree->setCurrentItem(rootFolder);
    Open(KVR::PropertyNewMarkerAtPoint, EKC::EKPoint3d(116, 39, 0), true);
    ASSERT_NE(dialog->GetFeature(), nullptr);
    EXPECT_EQ(dialog->GetFeature()->GetLayer(), nullptr);
    EXPECT_EQ(QString("我的地标_1"), Name());
    // The dialog frees it: no leak, no double free.
    delete dialog.data();
}
