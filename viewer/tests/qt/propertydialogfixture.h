// Feature property dialogs opened from a started tree as the main window opens them, over an
// unshown render widget whose signals the tests emit.
#pragma once

#include "treecommandfixture.h"

#include "dialog/kvrpropertydialog.h"
#include "widget/kvrrenderwidget.h"

#include "ekfeature.h"
#include "ekfeaturerenderer.h"
#include "ekglobe3dscene.h"
#include "ekgeopoint3d.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "eklayer.h"
#include "eklayers.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QTabWidget>

#include <memory>
#include <vector>

namespace PropertyDialogTest {

class PropertyDialogTest : public TreeCommandTest::TreeCommandTest
{
protected:
    void SetUp() override
    {
        TreeCommandTest::SetUp();
        if (HasFatalFailure())
            return;
        using Tree = KVR::KVRSceneDataTreeWidget;
        QObject::connect(tree.get(), &Tree::SignalShowProperty,
                         [this](Tree*, KVR::KVRPropertyDialogType type) { Open(type); });
        QObject::connect(tree.get(), &Tree::SignalShowModelMarkerProperty,
                         [this](Tree*, KVR::KVRPropertyDialogType type, EKC::EKPoint3d point, bool altitude) {
                             Open(type, point, altitude);
                         });
        QObject::connect(tree.get(), &Tree::SignalShowRectangleProperty,
                         [this](Tree*, KVR::KVRPropertyDialogType type, EKC::EKGeoPolygon3D* rectangle) {
                             Adopt(new KVR::KVRPropertyDialog(&engine, tree.get(), type, rectangle, nullptr));
                         });
    }

    void TearDown() override
    {
        delete dialog.data();
        TreeCommandTest::TearDown();
    }

    // Constructed, wired and shown as the main window's OpenPropertyDialog does.
    KVR::KVRPropertyDialog* Open(KVR::KVRPropertyDialogType type, EKC::EKPoint3d point = EKC::EKPoint3d(),
                                 bool altitude = false, const QString& modelFile = QString())
    {
        return Adopt(new KVR::KVRPropertyDialog(&engine, tree.get(), type, point, altitude, modelFile, nullptr));
    }
    KVR::KVRPropertyDialog* Adopt(KVR::KVRPropertyDialog* opened)
    {
        delete dialog.data();
        dialog = opened;
        opened->SetRenderWidget(&renderWidget);
        QObject::connect(opened, &KVR::KVRPropertyDialog::SignalCancelFeature, tree.get(),
                         &KVR::KVRSceneDataTreeWidget::SlotCancelItem);
        QObject::connect(opened, SIGNAL(SignalSetCurrentItemState(Qt::CheckState)), tree.get(),
                         SLOT(SlotCurrentItemState(Qt::CheckState)));
        QObject::connect(opened, &KVR::KVRPropertyDialog::SignalSetGUIEnabled,
                         [this](bool bEnabled) { dialogGuiEnabled << bEnabled; });
        QObject::connect(opened, &KVR::KVRPropertyDialog::SignalRecordUserOperation,
                         [this](const QString& code, const QString&, const QString&) { dialogCodes << code; });
        QObject::connect(opened, &KVR::KVRPropertyDialog::SignalCancelFeature, [this] { ++cancels; });
        opened->show();
        return opened;
    }

    // A feature of my places' root folder, its item current.
    KVR::KVRQTreeWidgetItem* AddGeometry(EKC::EKGeometry* geometry, const char* name)
    {
        EKC::EKFeatureArray features;
        features.Add(TreeTest::MakeFeature(geometry, name).release());
        tree->AddFeaturesToNode(rootFolder, features);
        return static_cast<KVR::KVRQTreeWidgetItem*>(tree->currentItem());
    }
    // A feature of my places' root folder opened in its property dialog.
    KVR::KVRQTreeWidgetItem* OpenExisting(EKC::EKGeometry* geometry, const char* name = "feature")
    {
        tree->setCurrentItem(rootFolder);
        KVR::KVRQTreeWidgetItem* item = AddGeometry(geometry, name);
        tree->SlotShowFeatureProperty();
        return item;
    }
    // A model in my places opened in its property dialog; the tree lists models it loads from
    // files, so this one gets its item by hand.
    EKC::EKFeature* OpenExistingModel(EKC::EKGeometry* model)
    {
        EKC::EKFeature* feature = TreeTest::MakeFeature(model, "tower").release();
        EKC::EKFeatureArray features;
        features.Add(feature);
        tree->AddFeaturesToNode(rootFolder, features);
        auto* item = new KVR::KVRQTreeWidgetItem();
        rootFolder->addChild(item);
        item->SetType(KVR::KVRIK_MODEL);
        item->SetData(feature);
        tree->setCurrentItem(item);
        Open(KVR::PropertyModel);
        return feature;
    }
    // The dialog's page of that class (the first one).
    template <class Page>
    Page* PageOf() const
    {
        return dialog->findChild<Page*>();
    }
    static EKC::EKGeoPolyline3D* Line(const std::vector<EKC::EKPoint3d>& points)
    {
        auto* line = new EKC::EKGeoPolyline3D();
        line->Make(points.data(), int(points.size()));
        return line;
    }
    static EKC::EKGeoPolygon3D* Polygon(const std::vector<EKC::EKPoint3d>& ring)
    {
        auto* polygon = new EKC::EKGeoPolygon3D();
        polygon->Make(ring.data(), int(ring.size()));
        return polygon;
    }
    static EKC::EKGeoPolygon3D* Square() { return Polygon({{116, 39, 0}, {116.01, 39, 0}, {116.01, 39.01, 0}, {116, 39.01, 0}}); }

    static EKC::EKFeature* ItemFeature(QTreeWidgetItem* item)
    {
        return item ? static_cast<EKC::EKFeature*>(static_cast<KVR::KVRQTreeWidgetItem*>(item)->GetData()) : nullptr;
    }
    KVR::KVRQTreeWidgetItem* Current() const { return tree->GetCurrentItem(); }

    QStringList TabTexts() const
    {
        auto* tabs = dialog->findChild<QTabWidget*>();
        QStringList texts;
        for (int i = 0; tabs && i < tabs->count(); ++i)
            texts << tabs->tabText(i);
        return texts;
    }
    // The dialog's own widget of that text (the pages have buttons named alike).
    template <class Widget>
    Widget* Child(const QString& text) const
    {
        for (Widget* widget : dialog->findChildren<Widget*>(QString(), Qt::FindDirectChildrenOnly))
            if (widget->text() == text)
                return widget;
        return nullptr;
    }

    // What the engine does while the user draws: the feature goes into the destination layer,
    // its renderer is reported, then the finished action.
    EKC::EKFeature* Draw(EKC::EKGeometry* geometry, EKC::EKEAction action)
    {
        auto* feature = new EKC::EKFeature();
        feature->SetGeometryDirectly(geometry);
        EKC::EKLayer* layer = scene->GetDestLayerFeatureAdd();
        layer->AddFeature(feature);
        renderers.emplace_back(new EKC::EKFeatureRenderer(feature, layer));
        emit renderWidget.SignalDrawFeatureAdded(renderers.back().get());
        emit renderWidget.SignalDrawFeatureFinished(action);
        return feature;
    }
    void ClickOk() { emit Child<QPushButton>("确定")->released(); }
    void ClickCancel() { emit Child<QPushButton>("取消")->released(); }
    QString Name() const { return dialog->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly)->text(); }
    // Built boxes are answered with the button of that text.
    void Answer(const QString& text)
    {
        reply = [text](const KVR::KVRPromptRequest&) { return QVariant(text); };
    }

    // My places as a new layer reads it (the file names a placemark after its feature, else
    // after its geometry) from its file now.
    EKC::EKLayer* ReadBackMyPlaces()
    {
        const QString copy = Path(QString("readback%1.kml").arg(readBacks++));
        QFile::remove(copy);
        if (!QFile::copy(UserData("Myplace.kml"), copy))
            return nullptr;
        return AddLayer(copy);
    }
    static std::vector<EKC::EKFeature*> Features(EKC::EKLayer* layer)
    {
        EKC::EKFeatureArray features;
        if (layer)
            layer->GetAllFeature(features, true);
        std::vector<EKC::EKFeature*> out;
        for (int i = 0; i < int(features.GetSize()); ++i)
            if (features[i]->GetType() == EKC::EKFeature::TYPE_FEATURE)
                out.push_back(features[i]);
        return out;
    }
    static EKC::EKFeature* Named(EKC::EKLayer* layer, const char* name)
    {
        for (EKC::EKFeature* feature : Features(layer))
            if (feature->GetName() == name || (feature->GetGeometry() && feature->GetGeometry()->GetName() == name))
                return feature;
        return nullptr;
    }

    KVR::KVRRenderWidget renderWidget{&engine};
    std::vector<std::unique_ptr<EKC::EKFeatureRenderer>> renderers;
    QPointer<KVR::KVRPropertyDialog> dialog;
    QList<bool> dialogGuiEnabled;
    QStringList dialogCodes;
    int cancels = 0;
    int readBacks = 0;
};

} // namespace PropertyDialogTest
