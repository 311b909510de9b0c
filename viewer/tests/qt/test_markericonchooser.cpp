/*
 * Runs the marker icon chooser against a temporary picture folder and checks its tiles, its
 * preview and the path it hands back. The folder is static state of the dialog class, so it is set
 * before a dialog is built and put back after the test. Modal runs go through one helper that
 * queues the user's steps, enters exec() and then reads the selected path. The initial path given
 * to the constructor matters throughout: it may add a tile, and leaving without OK returns to it.
 * The last test covers the clickable label used for the tiles on its own.
 */
#include "dialog/kvrmarkiconselectdialog.h"
#include "tool/kvrlastopenfilepath.h"
#include "widget/kvrnavigateclickedlabel.h"

#include "dialogprobe.h"
#include "scriptedprompts.h"
#include "stylepagefixture.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using KVR::KVRMarkIconSelectDialog;
using KVR::KVRNavigateClickedLabel;
using KVR::KVRPromptRequest;

namespace {

// The chooser listing a temporary folder of three 32 x 32 pictures.
class MarkerIconChooser : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        for (const char* name : {"a.png", "b.png", "c.png"})
            ASSERT_TRUE(Picture(32, 32).save(folder.filePath(name)));
        // Must come before a dialog is constructed, since the tests expect the tiles right after
        // construction.
        KVRMarkIconSelectDialog::SetIconFolderForTest(folder.path() + "/");
    }
    // The temporary directory is removed with the fixture, so the static setting must not go on
    // pointing at it.
    void TearDown() override { KVRMarkIconSelectDialog::SetIconFolderForTest(QString()); }

    static QImage Picture(int width, int height)
    {
        QImage image(width, height, QImage::Format_ARGB32);
        // A new QImage has uninitialised pixels, so the fill is needed for a defined picture.
        image.fill(Qt::red);
        return image;
    }
    static QStringList TilePaths(const KVRMarkIconSelectDialog& dialog)
    {
        QStringList paths;
        // findChildren returns siblings in the order they were added, so the list can be compared
        // in tile order.
        for (KVRNavigateClickedLabel* tile : dialog.findChildren<KVRNavigateClickedLabel*>())
            paths << tile->GetNodeText();
        return paths;
    }
    static QLineEdit* PathField(const KVRMarkIconSelectDialog& dialog)
    {
        // Found by object name; renaming the field in the dialog makes this null and the callers
        // crash.
        return dialog.findChild<QLineEdit*>("pathEdit");
    }
    // Runs the dialog, does the steps inside it and returns the chosen path.
    static QString Run(KVRMarkIconSelectDialog& dialog, std::function<void(KVRMarkIconSelectDialog*)> steps)
    {
        // Queued before exec(), which blocks until the dialog closes. The steps themselves must
        // therefore end the dialog, or the test hangs.
        StylePageTest::WhenModal<KVRMarkIconSelectDialog>(std::move(steps));
        dialog.exec();
        return dialog.GetSelectedIconPath();
    }

    QTemporaryDir folder;
};

TEST_F(MarkerIconChooser, ListsTheFolderAndTheInitialIcon)
{
    const QString inFolder = folder.filePath("b.png");
    // An initial icon that is already in the folder gets no second tile, so the first case has 3
    // tiles. A path from elsewhere is appended as a fourth although no such file exists, and an
    // empty path also adds a tile with empty text.
    const QStringList listed{folder.filePath("a.png"), inFolder, folder.filePath("c.png")};
    const struct
    {
        const char* name;
        QString initial;
        QStringList tiles;
    } cases[] = {
        {"from the folder", inFolder, listed},
        {"from elsewhere", "/elsewhere/pin.png", listed + QStringList{"/elsewhere/pin.png"}},
        {"empty", QString(), listed + QStringList{QString()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KVRMarkIconSelectDialog dialog(c.initial, nullptr);
        EXPECT_EQ(TilePaths(dialog), c.tiles);
        EXPECT_EQ(PathField(dialog)->text(), c.initial);
    }
}

TEST_F(MarkerIconChooser, EveryWayOutSetsThePath)
{
    // The starting path differs from the result of the accepting cases, so a returned initial path
    // shows that the change was dropped.
    const QString initial = folder.filePath("a.png");
    const struct
    {
        const char* name;
        std::function<void(KVRMarkIconSelectDialog*)> steps;
        QString chosen;
    } cases[] = {
        {"no icon, OK",
            [](KVRMarkIconSelectDialog* d) {
                QTest::mouseClick(FindButton(d, "无图标"), Qt::LeftButton);
                QTest::mouseClick(FindButton(d, "确定"), Qt::LeftButton);
            },
            QString("")},
        {"no icon, Cancel",
            [](KVRMarkIconSelectDialog* d) {
                // Clearing has already emptied the selection at this point; Cancel has to bring
                // the initial path back.
                QTest::mouseClick(FindButton(d, "无图标"), Qt::LeftButton);
                QTest::mouseClick(FindButton(d, "取消"), Qt::LeftButton);
            },
            initial},
        {"no icon, Esc",
            [](KVRMarkIconSelectDialog* d) {
                // The slot is called directly here, as this case is about the key that rejects the
                // dialog and not about the button.
                d->SlotClear();
                QTest::keyClick(d, Qt::Key_Escape);
            },
            initial},
        {"no icon, window closed",
            [](KVRMarkIconSelectDialog* d) {
                d->SlotClear();
                d->close();
            },
            initial},
        {"typed path, OK",
            [](KVRMarkIconSelectDialog* d) {
                // Leading and inner spaces and non-ASCII characters must survive unchanged, and
                // the file need not exist.
                PathField(*d)->setText(" /some where/图标.png");
                QTest::mouseClick(FindButton(d, "确定"), Qt::LeftButton);
            },
            QString(" /some where/图标.png")},
        {"tile clicked, OK",
            [this](KVRMarkIconSelectDialog* d) {
                // Index 2 is c.png: the initial a.png lies in the folder, so the tiles are just
                // the three pictures in name order.
                QTest::mouseClick(d->findChildren<KVRNavigateClickedLabel*>().at(2), Qt::LeftButton);
                // The click fills the field at once, before OK is pressed.
                EXPECT_EQ(PathField(*d)->text(), folder.filePath("c.png"));
                QTest::mouseClick(FindButton(d, "确定"), Qt::LeftButton);
            },
            folder.filePath("c.png")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KVRMarkIconSelectDialog dialog(initial, nullptr);
        EXPECT_EQ(Run(dialog, c.steps), c.chosen);
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST_F(MarkerIconChooser, NoIconClearsFieldAndPreview)
{
    KVRMarkIconSelectDialog dialog(folder.filePath("a.png"), nullptr);
    auto* preview = dialog.findChild<QLabel*>("previewLabel");
    // Checks that there is a picture to begin with; otherwise the null check after clearing would
    // prove nothing.
    ASSERT_FALSE(preview->pixmap(Qt::ReturnByValue).isNull());
    dialog.SlotClear();
    EXPECT_TRUE(PathField(dialog)->text().isEmpty());
    EXPECT_TRUE(preview->pixmap(Qt::ReturnByValue).isNull());
    // The selection follows the clear immediately, without OK.
    EXPECT_TRUE(dialog.GetSelectedIconPath().isEmpty());
}

TEST_F(MarkerIconChooser, PicturesAreStretchedToTiles)
{
    // Saved into the listed folder, so it becomes the fourth tile by being listed, not as an extra
    // initial icon.
    const QString wide = folder.filePath("wide.png");
    QImage picture(64, 48, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(wide));

    KVRMarkIconSelectDialog dialog(wide, nullptr);
    const QList<KVRNavigateClickedLabel*> tiles = dialog.findChildren<KVRNavigateClickedLabel*>();
    ASSERT_EQ(tiles.size(), 4);
    EXPECT_EQ(tiles.last()->GetNodeText(), wide);
    // Fitting 64 x 48 into 32 x 32 with its proportions kept would give 32 x 24 and leave 4 blank
    // rows above and below. Blue in opposite corners rules that out.
    const QImage tile = tiles.last()->pixmap(Qt::ReturnByValue).toImage();
    EXPECT_EQ(tile.size(), QSize(32, 32));
    // Stretched, not letterboxed: the picture reaches the top and bottom rows.
    EXPECT_EQ(tile.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(tile.pixelColor(31, 31), QColor(Qt::blue));
    EXPECT_EQ(dialog.findChild<QLabel*>("previewLabel")->pixmap(Qt::ReturnByValue).size(), QSize(32, 32));
}

TEST_F(MarkerIconChooser, MissingFolderGivesNoTiles)
{
    KVRMarkIconSelectDialog::SetIconFolderForTest(folder.filePath("missing") + "/");
    KVRMarkIconSelectDialog dialog("/elsewhere/pin.png", nullptr);
    // Without the folder even the initial icon gets no tile, unlike a path from elsewhere with an
    // existing folder. The buttons still work.
    EXPECT_TRUE(TilePaths(dialog).isEmpty());
    EXPECT_EQ(Run(dialog,
                  [](KVRMarkIconSelectDialog* d) {
                      QTest::mouseClick(FindButton(d, "无图标"), Qt::LeftButton);
                      QTest::mouseClick(FindButton(d, "确定"), Qt::LeftButton);
                  }),
        QString(""));
}

TEST_F(MarkerIconChooser, AddsACustomIconWithoutMovingTheLastFolder)
{
    // Kept in a subfolder so that the dialog does not list it by itself.
    const QString custom = folder.filePath("custom/自定义.png");
    ASSERT_TRUE(QDir(folder.path()).mkdir("custom"));
    ASSERT_TRUE(Picture(16, 16).save(custom));
    const QString lastFolder = KVR::GetLastOpenFilePath();

    KVRMarkIconSelectDialog dialog(QString(), nullptr);
    // Four at this point: the three pictures and the tile for the empty initial path.
    const int before = TilePaths(dialog).size();
    {
        // With no answer function the file prompt counts as cancelled. The block ends this script
        // before the next one is installed.
        ScriptedPrompts cancelled;
        dialog.SlotAddNewCustomIcon();
        ASSERT_EQ(cancelled.Requests().size(), 1);
        EXPECT_EQ(cancelled.Requests()[0].kind, KVRPromptRequest::OpenFile);
        EXPECT_EQ(cancelled.Requests()[0].text, QString("打开"));
        EXPECT_EQ(cancelled.Requests()[0].initial.toString(), lastFolder);
        EXPECT_EQ(cancelled.Requests()[0].filter, QString("支持格式(*.jpg *.png *.jpeg *.bmp *.gif *.ico)"));
        EXPECT_EQ(TilePaths(dialog).size(), before);
        EXPECT_TRUE(PathField(dialog)->text().isEmpty());
    }
    ScriptedPrompts chosen([&](const KVRPromptRequest&) { return QVariant(custom); });
    dialog.SlotAddNewCustomIcon();
    // A chosen file is appended as the last tile and selected, and its 16 x 16 picture is enlarged
    // to the 32 x 32 preview.
    EXPECT_EQ(TilePaths(dialog).size(), before + 1);
    EXPECT_EQ(TilePaths(dialog).last(), custom);
    EXPECT_EQ(PathField(dialog)->text(), custom);
    EXPECT_EQ(dialog.findChild<QLabel*>("previewLabel")->pixmap(Qt::ReturnByValue).size(), QSize(32, 32));
    EXPECT_EQ(KVR::GetLastOpenFilePath(), lastFolder);
    // The icon is used where it lies and is not copied into the icon folder.
    EXPECT_FALSE(QFile::exists(folder.filePath("自定义.png")));
}

TEST(NavigateClickedLabel, ClickReportsItselfAndPayloadsAreIndependent)
{
    KVRNavigateClickedLabel label;
    EXPECT_TRUE(label.GetNodeText().isEmpty());
    EXPECT_TRUE(label.GetNodeGuid().isEmpty());
    label.SetNodeText("节点");
    // Checked between the two setters, so a text that leaked into the guid would be noticed.
    EXPECT_TRUE(label.GetNodeGuid().isEmpty());
    label.SetNodeGuid("{0b5c}");
    EXPECT_EQ(label.GetNodeText(), QString("节点"));
    EXPECT_EQ(label.GetNodeGuid(), QString("{0b5c}"));

    QSignalSpy clicked(&label, &KVR::KVRClickedLabel::Clicked);
    QTest::mouseClick(&label, Qt::LeftButton);
    ASSERT_EQ(clicked.size(), 1);
    // The signal carries the label as a pointer to its base class, which lets one receiver tell
    // several labels apart.
    EXPECT_EQ(clicked[0][0].value<KVR::KVRClickedLabel*>(), &label);
}

} // namespace
