// The page sets of the feature property dialog and the slots of its frame: tabs, guide, model
// buttons, the tab switch's highlight and the show/hide box.
#include "propertydialogfixture.h"

#include "ekgeomodel.h"
#include "ekglobe3dwindow.h"
#include "ekrenderargs.h"
#include "ekrenderselection.h"
#include "widget/kvrmodelpathinfo.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include <functional>

using namespace PropertyDialogTest;
using KVR::KVRPropertyDialog;

namespace {

// Adds just a counter to the shared fixture. The tests open a dialog through the tree's slots and
// then look up its widgets by type or caption.
class PropertyDialogPages : public PropertyDialogTest::PropertyDialogTest
{
protected:
    // The read-only boxes 150 pixels high: the drawing guide.
    int GuideCount() const
    {
        int count = 0;
        // The height cap is the sole mark of a guide here, so another text box capped at exactly
        // 150 would be counted too.
        for (QTextEdit* edit : dialog->findChildren<QTextEdit*>())
            count += edit->maximumHeight() == 150 ? 1 : 0;
        return count;
    }
};

} // namespace

TEST_F(PropertyDialogPages, EachTypeShowsItsPageSet)
{
    // Passed by address in the rectangle case, so it has to outlive the loop that runs the
    // lambdas.
    EKC::EKGeoPolygon3D rectangle(*Square());
    const struct
    {
        const char* name;
        std::function<void()> open;
        // Compared as a whole list, so the order of the tabs counts as well as their captions.
        QStringList tabs;
        int guides;
    } cases[] = {
        {"new line", [this] { tree->SlotAddLine(); }, {"说明", "空间信息", "样式", "拉伸", "定位参数"}, 1},
        {"line",
         [this] {
             AddGeometry(Line({{116, 39, 0}, {116.1, 39, 0}}), "line");
             tree->SlotShowFeatureProperty();
         },
         {"说明", "空间信息", "样式", "拉伸", "定位参数"}, 1},
        {"polygon",
         [this] {
             AddGeometry(Square(), "polygon");
             tree->SlotShowFeatureProperty();
         },
         {"说明", "空间信息", "样式", "拉伸", "定位参数", "外接信息"}, 1},
        {"rectangle", [&] { tree->SlotAddRectangle(&rectangle); },
         {"说明", "空间信息", "样式", "拉伸", "定位参数", "外接信息"}, 0},
        {"new marker", [this] { tree->SlotAddMarker(EKC::EKPoint3d(116, 39, 0), true); },
         {"说明", "空间信息", "样式", "定位参数"}, 0},
        {"marker",
         [this] {
             AddMarker("marker");
             tree->SlotShowFeatureProperty();
         },
         {"说明", "空间信息", "样式", "定位参数"}, 0},
        {"new model", [this] { tree->SlotAddModel(); }, {"模型路径", "空间信息", "样式", "定位参数"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may have left its own item current; going back to the root gives each
        // one the same start.
        tree->setCurrentItem(rootFolder);
        c.open();
        ASSERT_FALSE(dialog.isNull());
        EXPECT_EQ(c.tabs, TabTexts());
        EXPECT_EQ(c.guides, GuideCount());
        // The pointer turns null with the deletion, so the next pass cannot mistake the old dialog
        // for a newly opened one.
        delete dialog.data();
    }
}

TEST_F(PropertyDialogPages, AModelIsKeptAndFoundOnlyOnceItNamesAFile)
{
    tree->SlotAddModel();
    ASSERT_FALSE(dialog.isNull());
    QPushButton* ok = Child<QPushButton>("确定");
    QPushButton* fly = Child<QPushButton>("定位");
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(fly->isEnabled());
    // Setting the text directly stands in for choosing a file; both buttons have to react to the
    // changed path without a further step.
    dialog->findChild<KVR::KVRModelPathInfo*>()->GetPathEdit()->setText(Path("tower.3ds"));
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(fly->isEnabled());
}

TEST_F(PropertyDialogPages, LeavingTheSpaceTabDropsTheHighlightAndTheMoveButton)
{
    const struct
    {
        const char* name;
        std::function<void()> open;
        // Whether the move button shows on the space tab. A marker gets the highlight there but
        // not the button.
        bool movable;
    } cases[] = {
        {"polygon",
         [this] {
             AddGeometry(Square(), "polygon");
             tree->SlotShowFeatureProperty();
         },
         true},
        {"marker",
         [this] {
             AddMarker("marker");
             tree->SlotShowFeatureProperty();
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tree->setCurrentItem(rootFolder);
        c.open();
        ASSERT_FALSE(dialog.isNull());
        EKC::EKFeature* feature = dialog->GetFeature();
        ASSERT_NE(feature, nullptr);
        auto* tabs = dialog->findChild<QTabWidget*>();
        QPushButton* move = Child<QPushButton>("整体平移");
        // Tabs are looked up by caption because the page sets differ between types.
        tabs->setCurrentIndex(TabTexts().indexOf("样式"));
        EXPECT_FALSE(feature->IsHighlight());
        EXPECT_FALSE(move->isVisible());
        // The feature's flag and the scene's selection are separate state, and leaving the tab has
        // to clear both.
        EXPECT_EQ(scene->GetRenderArgs()->GetRenderSelection()->GetCount(), 0);
        tabs->setCurrentIndex(TabTexts().indexOf("空间信息"));
        EXPECT_TRUE(feature->IsHighlight());
        // isVisible() is true only while the parents are shown too, so the polygon case also needs
        // the dialog on screen.
        EXPECT_EQ(c.movable, move->isVisible());
        delete dialog.data();
    }
}

TEST_F(PropertyDialogPages, ShowHideSetsTheFeatureAndItsItem)
{
    KVR::KVRQTreeWidgetItem* item = AddGeometry(Line({{116, 39, 0}, {116.1, 39, 0}}), "line");
    tree->SlotShowFeatureProperty();
    ASSERT_FALSE(dialog.isNull());
    EKC::EKFeature* feature = ItemFeature(item);
    auto* box = Child<QCheckBox>("显示/隐藏");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Qt::Checked, box->checkState());
    // Changing the state in code emits the same signal as a user's click, so the dialog's slot
    // runs without mouse events.
    box->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(feature->IsVisible());
    EXPECT_EQ(Qt::Unchecked, item->checkState(0));
    box->setCheckState(Qt::Checked);
    EXPECT_TRUE(feature->IsVisible());
    EXPECT_EQ(Qt::Checked, item->checkState(0));
}

TEST_F(PropertyDialogPages, MoveButtonSwitchesBetweenNodesAndTheWholeFeature)
{
    AddGeometry(Square(), "polygon");
    tree->SlotShowFeatureProperty();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_EQ(EKC::EKEA_SELECT, engine.window->GetAction());
    QPushButton* move = Child<QPushButton>("整体平移");
    // The signal is emitted by hand; each release toggles between the two window actions.
    emit move->released();
    EXPECT_EQ(EKC::EKEA_MOVE_FEATURE, engine.window->GetAction());
    // The caption names the mode the next release leads to, not the current one: while the whole
    // feature moves, it offers single-point editing.
    EXPECT_EQ(QString("单点修改"), move->text());
    emit move->released();
    EXPECT_EQ(EKC::EKEA_SELECT, engine.window->GetAction());
    EXPECT_EQ(QString("整体平移"), move->text());
}
