// Oblique model translation: picked offsets written into the model's ".zfp" and applied to the
// model in the scene, height steps, backups, and restoring or keeping the changes.
#include "dialog/kvrmodeltranslationdialog.h"
#include "tool/kvrscreenpositiontool.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrpushbutton.h"
#include "widget/kvrrenderwidget.h"

#include "ekcamerastate.h"
#include "ekfeature.h"
#include "ekfeaturepagelod.h"
#include "ekglobe3dwindow.h"
#include "ekmemorylayer.h"
#include "ekpagelodfeaturelayer.h"
#include "ekspherecamera.h"
#include "scenetreefixture.h"
#include "scriptedprompts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace KVR;

namespace {

// A file that cannot be opened gives an empty array, just as an empty file does.
QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The numbers of an element of the file: "116.3,39.9,50" gives three.
QList<double> Numbers(const QString& path, const QString& element)
{
    // Takes the first element of that name whose content holds no nested tags. A missing element
    // gives an empty list, so callers that index the result depend on the element being there.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("<%1>([^<]*)</%1>").arg(element)).match(QString::fromUtf8(Bytes(path)));
    QList<double> numbers;
    for (const QString& part : match.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        numbers << part.toDouble();
    return numbers;
}

// Runs the dialog against a real scene and a real model file. LoadModel() writes the file and
// loads it as a layer, Open() hands such layers to a new dialog, and PickBoth() and Raise() drive
// its controls. Results are then read from the file, from the layer and from the list of emitted
// signals.
class ModelTranslation : public SceneTreeTest::SceneTreeTest
{
protected:
    void SetUp() override
    {
        SceneTreeTest::SetUp();
        // A fatal failure in the base SetUp() only returns from that function, so without this
        // check the code below would go on with an incomplete scene.
        if (HasFatalFailure())
            return;
        // The camera looks at the position written by LoadModel(), so that screen points in the
        // view fall on ground near the model.
        EKC::EKCameraState state;
        state.m_dLongitude = 116.3;
        state.m_dLatitude = 39.9;
        state.m_dDistance = 2000.0;
        state.m_nAltitudeMode = 2;
        scene->GetSphereCamera()->JumpTo(state, false);
        view = std::make_unique<KVRRenderWidget>(&engine);
    }
    void TearDown() override
    {
        // The dialog was given the view, so it goes first. If it has already deleted itself the
        // QPointer is null, and deleting null does nothing.
        delete dialog.data();
        view.reset();
        SceneTreeTest::TearDown();
    }

    // A model description with that altitude mode, loaded as a page-LOD layer.
    EKC::EKPageLODFeatureLayer* LoadModel(const QString& name, int altitudeMode = 2)
    {
        const QString path = Path(name + ".zfp");
        QFile file(path);
        // The function returns a value, which rules out ASSERT_TRUE, as that needs a void
        // function.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<DataDefine>\n<Version>0</Version>\n"
                                  "<Name>%1</Name>\n<Position>116.3,39.9,50</Position>\n"
                                  "<AltitudeMode>%2</AltitudeMode>\n<Range>\n<West>116.29</West>\n<East>116.31</East>\n"
                                  "<South>39.89</South>\n<North>39.91</North>\n<MinZ>0</MinZ>\n<MaxZ>30</MaxZ>\n"
                                  "</Range>\n<NodeList>\n</NodeList>\n</DataDefine>\n")
                       .arg(name)
                       .arg(altitudeMode)
                       .toUtf8());
        // Closing flushes the text to disk before the layer reads the same file.
        file.close();
        auto* layer =
            dynamic_cast<EKC::EKPageLODFeatureLayer*>(Layers()->AddLayer(EKC::EKString(path.toUtf8().constData()), "", 0));
        EXPECT_NE(layer, nullptr);
        return layer;
    }

    KVRModelTranslationDialog* Open(const QList<EKC::EKLayer*>& layers)
    {
        dialog = new KVRModelTranslationDialog(&engine, &owner);
        dialog->SetRenderWidget(view.get());
        dialog->SetSceneDataTree(tree.get());
        QList<KVRObliqueModelInfo> models;
        for (EKC::EKLayer* layer : layers) {
            KVRObliqueModelInfo info;
            // The layer's name serves as the path of its file, which the dialog will rewrite.
            info.strFilePath = QString::fromUtf8(layer->GetName().Cstr());
            info.pLayer = layer;
            models << info;
        }
        dialog->SetModelList(models);
        // Both signals go into one list, so their order is kept as well. An entry is the code and
        // the target, such as "0121 zfp", or "gui 1" when the interface is enabled again.
        QObject::connect(dialog.data(), &KVRModelTranslationDialog::SignalRecordUserOperation,
                         [this](const QString& code, const QString&, const QString& target) {
                             emitted << code + QLatin1Char(' ') + target;
                         });
        QObject::connect(dialog.data(), &KVRModelTranslationDialog::SignalSetGUIEnabled,
                         [this](bool enabled) { emitted << QStringLiteral("gui %1").arg(enabled); });
        return dialog;
    }

    EKC::EKPoint3d At(const EKC::EKPoint2i& pixel)
    {
        // Asks the engine for the position behind a pixel, as the reference for the coordinates
        // the dialog shows.
        EKC::EKPoint3d position(0.0, 0.0, 0.0);
        GetGeoPositionAtScreenPoint(position, pixel, &engine);
        return position;
    }
    // Picks the model point and the target point through the two 选择 buttons.
    void PickBoth(const EKC::EKPoint2i& from, const EKC::EKPoint2i& to)
    {
        // Each button has to be pressed before its point is passed on, since the same slot takes
        // both points. Calling the slot directly replaces a mouse click in the view.
        dialog->GetSelectModelButton()->click();
        dialog->SlotSelectObject(from);
        dialog->GetSelectTargetButton()->click();
        dialog->SlotSelectObject(to);
    }
    // The amount is typed without a sign; the button pressed decides the direction.
    void Raise(const QString& metres, bool up = true)
    {
        dialog->GetAdjustmentEdit()->setText(metres);
        (up ? dialog->GetRaiseButton() : dialog->GetLowerButton())->click();
    }
    QStringList Backups() const { return QDir(sceneEngine.appData.Path()).entryList({QStringLiteral("*.bak")}); }

    QWidget owner;
    std::unique_ptr<KVRRenderWidget> view;
    QPointer<KVRModelTranslationDialog> dialog;
    QStringList emitted;
};

TEST_F(ModelTranslation, APreviewMovesTheFileAndTheModelByThePickedOffset)
{
    EKC::EKPageLODFeatureLayer* layer = LoadModel(QStringLiteral("site"));
    const QString path = Path("site.zfp");
    Open({layer});
    const EKC::EKPoint2i from(300, 200), to(340, 230);
    const EKC::EKPoint3d a = At(from), b = At(to);
    // With equal longitudes the offset would be zero in x, and the checks below would pass without
    // any movement.
    ASSERT_NE(a.x, b.x) << "the two pixels must lie at different places";

    PickBoth(from, to);
    // Ten decimals are a fixed part of the text, including trailing zeros, because the offset is
    // worked out from coordinates of this size.
    const QRegularExpression tenDecimals(QStringLiteral("^-?\\d+\\.\\d{10},-?\\d+\\.\\d{10}$"));
    EXPECT_TRUE(tenDecimals.match(dialog->GetModelCoordinateEdit()->text()).hasMatch())
        << dialog->GetModelCoordinateEdit()->text().toStdString();
    EXPECT_EQ(dialog->GetModelCoordinateEdit()->text(),
              QString::number(a.x, 'f', 10) + QLatin1Char(',') + QString::number(a.y, 'f', 10));
    EXPECT_TRUE(dialog->GetPreviewButton()->isEnabled());
    ASSERT_NE(dialog->GetSourceMarker(), nullptr);
    ASSERT_NE(dialog->GetTargetMarker(), nullptr);
    EXPECT_EQ(dialog->GetSourceMarker()->GetName(), EKC::EKString("SourceFeature"));
    EXPECT_EQ(dialog->GetTargetMarker()->GetName(), EKC::EKString("DestFeature"));
    // Once both points are picked the window must be back at action 0, not left in the picking
    // mode.
    EXPECT_EQ(int(engine.window->GetAction()), 0);

    // The expected offset comes from the texts on display. Rounding to ten decimals shifts a
    // coordinate by at most 0.00000000005 degrees, well within the tolerance of 1e-9.
    const double dx = dialog->GetTargetCoordinateEdit()->text().split(',').first().toDouble() -
                      dialog->GetModelCoordinateEdit()->text().split(',').first().toDouble();
    const double dy = dialog->GetTargetCoordinateEdit()->text().split(',').last().toDouble() -
                      dialog->GetModelCoordinateEdit()->text().split(',').last().toDouble();
    dialog->GetPreviewButton()->click();
    const QList<double> position = Numbers(path, QStringLiteral("Position"));
    ASSERT_EQ(position.size(), 3);
    // The offset is added to the old position, height 50 stays as it was, and the range in the
    // file moves along: West becomes 116.29 + dx and North 39.91 + dy.
    EXPECT_NEAR(position[0], 116.3 + dx, 1e-9);
    EXPECT_NEAR(position[1], 39.9 + dy, 1e-9);
    EXPECT_NEAR(position[2], 50.0, 1e-9);
    EXPECT_NEAR(Numbers(path, QStringLiteral("West"))[0], 116.29 + dx, 1e-9);
    EXPECT_NEAR(Numbers(path, QStringLiteral("North"))[0], 39.91 + dy, 1e-9);
    // The loaded model has to move together with the file, without the layer being loaded again.
    EXPECT_NEAR(layer->GetFeaturePageLOD()->GetPosition().x, 116.3 + dx, 1e-9);
    EXPECT_NEAR(layer->GetFeaturePageLOD()->GetPosition().y, 39.9 + dy, 1e-9);
    EXPECT_EQ(emitted, QStringList{QStringLiteral("0121 zfp")});
    // A successful preview uses up the picks: texts, markers and the enabled button are gone, so a
    // second click cannot apply the same offset twice.
    EXPECT_FALSE(dialog->GetPreviewButton()->isEnabled());
    EXPECT_TRUE(dialog->GetModelCoordinateEdit()->text().isEmpty());
    EXPECT_EQ(dialog->GetSourceMarker(), nullptr);
    EXPECT_EQ(dialog->GetTargetMarker(), nullptr);
}

TEST_F(ModelTranslation, HeightStepsBackUpOnceAndCancelRestores)
{
    EKC::EKPageLODFeatureLayer* layer = LoadModel(QStringLiteral("site"));
    const QString path = Path("site.zfp");
    const QByteArray original = Bytes(path);
    Open({layer});
    // Up 2.5 and down 2.5 lead back to 50, and the step of 4 then gives 54. Raising is recorded as
    // 0122 and lowering as 0123.
    Raise(QStringLiteral("2.5"));
    Raise(QStringLiteral("2.5"), false);
    EXPECT_EQ(emitted, (QStringList{QStringLiteral("0122 zfp"), QStringLiteral("0123 zfp")}));
    EXPECT_NEAR(layer->GetFeaturePageLOD()->GetPosition().z, 50.0, 1e-9);
    Raise(QStringLiteral("4"));
    EXPECT_NEAR(Numbers(path, QStringLiteral("Position"))[2], 54.0, 1e-9);
    // Three changes leave a single backup, taken before the first one. A backup from a later step
    // would make cancelling restore a height already changed.
    EXPECT_EQ(Backups().size(), 1);
    EXPECT_TRUE(Backups()[0].startsWith(QStringLiteral("site.zfp-")));
    Raise(QStringLiteral("0"));
    EXPECT_EQ(emitted.size(), 3) << "nothing to do for 0";

    emitted.clear();
    dialog->GetCancelButton()->click();
    // Deferred deletes are not carried out while no event loop runs, so they are sent by hand
    // before the dialog is expected to be gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Cancelling brings the file back byte for byte and also moves the loaded model from 54 back
    // to 50.
    EXPECT_EQ(Bytes(path), original);
    EXPECT_NEAR(layer->GetFeaturePageLOD()->GetPosition().z, 50.0, 1e-9);
    EXPECT_TRUE(Backups().isEmpty());
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(emitted, QStringList{QStringLiteral("gui 1")});
}

TEST_F(ModelTranslation, OkDeletesTheBackupsAndTheTitleBarKeepsThem)
{
    EKC::EKPageLODFeatureLayer* layer = LoadModel(QStringLiteral("site"));
    Open({layer});
    Raise(QStringLiteral("1"));
    ASSERT_EQ(Backups().size(), 1);
    dialog->GetOkButton()->click();
    // Accepting removes the way back but keeps the change, so the model stays at 51.
    EXPECT_TRUE(Backups().isEmpty());
    EXPECT_NEAR(layer->GetFeaturePageLOD()->GetPosition().z, 51.0, 1e-9);

    // The first dialog has to be gone before Open() points the QPointer at the next one, or the
    // fixture would lose track of it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Open({layer});
    Raise(QStringLiteral("1"));
    emitted.clear();
    // The title bar neither restores nor accepts: the second step stays in the file, 51 + 1 = 52,
    // and the backup is left on disk. The interface is still enabled again.
    dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Backups().size(), 1);
    EXPECT_NEAR(Numbers(Path("site.zfp"), QStringLiteral("Position"))[2], 52.0, 1e-9);
    EXPECT_EQ(emitted, QStringList{QStringLiteral("gui 1")});
}

TEST_F(ModelTranslation, AClampedModelRefusesHeightSteps)
{
    // Altitude mode 0 clamps the model to the ground, where a height has no effect. The dialog
    // must say so, leave the file alone and record no operation.
    EKC::EKPageLODFeatureLayer* layer = LoadModel(QStringLiteral("ground"), 0);
    const QByteArray original = Bytes(Path("ground.zfp"));
    ScriptedPrompts prompts;
    Open({layer});
    Raise(QStringLiteral("3"));
    EXPECT_EQ(prompts.Texts(), QStringList{QStringLiteral("当前高度模式为紧贴地表，不支持高度调整")});
    EXPECT_EQ(Bytes(Path("ground.zfp")), original);
    EXPECT_TRUE(emitted.isEmpty());
}

TEST_F(ModelTranslation, FailedRestoresRewritesAndBackupsChangeNothing)
{
    ScriptedPrompts prompts;
    EKC::EKPageLODFeatureLayer* layer = LoadModel(QStringLiteral("site"));
    const QString path = Path("site.zfp");

    // The backup is gone before 取消: the changed file and the moved model stay.
    Open({layer});
    // Raising takes the model from 50 to 52 and creates the backup that the loop then removes.
    Raise(QStringLiteral("2"));
    for (const QString& backup : Backups())
        QFile::remove(Path(backup));
    const QByteArray changed = Bytes(path);
    dialog->GetCancelButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // With nothing to restore from, cancelling keeps file and model consistent at 52 and names the
    // file in a message; the dialog still closes.
    EXPECT_EQ(Bytes(path), changed);
    EXPECT_NEAR(layer->GetFeaturePageLOD()->GetPosition().z, 52.0, 1e-9);
    EXPECT_EQ(prompts.Texts(), QStringList{QStringLiteral("恢复倾斜模型文件失败：%1").arg(path)});

    // A file that no longer reads as a description is left alone and the model stays.
    prompts.Clear();
    Open({layer});
    QFile file(path);
    // Opening for writing empties the file behind the dialog's back, while the loaded layer keeps
    // its position.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a description");
    file.close();
    emitted.clear();
    PickBoth(EKC::EKPoint2i(300, 200), EKC::EKPoint2i(340, 230));
    const EKC::EKPoint3d before = layer->GetFeaturePageLOD()->GetPosition();
    dialog->GetPreviewButton()->click();
    EXPECT_EQ(Bytes(path), QByteArray("not a description"));
    EXPECT_EQ(layer->GetFeaturePageLOD()->GetPosition().x, before.x);
    EXPECT_TRUE(emitted.isEmpty());
    // After a failed rewrite the button stays enabled, unlike after a successful preview, so the
    // same picks can be tried again.
    EXPECT_TRUE(dialog->GetPreviewButton()->isEnabled());
    EXPECT_EQ(prompts.Texts(), QStringList{QStringLiteral("倾斜模型文件修改失败：%1").arg(path)});
    // Ends this dialog so that the next part can open its own.
    dialog->GetOkButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Folders in the way of the backup copy: no change at all.
    prompts.Clear();
    EKC::EKPageLODFeatureLayer* other = LoadModel(QStringLiteral("other"));
    const QByteArray original = Bytes(Path("other.zfp"));
    const QDateTime now = QDateTime::currentDateTime();
    // The backup's name holds the time down to the minute. A folder of that name blocks the copy,
    // and a second one for the following minute covers a clock that moves on before the click.
    for (const QDateTime& t : {now, now.addSecs(60)})
        QDir().mkpath(Path("other.zfp-" + t.toString(QStringLiteral("yyMMddhhmm")) + ".bak"));
    Open({other});
    Raise(QStringLiteral("2"));
    // The copy comes before any change, so when it fails neither the file nor the model at height
    // 50 may be touched.
    EXPECT_EQ(Bytes(Path("other.zfp")), original);
    EXPECT_NEAR(other->GetFeaturePageLOD()->GetPosition().z, 50.0, 1e-9);
    EXPECT_EQ(prompts.Texts(), QStringList{QStringLiteral("倾斜模型文件备份失败：%1").arg(Path("other.zfp"))});
}

} // namespace
