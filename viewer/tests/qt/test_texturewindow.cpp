/*
 * Drives KVRTexturePictureInfo through its child widgets and checks where the entered values end
 * up. SetUp attaches a polygon feature, SetTextureValue fills the fields, and simulated keystrokes
 * or clicks then make the window write to the texture parameter of the feature's style, which the
 * tests read back through Param(). With no feature attached, the values leave the window only
 * through its signal when OK is pressed.
 */
#include "tool/kvrlastopenfilepath.h"
#include "widget/kvrtexturepictureinfo.h"

#include "dialogprobe.h"
#include "scriptedprompts.h"
#include "stylepagefixture.h"

#include "ektextureparam.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using KVR::KVRPromptRequest;
using KVR::KVRTexturePictureInfo;

namespace {

// The window edits the feature through a raw pointer. The feature is declared first and therefore
// destroyed last, so the window never outlives the feature attached in SetUp.
class TextureWindow : public testing::Test
{
protected:
    void SetUp() override { window.SlotGetFeature(feature.get()); }

    // Looks the edit up by object name and gives null when none matches. The callers use the
    // result unchecked, so these names must stay in step with the window.
    QLineEdit* Field(const char* name) { return window.findChild<QLineEdit*>(name); }
    // Types into the field as a user does; the validator refuses what it does not accept.
    QString Typed(const char* text)
    {
        QLineEdit* field = Field("rotationField");
        field->clear();
        // Key events pass through the validator one character at a time, whereas setText would
        // bypass it.
        QTest::keyClicks(field, text);
        return field->text();
    }
    EKC::EKSimplePolygonStyle3D* Style() const
    {
        // The unchecked cast holds because the fixture's own feature is built with this style
        // type.
        return static_cast<EKC::EKSimplePolygonStyle3D*>(StylePageTest::StyleOf(*feature));
    }
    // Null as long as the style has no texture parameter, which is how the tests see that nothing
    // was written.
    const EKC::EKTextureParam* Param() const { return Style()->GetTextureParam(); }

    std::unique_ptr<EKC::EKFeature> feature =
        StylePageTest::FeatureWith(new EKC::EKGeoPolygon3D, new EKC::EKSimplePolygonStyle3D);
    KVRTexturePictureInfo window;
};

TEST_F(TextureWindow, ShowsValuesWithSixDecimals)
{
    window.SetTextureValue(0, 1.0, 1, 2.5, -0.25, 0.0, 45.0, "/tex/草地.png");
    EXPECT_EQ(Field("uSizeField")->text(), QString("1.000000"));
    EXPECT_EQ(Field("vSizeField")->text(), QString("2.500000"));
    EXPECT_EQ(Field("uStartField")->text(), QString("-0.250000"));
    EXPECT_EQ(Field("rotationField")->text(), QString("45.000000"));
    EXPECT_EQ(Field("pathField")->text(), QString("/tex/草地.png"));
    int position = 0;
    QString text = Field("uSizeField")->text();
    // The six-decimal text must pass the field's own validator, or the user could not go on
    // editing it. validate takes a modifiable string, hence the named copy.
    EXPECT_EQ(Field("uSizeField")->validator()->validate(text, position), QValidator::Acceptable);
    EXPECT_EQ(window.windowTitle(), QString("纹理参数设置"));
    EXPECT_EQ(window.size(), QSize(400, 250));
}

TEST_F(TextureWindow, ValidatorAcceptsOnlyShortNumbers)
{
    // Up to six digits on either side of the point are accepted. The seventh 9 and the seventh
    // decimal are dropped, and a leading 0 may not be followed by another digit, so "01" stays
    // "0".
    const struct
    {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"-0.5", "-0.5"},
        {"0", "0"},
        {"999999.999999", "999999.999999"},
        {"9999999", "999999"},
        {"01", "0"},
        {"1.5555555", "1.555555"},
        {"12a", "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(Typed(c.typed), QString(c.shown));
    }
}

TEST_F(TextureWindow, EditsApplyToThePolygonStyleAtOnce)
{
    window.SetTextureValue(1, 3.0, 1, 4.0, 0.5, 0.25, 30.0, "a.png");
    ASSERT_NE(Param(), nullptr);
    EXPECT_EQ(Param()->GetUSizeType(), 1);
    EXPECT_FLOAT_EQ(Param()->GetVSize(), 0.0f) << "the V size text was not written yet";

    QLineEdit* uSize = Field("uSizeField");
    uSize->selectAll();
    // Deleting the selected text leaves the field empty, which is stored as 0. This single edit
    // also writes the other fields, so the V size changes from 0 to 4.
    QTest::keyClick(uSize, Qt::Key_Backspace);
    EXPECT_FLOAT_EQ(Param()->GetUSize(), 0.0f);
    EXPECT_FLOAT_EQ(Param()->GetVSize(), 4.0f);
    EXPECT_FLOAT_EQ(Param()->GetStartU(), 0.5f);
    EXPECT_FLOAT_EQ(Param()->GetStartV(), 0.25f);
    EXPECT_FLOAT_EQ(Param()->GetRotation(), 30.0f);
    EXPECT_STREQ(Param()->GetTexturePath().Cstr(), "a.png");

    // An empty size type box (-1) keeps the stored type while the rest is written.
    QTest::keyClicks(uSize, "7");
    window.findChild<QComboBox*>("uSizeTypeBox")->setCurrentIndex(-1);
    EXPECT_EQ(Param()->GetUSizeType(), 1);
    EXPECT_FLOAT_EQ(Param()->GetUSize(), 7.0f);
}

TEST_F(TextureWindow, PolygonWithoutStyleOrAnotherKindIsLeftAlone)
{
    const struct
    {
        const char* name;
        EKC::EKGeometry* geometry;
        EKC::EKStyle* style;
    } cases[] = {
        {"polygon without style", new EKC::EKGeoPolygon3D, nullptr},
        {"polygon with a line style", new EKC::EKGeoPolygon3D, new EKC::EKSimpleLineStyle3D},
        {"polyline", new EKC::EKGeoPolyline3D, new EKC::EKSimplePolygonStyle3D},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The feature dies at the end of each pass, so the next pass attaches its own before it
        // edits anything.
        auto other = StylePageTest::FeatureWith(c.geometry, c.style);
        window.SlotGetFeature(other.get());
        // Type 1 followed by type 0 makes sure that a size type box really changes, whatever it
        // held before; the backspace then adds a typed edit.
        window.SetTextureValue(1, 2.0, 1, 2.0, 0.0, 0.0, 0.0, "x.png");
        window.SetTextureValue(0, 2.0, 0, 2.0, 0.0, 0.0, 0.0, "x.png");
        QTest::keyClick(Field("uSizeField"), Qt::Key_Backspace);
        EKC::EKStyle* style = other->GetGeometry()->GetStyle();
        // Comparing the pointers shows that no style was created or replaced, also where there was
        // none.
        EXPECT_EQ(style, c.style);
        if (style && style->GetType() == EKC::EKStyle::STYLE_SIMPLE_POLYGON) {
            EXPECT_EQ(static_cast<EKC::EKSimplePolygonStyle3D*>(style)->GetTextureParam(), nullptr);
        }
    }
}

TEST_F(TextureWindow, WithoutAFeatureOnlyOkReports)
{
    window.SlotGetFeature(nullptr);
    QSignalSpy spy(&window, &KVRTexturePictureInfo::SignalTexturePictureValueChanged);
    window.SetTextureValue(1, 2.0, 0, 3.0, 0.5, -0.5, 90.0, "/t/p.png");
    // Removes the last zero of "90.000000" and types it again: two edits that leave the value at
    // 90 for the check after OK.
    QTest::keyClick(Field("rotationField"), Qt::Key_Backspace);
    QTest::keyClicks(Field("rotationField"), "0");
    EXPECT_EQ(spy.size(), 0);
    // The fixture's feature was detached above, so it must not receive the edits either.
    EXPECT_EQ(Param(), nullptr);

    // Shown first, so that the final visibility check proves that OK closed the window.
    window.show();
    QTest::mouseClick(FindButton(&window, "确定"), Qt::LeftButton);
    ASSERT_EQ(spy.size(), 1);
    // The signal carries its values in the same order in which SetTextureValue takes them.
    const QList<QVariant> values = spy[0];
    EXPECT_EQ(values.at(0).toInt(), 1);
    EXPECT_FLOAT_EQ(values.at(1).toFloat(), 2.0f);
    EXPECT_EQ(values.at(2).toInt(), 0);
    EXPECT_FLOAT_EQ(values.at(3).toFloat(), 3.0f);
    EXPECT_FLOAT_EQ(values.at(4).toFloat(), 0.5f);
    EXPECT_FLOAT_EQ(values.at(5).toFloat(), -0.5f);
    EXPECT_FLOAT_EQ(values.at(6).toFloat(), 90.0f);
    EXPECT_EQ(values.at(7).toString(), QString("/t/p.png"));
    EXPECT_FALSE(window.isVisible());
}

TEST_F(TextureWindow, ChoosingTheImage)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString image = folder.filePath("纹理.png");
    // With both size types at 0 this call creates no texture parameter, so one that appears later
    // comes from the chosen image.
    window.SetTextureValue(0, 1.0, 0, 1.0, 0.0, 0.0, 0.0, "old.png");
    QPushButton* pathButton = FindButton(&window, "纹理路径：");
    {
        // No reply is scripted, which stands for a cancelled file dialog: path and style stay as
        // they were. The block ends this object before the next one takes over the prompts.
        ScriptedPrompts cancelled;
        QTest::mouseClick(pathButton, Qt::LeftButton);
        ASSERT_EQ(cancelled.Requests().size(), 1);
        EXPECT_EQ(cancelled.Requests()[0].kind, KVRPromptRequest::OpenFile);
        EXPECT_EQ(cancelled.Requests()[0].text, QString("纹理路径"));
        EXPECT_EQ(cancelled.Requests()[0].filter,
            QString("Files(*.png *.jpg *.jpeg *.bmp *.gif *.tga);;(*.png);;(*.jpg);;(*.jpeg);;(*.bmp);;(*.gif);;"
                    "(*.tga);;All files(*.*)"));
        EXPECT_EQ(Field("pathField")->text(), QString("old.png"));
        EXPECT_EQ(Param(), nullptr);
    }
    ScriptedPrompts chosen([&](const KVRPromptRequest&) { return QVariant(image); });
    QTest::mouseClick(pathButton, Qt::LeftButton);
    EXPECT_EQ(Field("pathField")->text(), image);
    ASSERT_NE(Param(), nullptr);
    // The style stores the path in the local 8-bit encoding, so the expected bytes are converted
    // the same way.
    EXPECT_STREQ(Param()->GetTexturePath().Cstr(), image.toLocal8Bit().constData());
    // Choosing a file also remembers its folder, without the file name, for the next file dialog.
    EXPECT_EQ(KVR::GetLastOpenFilePath(), folder.path());
}

} // namespace
