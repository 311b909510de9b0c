// The feature picture viewer: which names become pictures, icons, and the zoom rule.
#include "dialog/kvrprompt.h"
#include "dialog/kvrthumbdialog.h"

#include <QCheckBox>
#include <QImage>
#include <QListWidget>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace KVR;

namespace {

bool WritePicture(const QString& path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    return image.save(path, "PNG");
}

class ThumbDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The dialog reports missing files while it is being constructed, so the answer has to be
        // in place before a test creates one.
        KVRPrompt::SetAnswerer([this](const KVRPromptRequest& request) {
            m_prompts.append(request.title + "|" + request.text);
            return QVariant(int(QMessageBox::Ok));
        });
    }

    void TearDown() override { KVRPrompt::SetAnswerer({}); }

    QString Folder() const { return m_dir.path(); }

    QTemporaryDir m_dir;
    QStringList m_prompts;
};

} // namespace

TEST_F(ThumbDialog, NamesLoseTheirFirstCharacterAndMissingFilesAreReported)
{
    ASSERT_TRUE(WritePicture(Folder() + "/a.png", 120, 90));
    ASSERT_TRUE(WritePicture(Folder() + "/b.png", 30, 200));
    // The list is split at ";", empty entries are skipped, and each name loses its first character
    // whatever it is before it is appended to the folder. "_/b.png" becomes "/b.png", while "x"
    // becomes empty, so the folder path itself is reported as missing.
    KVRThumbDialog dialog(";./a.png;;./missing.png;x;_/b.png", Folder(), nullptr);

    EXPECT_EQ(dialog.GetPictureList(), (QStringList{Folder() + "/a.png", Folder() + "/b.png"}));
    EXPECT_EQ(m_prompts, (QStringList{QString::fromUtf8("提示|") + Folder() + QString::fromUtf8("/missing.png不存在"),
                             QString::fromUtf8("提示|") + Folder() + QString::fromUtf8("不存在")}));

    QListWidget* list = dialog.findChild<QListWidget*>();
    ASSERT_EQ(list->count(), 2);
    for (int row = 0; row < list->count(); ++row) {
        SCOPED_TRACE(row);
        QListWidgetItem* item = list->item(row);
        EXPECT_TRUE(item->text().isEmpty());
        EXPECT_EQ(item->sizeHint(), QSize(64, 74));
        // Pictures of 120 × 90 and 30 × 200 both yield a square icon, so the shape of the picture
        // does not alter the grid.
        EXPECT_EQ(item->icon().pixmap(64, 64).size(), QSize(64, 64));
    }
}

TEST_F(ThumbDialog, LargeFirstPictureChecksZoom)
{
    // One side is enough: 800 wide or 600 high checks the box, while 799 × 599 just misses both
    // limits.
    const struct
    {
        int width;
        int height;
        bool zoom;
    } cases[] = {{1024, 768, true}, {800, 500, true}, {500, 600, true}, {799, 599, false}, {40, 30, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1x%2").arg(c.width).arg(c.height).toStdString());
        const QString path = Folder() + QString("/p%1x%2.png").arg(c.width).arg(c.height);
        ASSERT_TRUE(WritePicture(path, c.width, c.height));
        // The leading "." is the character the dialog drops, which leaves "/p1024x768.png" for the
        // first case.
        KVRThumbDialog dialog("." + path.mid(Folder().size()), Folder(), nullptr);
        EXPECT_EQ(dialog.findChild<QCheckBox*>()->isChecked(), c.zoom);
    }
    EXPECT_TRUE(m_prompts.isEmpty());
}

TEST_F(ThumbDialog, ChoosingAPictureResizesByItsSize)
{
    ASSERT_TRUE(WritePicture(Folder() + "/big.png", 1100, 700));
    ASSERT_TRUE(WritePicture(Folder() + "/small.png", 300, 200));
    KVRThumbDialog dialog("./big.png;./small.png", Folder(), nullptr);
    dialog.show();
    QListWidget* list = dialog.findChild<QListWidget*>();
    ASSERT_EQ(list->width(), 89);

    // The small picture asks for the fixed 828 px area, which the layout may widen.
    list->setCurrentRow(1);
    EXPECT_GE(dialog.width(), 89 + 828);
    list->setCurrentRow(0);
    // List width, picture width and a 28 px margin: 89 + 1100 + 28 = 1217.
    EXPECT_EQ(dialog.width(), 89 + 1100 + 28);

    // A picture that cannot be read changes nothing.
    ASSERT_TRUE(QFile::resize(Folder() + "/small.png", 10));
    list->setCurrentRow(1);
    EXPECT_EQ(dialog.width(), 89 + 1100 + 28);
}

TEST_F(ThumbDialog, NoExistingPictureLeavesAnEmptyList)
{
    KVRThumbDialog dialog(";;./none.jpg", Folder(), nullptr);
    EXPECT_TRUE(dialog.GetPictureList().isEmpty());
    EXPECT_EQ(dialog.findChild<QListWidget*>()->count(), 0);
    // The two empty entries are passed over silently; only none.jpg is reported.
    EXPECT_EQ(m_prompts.size(), 1);
}
