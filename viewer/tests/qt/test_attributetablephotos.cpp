// Photos attached to a feature through the "KVRA-IMAGE" column: copied beside the layer's data
// file under names that keep the list and the balloon description well-formed.
#include "attributetablefixture.h"

#include "tool/kvrballoonpictures.h"

#include "ekfile.h"

#include <QDir>
#include <QFile>

using AttributeTableTest::AttributeTableTest;
using EKC::EKFieldAttr;

namespace {

// Decodes UTF-8 for comparison with QString literals.
QString Text(const EKC::EKString& text)
{
    return QString::fromUtf8(text.Cstr());
}

// A file that cannot be opened reads as empty, so a missing copy fails the comparison with the
// non-empty bytes expected of it.
QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each test starts with a two-feature shapefile in its own "layer" folder, apart from the "camera"
// folder the photos come from, so a copy can be told from its source.
class AttributeTablePhotos : public AttributeTableTest
{
protected:
    void SetUp() override
    {
        // The order matters: the folders must exist before the shapefile is written, and both
        // fields must be on the features before Open() builds the columns.
        AttributeTableTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(Path("layer")));
        ASSERT_TRUE(QDir().mkpath(Path("camera")));
        layer = PointShapefile("layer/photos.shp", 2);
        ASSERT_NE(layer, nullptr);
        features = Features(layer);
        AddField(features, "KVRA-IMAGE", EKFieldAttr::FT_STRING);
        // Differs from the photo column only in case, to show that the photo column is matched
        // exactly, unlike the field names typed into the dialogs.
        AddField(features, "kvra-image", EKFieldAttr::FT_STRING);
        Open(layer);
    }

    // A photo in the camera folder.
    QString Photo(const QString& name, const QByteArray& bytes)
    {
        const QString path = Path("camera/" + name);
        // Writing the same name again with other bytes plays a second photo that happens to share
        // its file name.
        EXPECT_TRUE(TestSupport::WriteFile(path, bytes));
        return path;
    }

    // Double-clicks the cell, choosing the files.
    void Attach(int row, int column, const QStringList& files)
    {
        // Only the request to open files gets the list; other prompts receive an empty answer. The
        // list is captured by value because the reply stays set after this function returns.
        reply = [files](const KVR::KVRPromptRequest& request) {
            return request.kind == KVR::KVRPromptRequest::OpenFiles ? QVariant(files) : QVariant();
        };
        Table()->setCurrentCell(row, column);
        table->SlotDoubleClickItem(Table()->item(row, column));
    }

    int Image() const { return Column("KVRA-IMAGE"); }
    QString ImageFolder() const { return Path("layer/Image/"); }

    EKC::EKLayer* layer = nullptr;
    EKC::EKFeatureArray features;
};

TEST_F(AttributeTablePhotos, ChosenPhotosAreCopiedListedAndLinked)
{
    Attach(0, Image(), {Photo("a.jpg", "jpeg a"), Photo("b.png", "png b")});
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].title, QString("打开"));
    EXPECT_EQ(prompts[0].filter, QString("照片格式(*.jpg *.png)"));
    EXPECT_EQ(Read(ImageFolder() + "a.jpg"), QByteArray("jpeg a"));
    EXPECT_EQ(Read(ImageFolder() + "b.png"), QByteArray("png b"));
    // Paths are relative to the layer's folder, and each one ends with ";", the last one included.
    const QString list = "./Image/a.jpg;./Image/b.png;";
    EXPECT_EQ(Cell(0, Image()), list);
    // Rows run from the last feature, so row 0 of this two-feature table is features[1].
    EKC::EKFeature* feature = features[1];
    EXPECT_EQ(Text(feature->GetString("KVRA-IMAGE")), list);
    const QString description = Text(feature->GetDescription());
    // The description joins the marker, the page address and the list, and "]]>" closes it. A file
    // name containing that sequence would end the CDATA section too early, which is why names are
    // cleaned when copied.
    EXPECT_EQ(description, QString::fromUtf8(KVR::kBalloonPictureMarker) +
                              Text(EKC::EKFile::GetModulePath("Common")) + "Resource/Page/pic_route.html?URL=" + list +
                              "]]>");
    EXPECT_TRUE(KVR::IsBalloonPictureLink(description));
    // Reading the paths back drops the final ";", so splitting the result leaves no empty last
    // entry.
    EXPECT_EQ(KVR::BalloonPicturePaths(description), QString("./Image/a.jpg;./Image/b.png"));
    EXPECT_TRUE(layer->IsModified());
}

TEST_F(AttributeTablePhotos, NamesAreReusedForTheSameBytesAndMadeSafe)
{
    // Puts "first" into the image folder as a.jpg, the copy that the following cases collide with.
    Attach(0, Image(), {Photo("a.jpg", "first")});
    // The cases share one folder and depend on their order. "second" finds a.jpg taken by other
    // bytes and becomes a_1.jpg, "first" matches a.jpg and reuses it, and "third" differs from
    // both and becomes a_2.jpg. The seven characters between p and q each turn into an underscore.
    const struct
    {
        const char* name;
        QString file;
        QByteArray bytes;
        const char* cell;
    } cases[] = {
        {"a different a.jpg", "a.jpg", "second", "./Image/a_1.jpg;"},
        {"the first a.jpg again", "a.jpg", "first", "./Image/a.jpg;"},
        {"a third a.jpg", "a.jpg", "third", "./Image/a_2.jpg;"},
        {"a separator in the name", "x;y.jpg", "xy", "./Image/x_y.jpg;"},
        {"markup in the name", "p]]><&\"%q.png", "pq", "./Image/p_______q.png;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Attach(1, Image(), {Photo(c.file, c.bytes)});
        EXPECT_EQ(Cell(1, Image()), QString(c.cell));
        // mid(8) removes "./Image/" and chopped(1) the closing ";", so "./Image/a_1.jpg;" gives
        // "a_1.jpg".
        EXPECT_EQ(Read(ImageFolder() + QString(c.cell).mid(8).chopped(1)), c.bytes);
    }
    EXPECT_EQ(Read(ImageFolder() + "a.jpg"), QByteArray("first"));
    // Six attachments leave five files, because the repeated "first" added none.
    EXPECT_EQ(QDir(ImageFolder()).entryList(QDir::Files).size(), 5);
}

TEST_F(AttributeTablePhotos, NothingIsAttachedWithoutAPlaceOrAChoice)
{
    const QString photo = Photo("a.jpg", "a");
    // A column named in other letters is an ordinary text column.
    Attach(0, Column("kvra-image"), {photo});
    EXPECT_TRUE(prompts.isEmpty());

    // Choosing no files still asks once, but must change neither the cell nor the disk; even the
    // Image folder is not created.
    Attach(0, Image(), {});
    EXPECT_EQ(prompts.size(), 1);
    EXPECT_EQ(Cell(0, Image()), QString());
    EXPECT_FALSE(QDir(ImageFolder()).exists());

    // The memory layer has no data file to put photos beside.
    delete table.data();
    EKC::EKFeature* feature = AddMemoryFeature("m");
    ASSERT_NE(feature, nullptr);
    feature->AddFieldAttr(EKFieldAttr("KVRA-IMAGE", EKFieldAttr::FT_STRING));
    Open(scene->GetMemoryLayer());
    prompts.clear();
    Attach(0, Image(), {photo});
    EXPECT_EQ(PromptTexts(), QStringList{"当前图层没有数据文件，无法添加图片"});
    // The refusal is the first prompt, so it comes before the user is asked to choose any files.
    EXPECT_EQ(prompts[0].title, QString("提示"));
    EXPECT_EQ(Cell(0, Image()), QString());
    EXPECT_TRUE(feature->GetDescription().IsEmpty());
}
