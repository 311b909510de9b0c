// Signature connections to and from the scene tree: each spelling other windows use must connect.
#include "widget/kvrscenedatatreewidget.h"

#include "ekfeature.h"
#include "tempappdata.h"

#include <QMetaMethod>
#include <QObject>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

using namespace KVR;

namespace {

// Signals and slots spelled as the tree's connecting peers spell them.
class WiringProbe : public QObject
{
    Q_OBJECT

signals:
    void Feature(EKC::EKFeature*);
    void Text(QString);
    void Item(QTreeWidgetItem*);
    void State(Qt::CheckState);
    void Nothing();

public slots:
    void OnProperty(KVRSceneDataTreeWidget*, KVRPropertyDialogType) {}
    void OnMarker(KVRSceneDataTreeWidget*, KVRPropertyDialogType, EKC::EKPoint3d, bool) {}
    void OnRectangle(KVRSceneDataTreeWidget*, KVRPropertyDialogType, EKC::EKGeoPolygon3D*) {}
    void OnRecord(QString, QString, QString) {}
    void OnFlag(bool) {}
    void OnPoint(EKPoint2i) {}
    void OnFeature(EKFeature*) {}
    void OnItem(QTreeWidgetItem*) {}
    void OnNothing() {}
};

} // namespace

TEST(TreeWiring, EverySpellingConnects)
{
    TestSupport::TempAppData appData;
    KVRSceneDataTreeWidget tree;
    WiringProbe probe;
    struct Case
    {
        // Whether the tree sends (its signal to the probe's slot) or receives.
        bool treeSends;
        const char* signal;
        const char* slot;
    };
    const Case cases[] = {
        {false, SIGNAL(Feature(EKC::EKFeature*)), SLOT(SlotDeleteItemByFeature(EKC::EKFeature*))},
        {false, SIGNAL(Feature(EKC::EKFeature*)), SLOT(SlotSetSelectFeature(EKC::EKFeature*))},
        {false, SIGNAL(Feature(EKC::EKFeature*)), SLOT(SlotSetCurrentItemByFeature(EKC::EKFeature*))},
        {false, SIGNAL(Feature(EKC::EKFeature*)), SLOT(SlotSetCurrentFeatureHighLight(EKC::EKFeature*))},
        {false, SIGNAL(Text(QString)), SLOT(SlotSetCurrentItemName(QString))},
        {false, SIGNAL(Item(QTreeWidgetItem*)), SLOT(SlotTreeItemSynByItemCheckedChanged(QTreeWidgetItem*))},
        {false, SIGNAL(State(Qt::CheckState)), SLOT(SlotCurrentItemState(Qt::CheckState))},
        {false, SIGNAL(Nothing()), SLOT(SlotCancelItem())},
        {true, SIGNAL(SignalShowProperty(KVRSceneDataTreeWidget*,KVRPropertyDialogType)),
         SLOT(OnProperty(KVRSceneDataTreeWidget*,KVRPropertyDialogType))},
        {true, SIGNAL(SignalShowPointCloudDialog()), SLOT(OnNothing())},
        {true, SIGNAL(SignalShowModelMarkerProperty(KVRSceneDataTreeWidget*,KVRPropertyDialogType,EKC::EKPoint3d,bool)),
         SLOT(OnMarker(KVRSceneDataTreeWidget*,KVRPropertyDialogType,EKC::EKPoint3d,bool))},
        {true,
         SIGNAL(SignalShowRectangleProperty(KVRSceneDataTreeWidget*,KVRPropertyDialogType,EKC::EKGeoPolygon3D*)),
         SLOT(OnRectangle(KVRSceneDataTreeWidget*,KVRPropertyDialogType,EKC::EKGeoPolygon3D*))},
        {true, SIGNAL(SignalRecordUserOperation(QString,QString,QString)), SLOT(OnRecord(QString,QString,QString))},
        {true, SIGNAL(SignalSetGUIEnabled(bool)), SLOT(OnFlag(bool))},
        {true, SIGNAL(SignalRemoveRightActions(bool)), SLOT(OnFlag(bool))},
        {true, SIGNAL(SignalSendScreenPoint(EKPoint2i)), SLOT(OnPoint(EKPoint2i))},
        {true, SIGNAL(SignalUpdateHighLightFeature(EKFeature*)), SLOT(OnFeature(EKFeature*))},
        {true, SIGNAL(SignalItemNameChanged(QTreeWidgetItem*)), SLOT(OnItem(QTreeWidgetItem*))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.signal) + " -> " + c.slot);
        QObject* sender = c.treeSends ? static_cast<QObject*>(&tree) : &probe;
        QObject* receiver = c.treeSends ? static_cast<QObject*>(&probe) : &tree;
        EXPECT_TRUE(QObject::connect(sender, c.signal, receiver, c.slot));
    }
}

TEST(TreeWiring, SignalsStandInDeclarationOrder)
{
    const char* const order[] = {
        "SignalShowProperty",           "SignalShowPointCloudDialog", "SignalShowModelMarkerProperty",
        "SignalShowRectangleProperty",  "SignalRecordUserOperation",  "SignalSetGUIEnabled",
        "SignalRemoveRightActions",     "SignalSendScreenPoint",      "SignalUpdateHighLightFeature",
        "SignalItemNameChanged",
    };
    const QMetaObject& meta = KVRSceneDataTreeWidget::staticMetaObject;
    QStringList names;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        if (meta.method(i).methodType() == QMetaMethod::Signal)
            names << QString::fromLatin1(meta.method(i).name());
    }
    QStringList expected;
    for (const char* name : order)
        expected << QString::fromLatin1(name);
    EXPECT_EQ(names, expected);
}

#include "test_treewiring.moc"
