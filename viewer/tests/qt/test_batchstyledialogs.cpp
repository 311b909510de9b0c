// The batch style dialogs end to end on layers read from files: preview, OK and every way of
// cancelling, with what reaches the layer file, the layer's own values and the tree.
#include "batchstylefixture.h"
#include "urlopenrecorder.h"

#include "dialog/kvrfeaturefolderpropertydialog.h"
#include "widget/kvrareastyleinfo.h"
#include "widget/kvrlayerinfo.h"
#include "widget/kvrlinestyleinfo.h"
#include "widget/kvrmodelpathinfo.h"
#include "widget/kvrpointpropertystyleinfo.h"
#include "widget/kvrtexturepictureinfo.h"

#include "ekedithistory.h"
#include "ekfeaturefolder.h"
#include "ekgeoentity.h"
#include "ekglobe3dwindow.h"
#include "ekrenderargs.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTest>

using namespace BatchStyleTest;

namespace {

// The fixture keeps the dialog's signals in one list, so tests can check their order and number as
// well as their values. The helpers look features up by name in the live layer or in one read back
// from a file.
class BatchStyleDialogs : public BatchStyleTest::BatchStyleTest
{
protected:
    // What the open dialog emits, in order.
    void Record(QDialog* opened)
    {
        // The cast is null for a folder dialog, so that one records only the gui entries. A bool
        // is written as 1 or 0, as in "sync 1".
        if (auto* layerDialog = qobject_cast<KVR::KVRLayerPropertyDialog*>(opened))
            QObject::connect(layerDialog, &KVR::KVRLayerPropertyDialog::SignalSynItemCheckableByLayerVisibleChanged,
                             [this](bool check) { emitted << QString("sync %1").arg(check); });
        QObject::connect(static_cast<KVR::KVRBaseDialog*>(opened), &KVR::KVRBaseDialog::SignalSetGUIEnabled,
                         [this](bool enabled) { emitted << QString("gui %1").arg(enabled); });
    }

    // Returns the geometry of the first feature with this name, or null if there is none. The
    // pointer still belongs to the layer, so edits through it change the layer itself.
    static EKC::EKGeometry* Named(EKC::EKLayer* layer, const char* name)
    {
        for (EKC::EKFeature* feature : Features(layer))
            if (feature->GetName() == name)
                return feature->GetGeometry();
        return nullptr;
    }
    // Searches folders at any depth and returns the first match, or null. Names should be unique
    // within a test, because folders are not visited in document order.
    static EKC::EKFeatureFolder* FolderNamed(EKC::EKLayer* layer, const char* name)
    {
        EKC::EKFeatureArray top;
        layer->GetAllFeature(top, false);
        // An explicit stack of sibling lists replaces recursion. The list pushed last is taken
        // next, so the children of later folders are searched before those of earlier ones.
        std::vector<EKC::EKFeatureArray> levels{top};
        while (!levels.empty()) {
            EKC::EKFeatureArray level = levels.back();
            levels.pop_back();
            for (int i = 0; i < level.GetSize(); ++i) {
                if (!level[i] || level[i]->GetType() != EKC::EKFeature::TYPE_FOLDER)
                    continue;
                auto* folder = static_cast<EKC::EKFeatureFolder*>(level[i]);
                if (folder->GetName() == name)
                    return folder;
                EKC::EKFeatureArray children;
                folder->GetFeatureArray(children);
                levels.push_back(children);
            }
        }
        return nullptr;
    }
    static QStringList LinesAndPolygons(EKC::EKLayer* layer)
    {
        QStringList texts;
        for (EKC::EKFeature* feature : Features(layer)) {
            // Points and models are left out, since the texture tests compare only geometries that
            // have a line or area style.
            const int type = feature->GetGeometry()->GetType();
            if (type == EKC::EKGeometry::GEO_POLYLINE || type == EKC::EKGeometry::GEO_POLYGON)
                texts << StyleText(feature->GetGeometry());
        }
        return texts;
    }
    EKC::EKEditHistory* History() const { return scene->GetRenderArgs()->GetEditHistory(); }

    QStringList emitted;
};

// What a line reads as after the edits used below: height mode index 2, colour 9,9,9, 40 percent
// opacity giving 255 * 0.4 = 102, and width 7.
const char* const kNewLine = "mode 2 type 201 line 9,9,9,102 width 7";

} // namespace

TEST_F(BatchStyleDialogs, PreviewThenEscPutsEveryStyleAndLayerValueBack)
{
    EKC::EKLayer* layer = LoadKml("mixed.kml", Marker("m1") + Line("l1", "ff0000ff", 3) + Line("pipe") +
                                                   Polygon("p1") + Folder("f", Line("l2") + BareMarker("m2")));
    ASSERT_NE(layer, nullptr);
    SetPipeStyle(Named(layer, "pipe"));
    layer->SetOpaque(0.4f);
    // Saved before the snapshots, so the pipe style and the 0.4 opacity are part of the opening
    // state.
    ASSERT_TRUE(tool.SaveLayer(layer));
    const QStringList opening = StyleTexts(layer);
    // The file state is kept apart from the in-memory texts, so the read-back after the cancel is
    // compared with another read-back and not with live styles.
    const QStringList savedAtOpening = StyleTexts(Reread(layer, "opening.kml"));

    Open(layer);
    Record(dialog);
    PageOf<KVR::KVRLineStyleInfo>()->SetLineStyleValue(QColor(9, 9, 9), 40, 7, 1);
    PageOf<KVR::KVRLineStyleInfo>()->GetHeightModeBox()->setCurrentIndex(2);
    PageOf<KVR::KVRAreaStyleInfo>()->SetAreaStyleValue(QColor(1, 2, 3), 10, false, false, QColor(4, 5, 6), 20, 3, 2);
    PageOf<KVR::KVRPointPropertyStyleInfo>()->SetIconStyleValue(QString(), 2.0, QColor(7, 7, 7), 30);
    FieldIn(PageOf<KVR::KVRLayerInfo>(), "图层不透明度")->setText("70");
    Click(dialog, "预览");
    // The second preview starts from styles already changed by the first. If it took a new backup,
    // Escape would bring back the previewed styles and not the opening ones.
    Click(dialog, "预览");
    EXPECT_FLOAT_EQ(layer->GetOpaque(), 0.7f);
    EXPECT_EQ(StyleText(Named(layer, "pipe")), kNewLine);
    EXPECT_EQ(StyleText(Named(layer, "l2")), kNewLine);
    // Previewing leaves the dialog open, so neither the tree sync nor the GUI signal may be sent
    // yet.
    EXPECT_TRUE(emitted.isEmpty());

    QTest::keyClick(dialog, Qt::Key_Escape);
    DeleteClosed();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(StyleTexts(layer), opening);
    // The first 14 characters cover the height mode and the start of the type, enough to tell the
    // pipe from the previewed type 201.
    EXPECT_EQ(StyleText(Named(layer, "pipe")).left(14), "mode 0 type 40");
    EXPECT_FLOAT_EQ(layer->GetOpaque(), 0.4f);
    // The whole list is compared, so each signal must come once, with the sync before the GUI is
    // enabled again.
    EXPECT_EQ(emitted, (QStringList{"sync 1", "gui 1"}));
    EXPECT_EQ(StyleTexts(Reread(layer, "cancelled.kml")), savedAtOpening);
}

TEST_F(BatchStyleDialogs, EveryWayOfCancellingRestoresAndReenablesOnce)
{
    const struct
    {
        const char* name;
        std::function<void(QDialog*)> cancel;
    } cases[] = {
        {"取消", [](QDialog* d) { Click(d, "取消"); }},
        {"Esc", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"title bar close", [](QDialog* d) { d->close(); }},
    };
    EKC::EKLayer* layer = LoadKml("lines.kml", Line("a", "ff0000ff") + Line("b", "ff00ff00"));
    ASSERT_NE(layer, nullptr);
    // The sync signal carries the layer's visibility, so a hidden layer gives "sync 0" below where
    // other tests see "sync 1".
    layer->SetVisible(false);
    const QStringList opening = StyleTexts(layer);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round reopens the same layer, so entries of the round before are dropped first.
        emitted.clear();
        Open(layer);
        Record(dialog);
        PageOf<KVR::KVRLineStyleInfo>()->SetLineStyleValue(QColor(9, 9, 9), 40, 7, 1);
        Click(dialog, "预览");
        c.cancel(dialog);
        DeleteClosed();
        EXPECT_TRUE(dialog.isNull());
        // This state is also the next round's starting point, so one way of cancelling that
        // restores badly would upset the following cases too.
        EXPECT_EQ(StyleTexts(layer), opening);
        EXPECT_EQ(emitted, (QStringList{"sync 0", "gui 1"}));
    }
}

TEST_F(BatchStyleDialogs, OkAppliesMarksDrawsOneFrameAndSaves)
{
    EKC::EKLayer* layer = LoadKml("ok.kml", Marker("m1") + Line("l1") + Folder("f", Line("l2")) + Polygon("p1"));
    ASSERT_NE(layer, nullptr);
    Open(layer);
    Record(dialog);
    PageOf<KVR::KVRLineStyleInfo>()->SetLineStyleValue(QColor(9, 9, 9), 40, 7, 1);
    PageOf<KVR::KVRLineStyleInfo>()->GetHeightModeBox()->setCurrentIndex(2);
    // Read just before the click, so frames drawn while loading or opening do not count towards
    // the single one expected from OK.
    const int frames = engine.window->GetFrameCount();
    Click(dialog, "确定");
    DeleteClosed();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(engine.window->GetFrameCount(), frames + 1);
    EXPECT_EQ(emitted, (QStringList{"sync 1", "gui 1"}));

    EKC::EKFeatureArray top;
    layer->GetAllFeature(top, false);
    // Without this check an empty layer would skip the loop and pass.
    ASSERT_GT(top.GetSize(), 0);
    for (int i = 0; i < top.GetSize(); ++i) {
        SCOPED_TRACE(top[i]->GetName().Cstr());
        EXPECT_TRUE(top[i]->IsNeedRebuildRenderer());
        // Masked with MODIFY_CHANGED, so other flags may be set as well without failing the test.
        EXPECT_EQ(top[i]->GetModifyFlag() & EKC::EKFeature::MODIFY_CHANGED, EKC::EKFeature::MODIFY_CHANGED);
    }
    EKC::EKLayer* saved = Reread(layer, "saved.kml");
    ASSERT_NE(saved, nullptr);
    // Saved and live styles are compared with each other, then the line inside the folder with the
    // fixed text, so that a save of unchanged styles cannot pass.
    EXPECT_EQ(StyleText(Named(saved, "l1")), StyleText(Named(layer, "l1")));
    EXPECT_EQ(StyleText(Named(saved, "l2")), kNewLine);
}

TEST_F(BatchStyleDialogs, LayerValuesAreWrittenOnlyWhenTheirFieldChanged)
{
    const struct
    {
        const char* name;
        const char* field; // group box of the field typed into, or none
        int index;
        const char* text;
        float opacity;
        double maxDistance;
    } cases[] = {
        {"untouched", nullptr, 0, nullptr, 0.555f, 1234567.891},
        {"opacity typed", "图层不透明度", 0, "30", 0.3f, 1234567.891},
        {"distance typed", "图层可见距离", 0, "500", 0.555f, 500.0},
        {"distance not a number", "图层可见距离", 0, "far", 0.555f, 0.0},
    };
    EKC::EKLayer* layer = LoadKml("values.kml", Marker("m"));
    ASSERT_NE(layer, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for every case because OK in the case before may have written new values.
        layer->SetOpaque(0.555f);
        layer->SetObjectMaxVisibleDistance(1234567.891);
        // No case types into this field, so it must come through each OK bit for bit.
        layer->SetObjectMinVisiblePixelSize(0.123456789f);
        Open(layer);
        auto* page = PageOf<KVR::KVRLayerInfo>();
        // 0.555 is shown as 55, and 1234567.891 below with six significant digits. Writing the
        // shown texts back would turn them into 0.55 and 1234570, which is why untouched fields
        // must not be written.
        EXPECT_EQ(FieldIn(page, "图层不透明度")->text(), "55");
        EXPECT_EQ(FieldIn(page, "图层可见距离")->text(), "1.23457e+06");
        if (c.field)
            FieldIn(page, c.field, c.index)->setText(c.text);
        Click(dialog, "确定");
        DeleteClosed();
        // Exact comparison on purpose: a tolerance could hide a value that was rounded on its way
        // through the text field.
        EXPECT_EQ(layer->GetOpaque(), c.opacity);
        EXPECT_EQ(layer->GetObjectMaxVisibleDistance(), c.maxDistance);
        EXPECT_EQ(layer->GetObjectMinVisiblePixelSize(), 0.123456789f);
    }
}

TEST_F(BatchStyleDialogs, ModelPlacementComesBackOnCancelAndTheHistoryOutlivesTheDialog)
{
    EKC::EKLayer* layer = LoadKml("models.kml", Folder("f", Model("a") + Model("b")));
    ASSERT_NE(layer, nullptr);
    // The pointers are taken before the dialog opens and read after it has gone, so the restore
    // must act on these same model objects.
    const std::vector<EKC::EKGeometry*> models{Named(layer, "a"), Named(layer, "b")};
    ASSERT_NE(models[0], nullptr);
    ASSERT_EQ(models[0]->GetType(), EKC::EKGeometry::GEO_MODEL);
    // Counted before opening, because only the elements added by this dialog matter. They must
    // still be there after it is deleted.
    const int elements = History()->GetCount();

    Open(layer);
    auto* page = PageOf<KVR::KVRModelPathInfo>();
    ASSERT_NE(page, nullptr);
    // The page starts from the model's own rotation, the same 10 that the cancel has to bring
    // back.
    EXPECT_EQ(page->GetRotateZ(), 10.0);
    page->GetRotateZEdit()->setText("45");
    page->GetScaleEdit()->setText("2");
    Click(dialog, "预览");
    for (EKC::EKGeometry* model : models) {
        EXPECT_EQ(model->GetRotation().z, 45.0);
        EXPECT_EQ(model->GetScale().x, 2.0);
    }
    QTest::keyClick(dialog, Qt::Key_Escape);
    DeleteClosed();
    for (EKC::EKGeometry* model : models) {
        EXPECT_EQ(model->GetRotation().z, 10.0);
        EXPECT_EQ(model->GetScale().x, 1.0);
        EXPECT_EQ(model->GetAltitudeMode(), 1);
    }
    // Two previewed models and two restored ones.
    EXPECT_EQ(History()->GetCount(), elements + 4);
}

TEST_F(BatchStyleDialogs, FirstLineWithItsOwnStyleSurvivesPreviewsAndOk)
{
    // Two lines carry styles of their own and the third has none, so the edit must reach both
    // kinds.
    EKC::EKLayer* layer = LoadKml("own.kml", Line("a", "ff0000ff", 3) + Line("b", "ff00ff00", 4) + Line("c"));
    ASSERT_NE(layer, nullptr);
    Open(layer);
    PageOf<KVR::KVRLineStyleInfo>()->SetLineStyleValue(QColor(9, 9, 9), 40, 7, 1);
    PageOf<KVR::KVRLineStyleInfo>()->GetHeightModeBox()->setCurrentIndex(2);
    Click(dialog, "预览");
    Click(dialog, "预览");
    // OK after two previews applies the same values a third time, and the first line must still
    // end up with them like the others.
    Click(dialog, "确定");
    DeleteClosed();
    EXPECT_EQ(StyleTexts(layer), Repeated(3, kNewLine));
}

TEST_F(BatchStyleDialogs, PipeStyledFirstLineShowsTheDefaultLineAndGetsItsPipeBack)
{
    // The pipe comes first, so it is the line the page would take its values from.
    EKC::EKLayer* layer = LoadKml("pipes.kml", Line("pipe") + Line("plain", "ff0000ff", 3));
    ASSERT_NE(layer, nullptr);
    SetPipeStyle(Named(layer, "pipe"));
    const QStringList opening = StyleTexts(layer);
    Open(layer);
    auto* page = PageOf<KVR::KVRLineStyleInfo>();
    ASSERT_NE(page, nullptr);
    // A pipe style holds no line values to show, so the page falls back to this colour and not to
    // the blue or red of the plain line.
    EXPECT_EQ(page->GetLineColor().rgb(), QColor(127, 255, 127).rgb());
    Click(dialog, "预览");
    // Mode 0 stays because the height mode was not touched, while the type changes to 201, a plain
    // line, until Escape brings the pipe back.
    EXPECT_EQ(StyleText(Named(layer, "pipe")).left(15), "mode 0 type 201");
    QTest::keyClick(dialog, Qt::Key_Escape);
    DeleteClosed();
    EXPECT_EQ(StyleTexts(layer), opening);
}

TEST_F(BatchStyleDialogs, TextureCancelRestoresTheTemplatesTextureAndRefreshes)
{
    // Runs layer and folder dialogs, each with and without a texture on the first polygon, since
    // both dialogs have to back up and restore it.
    const struct
    {
        const char* name;
        bool folder;
        bool textured;
        const char* afterCancel; // texture part of the polygons after cancel and preview
    } cases[] = {
        {"layer, textured template", false, true, " texture 2 3"},
        {"layer, template without texture", false, false, ""},
        {"folder, textured template", true, true, " texture 2 3"},
        {"folder, template without texture", true, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EKC::EKLayer* layer = LoadKml(c.textured ? "t1.kml" : "t0.kml", Folder("f", Polygon("p1") + Polygon("p2")));
        ASSERT_NE(layer, nullptr);
        // Only p1 gets the texture. After the cancel and a preview, p2 is expected to show it too,
        // because a preview copies the template's style to every polygon.
        if (c.textured)
            SetTexture(Named(layer, "p1"), 2, 3, "/data/brick.png");
        // Taken after SetTexture, so the final comparison expects the texture on p1 and none on
        // p2.
        const QStringList opening = LinesAndPolygons(layer);
        if (c.folder) {
            auto* folderDialog = new KVR::KVRFeatureFolderPropertyDialog(&engine, nullptr);
            dialog = folderDialog;
            // The layer and the folder are set before InitStyleWidget, which builds the pages from
            // them.
            folderDialog->SetLayer(layer);
            folderDialog->SetFeatureFolder(FolderNamed(layer, "f"));
            folderDialog->InitStyleWidget();
        } else {
            Open(layer);
        }
        auto* area = PageOf<KVR::KVRAreaStyleInfo>();
        ASSERT_NE(area, nullptr);
        KVR::KVRTexturePictureInfo* window = area->GetTexturePictureInfo();

        // Edit, cancel, preview: the polygons get the template's texture as it was.
        emit area->SignalNeedBackUpTextureParam();
        // The second and fourth numbers are the ones that show in the style text, so an edit that
        // survived the cancel would read "texture 5 6".
        emit window->SignalTexturePictureValueChanged(0, 5, 1, 6, 0, 0, 0, "/data/other.png");
        const int refreshes = engine.window->GetRefreshCount();
        window->GetCancelButton()->click();
        // The cancel must refresh the window exactly once, so the user sees the old texture
        // without another preview.
        EXPECT_EQ(engine.window->GetRefreshCount(), refreshes + 1);
        Click(dialog, "预览");
        // Matching from " 11" to the end also covers templates without a texture: nothing at all
        // may follow it.
        for (const QString& text : LinesAndPolygons(layer))
            EXPECT_TRUE(text.endsWith(QString(" 11") + c.afterCancel)) << text.toStdString();

        // Edit again, keep it, preview, then close: the backup copies are the dialog's.
        emit area->SignalNeedBackUpTextureParam();
        emit window->SignalTexturePictureValueChanged(0, 7, 0, 8, 0, 0, 0, "/data/third.png");
        Click(dialog, "预览");
        for (const QString& text : LinesAndPolygons(layer))
            EXPECT_TRUE(text.endsWith(" texture 7 8")) << text.toStdString();
        QTest::keyClick(dialog, Qt::Key_Escape);
        DeleteClosed();
        // Escape has to undo the kept edit and both previews, even though the texture was backed
        // up twice in between.
        EXPECT_EQ(LinesAndPolygons(layer), opening);
    }
}

TEST_F(BatchStyleDialogs, FolderOkAfterOnlyTheHeightModeSetsItOnEveryLineBelow)
{
    // The lines sit at different depths: c directly in f, a and b in g, and d two folders down in
    // h and i. The line outside f must stay as it is.
    EKC::EKLayer* layer =
        LoadKml("folder.kml", Line("outside") + Folder("f", Folder("g", Line("a") + Line("b")) + Line("c") +
                                                                Folder("h", Folder("i", Line("d")))));
    ASSERT_NE(layer, nullptr);
    EKC::EKFeatureFolder* folder = FolderNamed(layer, "f");
    ASSERT_NE(folder, nullptr);
    auto* folderDialog = new KVR::KVRFeatureFolderPropertyDialog(&engine, nullptr);
    dialog = folderDialog;
    Record(folderDialog);
    folderDialog->SetLayer(layer);
    folderDialog->SetFeatureFolder(folder);
    folderDialog->InitStyleWidget();
    // Only lines lie below the folder, so the line page is the only tab.
    EXPECT_EQ(TabTitles(folderDialog), QStringList{QString::fromUtf8("线")});
    // Copied as text before OK, because the live style could change afterwards.
    const QString outside = StyleText(Named(layer, "outside"));
    PageOf<KVR::KVRLineStyleInfo>()->GetHeightModeBox()->setCurrentIndex(2);
    Click(folderDialog, "确定");
    DeleteClosed();
    // A folder dialog has no sync signal, so enabling the GUI is the only entry.
    EXPECT_EQ(emitted, QStringList{"gui 1"});
    // Only the height mode was changed, yet the whole style is compared, so colour and width are
    // checked at their expected values on all four lines.
    for (const char* name : {"a", "b", "c", "d"})
        EXPECT_EQ(StyleText(Named(layer, name)), "mode 2 type 201 line 0,255,0,255 width 2") << name;
    EXPECT_EQ(StyleText(Named(layer, "outside")), outside);
    // Placemarks are drawn (rebuilt) and saved (flag 1) by OK itself; the folders keep the marks.
    for (const char* name : {"g", "h"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(FolderNamed(layer, name)->IsNeedRebuildRenderer());
        EXPECT_EQ(FolderNamed(layer, name)->GetModifyFlag() & EKC::EKFeature::MODIFY_CHANGED,
                  EKC::EKFeature::MODIFY_CHANGED);
    }
}

TEST_F(BatchStyleDialogs, LayerPageShowsWhatTheLayerIs)
{
    // The link text tells three cases apart: null means the reference row is hidden, an empty
    // string means it is shown with nothing in it, and other text must match exactly.
    const struct
    {
        const char* name;
        const char* file;
        const char* attribution; // raw XML, or none
        const char* linkText;    // null: no reference row
        const char* type;
        bool axisBoxes;
    } cases[] = {
        {"script reference", "a.zrc", "<attribution href=\"javascript:x\">&lt;b&gt;</attribution>", "&lt;b&gt;",
         "栅格图层", false},
        {"web reference", "b.zrc", "<attribution href=\"https://a/?b=&lt;c&gt;\">c</attribution>",
         "<a href = \"https://a/?b=&lt;c&gt;\">c</a>", "栅格图层", false},
        {"no reference", "c.zrc", nullptr, "", "栅格图层", false},
        {"shapefile", "d.shp", nullptr, nullptr, "矢量图层", false},
    };
    // Records attempts to open javascript links, and has to be in place before the first page is
    // clicked.
    UrlOpenRecorder script("javascript");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(c.file);
        if (path.endsWith(".zrc")) {
            ToolkitTestSupport::ZrcFields fields = ToolkitTestSupport::SystemFields("http://127.0.0.1:9/");
            // The attribution goes in as raw XML, so its entities are part of the input; a null
            // one leaves the element out altogether.
            fields.extraElements = c.attribution ? QString::fromUtf8(c.attribution) + "\n" : QString();
            ASSERT_TRUE(ToolkitTestSupport::WriteZrc(path, fields));
        } else {
            ASSERT_TRUE(WriteShapefile(path, wkbPoint, {}, {{"POINT (116 40)", {}}}));
        }
        EKC::EKLayer* layer = AddLayer(path);
        ASSERT_NE(layer, nullptr);
        Open(layer);
        // Children of a hidden window always report isVisible as false, so the dialog must be
        // shown before the row checks mean anything.
        dialog->show();
        auto* page = PageOf<KVR::KVRLayerInfo>();
        QLabel* link = LinkLabel(page);
        QLabel* title = LabelWithText(page, "引用地址：");
        ASSERT_NE(link, nullptr);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->isVisible(), c.linkText != nullptr);
        EXPECT_EQ(link->isVisible(), c.linkText != nullptr);
        if (c.linkText) {
            // The entities must still be there in the label's text. An unescaped <b> from the
            // first case would be taken as markup, not shown as characters.
            EXPECT_EQ(link->text(), QString::fromUtf8(c.linkText));
        }
        // Three pixels in from the left edge at half height falls on the first letter, where a
        // real link would react.
        QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, QPoint(link->contentsRect().left() + 3, link->height() / 2));
        EXPECT_TRUE(script.Opened().isEmpty());
        EXPECT_EQ(TabTitles(dialog).value(0), QString::fromUtf8("图层信息"));
        EXPECT_NE(LabelWithText(page, c.type), nullptr);
        EXPECT_EQ(page->GetRotationBox()->isVisible(), c.axisBoxes);
        EXPECT_EQ(page->GetScaleBox()->isVisible(), c.axisBoxes);
        // The page shows the full path as given, not just the file name.
        EXPECT_EQ(page->findChild<QTextEdit*>()->toPlainText(), path);
        // Deleted directly, without OK or a cancel, so the next case opens its dialog on a new
        // layer.
        delete dialog.data();
    }
}
