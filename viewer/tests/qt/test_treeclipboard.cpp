/*
 * Checks copying and pasting of tree items through the tree model's clipboard. CopyItemData stores
 * a feature or a folder apart from the item it came from, and PasteItemData then builds a new item
 * and a new engine object below the given target. Each test looks at several places that must
 * agree: the tree, the engine layer, the clipboard and the saved layer file. The file counts rely
 * on a paste writing the whole layer, which includes features placed earlier but not yet saved.
 */
#include "treeeditfixture.h"

#include <memory>

using namespace KVR;

namespace {

using TreeClipboard = TreeModelTest::TreeEditTest;

// Each paste under a folder appends a fresh copy and saves the layer file; the clipboard copy
// does not depend on the item it came from.
TEST_F(TreeClipboard, MarkerPastedTwiceUnderFolder)
{
    std::unique_ptr<EKC::EKFeature> original(NewMarker("标记甲", 120.5, 30.25));
    KVRQTreeWidgetItem source;
    source.SetType(KVRIK_MARKER);
    source.SetData(original.get());
    model->CopyItemData(&source);
    // The item lets go of the feature before it is destroyed, so it never holds a dangling
    // pointer. Everything after this has to work from the clipboard copy alone.
    source.SetData(nullptr);
    original.reset();
    ASSERT_NE(model->GetClipboardFeature(), nullptr);

    QList<void*> pasted;
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        model->PasteItemData(myPlacesRootFolder);
        ASSERT_EQ(myPlacesRootFolder->childCount(), rootChildren + n);
        // New items go to the end: with `rootChildren` items at the start, paste n sits at index
        // rootChildren + n - 1, so the first one is at rootChildren.
        KVRQTreeWidgetItem* item = myPlacesRootFolder->child(rootChildren + n - 1);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(0), QStringLiteral("标记甲"));
        EXPECT_EQ(item->GetType(), int(KVRIK_MARKER));
        EXPECT_EQ(item->checkState(0), Qt::Checked);
        auto* feature = static_cast<EKC::EKFeature*>(item->GetData());
        ASSERT_NE(feature, nullptr);
        EXPECT_NE(feature, model->GetClipboardFeature());
        EXPECT_FALSE(pasted.contains(feature));
        pasted.append(feature);
        EXPECT_EQ(feature->GetLayer(), myPlaces);
        EXPECT_EQ(scene->GetDestLayerFeatureAdd(), myPlaces);
        ASSERT_FALSE(currentItems.isEmpty());
        EXPECT_EQ(currentItems.last(), item);
        EXPECT_EQ(FeatureCount(), n);
        EXPECT_EQ(CountInFile(myPlacesPath, "<Placemark"), n);
        // The name may occur more than once per placemark, so this is a lower bound, while the
        // placemark tags are counted exactly.
        EXPECT_GE(CountInFile(myPlacesPath, "标记甲"), n);
    }
    // After two pastes the clipboard copy still belongs to no layer, which is what lets it be
    // pasted again.
    EXPECT_TRUE(model->GetClipboardFeature()->IsFloating());
}

// The clipboard holds a feature or a folder, never both; a paste then inserts the folder.
TEST_F(TreeClipboard, FolderCopyReplacesFeatureCopy)
{
    KVRQTreeWidgetItem* marker = Place(NewMarker("标记乙"), myPlacesRootFolder);
    KVRQTreeWidgetItem* folder = Place(NewFolder("文件夹甲", {"内一", "内二"}), myPlacesRootFolder);

    model->CopyItemData(marker);
    EXPECT_NE(model->GetClipboardFeature(), nullptr);
    EXPECT_EQ(model->GetClipboardFolder(), nullptr);
    model->CopyItemData(folder);
    EXPECT_EQ(model->GetClipboardFeature(), nullptr);
    ASSERT_NE(model->GetClipboardFolder(), nullptr);
    EXPECT_NE(model->GetClipboardFolder(), folder->GetData());

    const int features = FeatureCount();
    model->PasteItemData(myPlacesRootFolder);
    // A pasted folder is looked for at the front, unlike a pasted marker, which goes to the end.
    KVRQTreeWidgetItem* pasted = myPlacesRootFolder->child(0);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->GetType(), int(KVRIK_FOLDER));
    EXPECT_EQ(pasted->text(0), QStringLiteral("文件夹甲"));
    EXPECT_NE(pasted->GetData(), folder->GetData());
    EXPECT_NE(pasted->GetData(), model->GetClipboardFolder());
    EXPECT_EQ(pasted->childCount(), 2);
    // Only the two markers inside the folder raise the count; the folder itself does not.
    EXPECT_EQ(FeatureCount(), features + 2);
    EXPECT_EQ(CountInFile(myPlacesPath, "文件夹甲"), 2);
}

// A folder cannot stand beside a KML file's root folder; inside it, it can.
TEST_F(TreeClipboard, FolderBesideKmlRootRefused)
{
    KVRQTreeWidgetItem* folder = Place(NewFolder("文件夹乙", {"内三"}), myPlacesRootFolder);
    model->CopyItemData(folder);
    const int topChildren = myPlaceItem->childCount();

    model->PasteItemData(myPlaceItem);
    EXPECT_EQ(PromptTexts(), QStringList{QStringLiteral("粘贴失败，禁止粘贴文件夹与根节点同级")});
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].title, QStringLiteral("提示"));
    EXPECT_EQ(prompts[0].buttons, QStringList{QStringLiteral("确定")});
    EXPECT_EQ(myPlaceItem->childCount(), topChildren);
    // Placing the folder did not write the file, and a refused paste must not write it either, so
    // the name is still absent.
    EXPECT_EQ(CountInFile(myPlacesPath, "文件夹乙"), 0);

    model->PasteItemData(myPlacesRootFolder);
    EXPECT_EQ(prompts.size(), 1);
    EXPECT_EQ(myPlacesRootFolder->childCount(), rootChildren + 2);
    // The accepted paste saves the layer, and that writes the placed folder along with its copy:
    // two in all.
    EXPECT_EQ(CountInFile(myPlacesPath, "文件夹乙"), 2);
}

// Kinds the copy does not know leave the clipboard as it was.
TEST_F(TreeClipboard, UnknownKindCopiesNothing)
{
    KVRQTreeWidgetItem* marker = Place(NewMarker("标记丙"), myPlacesRootFolder);
    model->CopyItemData(marker);
    EKC::EKFeature* held = model->GetClipboardFeature();
    ASSERT_NE(held, nullptr);

    marker->SetType(28);
    model->CopyItemData(marker);
    // The same pointer means the clipboard was not even refilled with an equal copy.
    EXPECT_EQ(model->GetClipboardFeature(), held);
}

} // namespace
