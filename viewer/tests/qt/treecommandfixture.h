// A started scene tree (my places loaded) that logs what its commands emit, post and ask.
#pragma once

#include "scenetreefixture.h"
#include "treefixtures.h"

#include "ekfeaturearray.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSet>

namespace TreeCommandTest {

// Signals are logged only from the end of the base SetUp on, so whatever start-up emits is absent
// from events and guiEnabled. knownWindows is the baseline against which the dialog helpers tell a
// window opened by a test.
class TreeCommandTest : public SceneTreeTest::StartedTreeTest
{
protected:
    void SetUp() override
    {
        StartedTreeTest::SetUp();
        if (HasFatalFailure())
            return;
        using Tree = KVR::KVRSceneDataTreeWidget;
        QObject::connect(tree.get(), &Tree::SignalShowProperty, [this](Tree* pTree, KVR::KVRPropertyDialogType type) {
            EXPECT_EQ(pTree, tree.get());
            events << QString("property %1").arg(int(type));
        });
        QObject::connect(tree.get(), &Tree::SignalShowPointCloudDialog, [this] { events << "point cloud"; });
        QObject::connect(tree.get(), &Tree::SignalRemoveRightActions,
                         [this](bool bRemove) { events << QString("right actions %1").arg(bRemove); });
        QObject::connect(tree.get(), &Tree::SignalSetGUIEnabled,
                         [this](bool bEnabled) { guiEnabled << bEnabled; });
        // Taken last, so windows that exist once the tree has started are neither reported as new
        // dialogs nor deleted by CloseNewDialogs.
        for (QWidget* widget : QApplication::topLevelWidgets())
            knownWindows.insert(widget);
    }

    void TearDown() override
    {
        CloseNewDialogs();
        StartedTreeTest::TearDown();
    }

    // A marker feature in my places' root folder, its item current.
    KVR::KVRQTreeWidgetItem* AddMarker(const char* name)
    {
        return AddFeature(EKC::EKGeometry::GEO_MARKER, name);
    }
    KVR::KVRQTreeWidgetItem* AddFeature(int geometryType, const char* name)
    {
        EKC::EKFeatureArray features;
        features.Add(TreeTest::MakeFeature(geometryType, name).release());
        tree->AddFeaturesToNode(rootFolder, features);
        // Relies on the add making the new item current; otherwise this would return whichever
        // item was current before.
        return static_cast<KVR::KVRQTreeWidgetItem*>(tree->currentItem());
    }

    // Class names of the dialogs opened since the test started, oldest first.
    QStringList NewDialogs() const
    {
        QStringList names;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (!knownWindows.contains(widget) && qobject_cast<QDialog*>(widget))
                names << widget->metaObject()->className();
        }
        // Alphabetical order, not order of opening, because topLevelWidgets() promises none. Two
        // open dialogs of one class give two equal names.
        names.sort();
        return names;
    }
    template <class Dialog>
    Dialog* NewDialog() const
    {
        // With several new dialogs of the type, which one is returned is unspecified; without one
        // the result is null.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (!knownWindows.contains(widget))
                if (auto* dialog = qobject_cast<Dialog*>(widget))
                    return dialog;
        }
        return nullptr;
    }
    void CloseNewDialogs()
    {
        // Deleting one dialog can also delete others that are its children. The QPointer to such a
        // child turns null, and deleting null does nothing.
        QList<QPointer<QWidget>> dialogs;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (!knownWindows.contains(widget) && qobject_cast<QDialog*>(widget))
                dialogs << widget;
        }
        for (const QPointer<QWidget>& dialog : dialogs)
            delete dialog.data();
    }

    // Record codes posted so far.
    QStringList Codes() const
    {
        QStringList codes;
        for (const QStringList& record : records)
            codes << record.value(0);
        return codes;
    }

    // Readable lines in order of emission; a flag is formatted as a number, so true gives "right
    // actions 1".
    QStringList events;
    QList<bool> guiEnabled;
    QSet<QWidget*> knownWindows;
};

} // namespace TreeCommandTest
