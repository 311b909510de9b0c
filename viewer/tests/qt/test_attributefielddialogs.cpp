// The add-field, delete-field and label-field dialogs of the attribute table, and what the table
// does with their requests on shapefile layers, KML layers and layers without a feature dataset.
#include "attributetablefixture.h"

#include "dialog/kvraddfielddialog.h"
#include "dialog/kvrdelfielddialog.h"
#include "dialog/kvrsettextdialog.h"
#include "widget/kvrcombobox.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrpushbutton.h"

#include "ekfeaturedataset.h"

#include <QCoreApplication>
#include <QEvent>

#include <vector>

using AttributeTableTest::AttributeTableTest;
using EKC::EKFieldAttr;

namespace {

// Decodes the bytes as UTF-8, so that Chinese names compare correctly with the QString literals in
// the tests.
QString Text(const EKC::EKString& text)
{
    return QString::fromUtf8(text.Cstr());
}

// Lists the names in definition order, so comparing with an expected list checks count, order and
// duplicates at once.
QStringList FieldNames(const EKC::EKFeature* feature)
{
    QStringList names;
    for (int i = 0; i < feature->GetFieldDefines().GetSize(); ++i)
        names << Text(feature->GetFieldDefines()[i].m_strName);
    return names;
}

// Reads the names from the dataset instead of from the features. A layer whose dataset is missing
// or of another class gives an empty list, the same result as a dataset without fields.
QStringList DatasetFieldNames(EKC::EKLayer* layer)
{
    QStringList names;
    auto* dataset = dynamic_cast<EKC::EKFeatureDataset*>(layer->GetDataset());
    const EKC::EKFieldAttrs* fields = dataset ? dataset->GetFields() : nullptr;
    for (int i = 0; fields && i < fields->GetSize(); ++i)
        names << Text((*fields)[i].GetName());
    return names;
}

// Deletes what closing the dialogs handed to the event loop.
void FlushDeletes()
{
    // Asks for this event type by name and for all receivers. The tests never return to an event
    // loop, so without this call a closed dialog would still exist when its QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A layer without dataset that lists features it owns.
class ListedLayer : public EKC::EKLayer
{
public:
    ListedLayer() : EKC::EKLayer(nullptr, "") {}
    // Hands out raw pointers and appends them to whatever the array already holds. The layer keeps
    // ownership, so the pointers are good only as long as the layer lives.
    void GetAllFeature(EKC::EKFeatureArray& out, bool) override
    {
        for (const auto& feature : m_features)
            out.Add(feature.get());
    }
    // The returned pointer stays valid through later calls: a growing vector moves the
    // unique_ptrs, not the features they own.
    EKC::EKFeature* Add()
    {
        m_features.push_back(std::make_unique<EKC::EKFeature>());
        return m_features.back().get();
    }

private:
    std::vector<std::unique_ptr<EKC::EKFeature>> m_features;
};

} // namespace

// Drives the dialogs through the table's own slots, so a request runs from the dialog through its
// signal into the table and on to the layer.
class AttributeFieldDialogs : public AttributeTableTest
{
protected:
    KVR::KVRAddFieldDialog* OpenAddDialog()
    {
        // The slot creates the dialog as a child of the table, which is how it is found here. The
        // result is null if no dialog was made, so callers check it first.
        table->SlotAddField();
        return table->findChild<KVR::KVRAddFieldDialog*>();
    }

    // Types the name, chooses the type and presses "确定".
    static void Add(KVR::KVRAddFieldDialog* dialog, const QString& name, int type)
    {
        // The type has to be chosen before the name: index 3 fills in and locks a name of its own,
        // and leaving index 3 empties the edit again. Index 0 gives an FT_INT32 field and index 1
        // an FT_DOUBLE field.
        dialog->GetTypeBox()->setCurrentIndex(type);
        if (!dialog->GetNameEdit()->isReadOnly())
            dialog->GetNameEdit()->setText(name);
        dialog->SlotSaveChanges();
    }
};

TEST_F(AttributeFieldDialogs, TheAddDialogChecksTheNameAndLocksItForPhotos)
{
    // Uses the dialog alone, without a table, so the test's own connection is what receives the
    // accepted names.
    KVR::KVRAddFieldDialog dialog(nullptr);
    QList<QPair<QString, int>> sent;
    QObject::connect(&dialog, &KVR::KVRAddFieldDialog::SignalInputedName,
                     [&](const QString& name, KVR::FieldType type) { sent.append({name, int(type)}); });
    // With closing switched off, one dialog can be saved again and again through the cases below.
    dialog.SetCloseOnSave(false);
    EXPECT_EQ(dialog.GetTypeBox()->count(), 4);
    EXPECT_FALSE(dialog.GetOkButton()->isEnabled());

    // The OK button is disabled for an empty name, but this signal still reaches the save check,
    // so the check has to refuse the empty name itself.
    emit dialog.GetNameEdit()->entered();
    EXPECT_EQ(PromptTexts(), QStringList{"字段名不能为空"});

    // The limit counts characters, not bytes. Ten Latin letters pass and eleven are refused; the
    // ten-character Chinese name passes although it takes 30 bytes in UTF-8, and the
    // twelve-character one is refused.
    const struct
    {
        const char* name;
        bool sent;
    } names[] = {{"abcdefghijk", false}, {"abcdefghij", true}, {"十个字的名字十个字的", true}, {"十一个字的名字十一个字的", false}};
    for (const auto& c : names) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        sent.clear();
        dialog.GetNameEdit()->setText(QString::fromUtf8(c.name));
        // A name that is too long still enables the button; its length is judged only on saving.
        EXPECT_TRUE(dialog.GetOkButton()->isEnabled());
        dialog.SlotSaveChanges();
        EXPECT_EQ(sent.size(), c.sent ? 1 : 0);
        EXPECT_EQ(PromptTexts(), c.sent ? QStringList() : QStringList{"字段名不能超过10个字符"});
    }

    // The photo type brings a fixed, read-only name. Changing to another type must drop that name
    // and unlock the edit, or an ordinary field could end up with the photo name.
    dialog.GetTypeBox()->setCurrentIndex(3);
    EXPECT_EQ(dialog.GetNameEdit()->text(), QString("KVRA-IMAGE"));
    EXPECT_TRUE(dialog.GetNameEdit()->isReadOnly());
    dialog.GetTypeBox()->setCurrentIndex(2);
    EXPECT_TRUE(dialog.GetNameEdit()->text().isEmpty());
    EXPECT_FALSE(dialog.GetNameEdit()->isReadOnly());
    EXPECT_FALSE(dialog.GetOkButton()->isEnabled());

    // A refused photo field gives its locked name back, the type staying.
    dialog.GetTypeBox()->setCurrentIndex(3);
    sent.clear();
    dialog.SlotSaveChanges();
    EXPECT_EQ(sent, (QList<QPair<QString, int>>{{"KVRA-IMAGE", 3}}));
    EXPECT_TRUE(dialog.GetNameEdit()->text().isEmpty());
    EXPECT_FALSE(dialog.GetNameEdit()->isReadOnly());
    EXPECT_EQ(dialog.GetTypeBox()->currentIndex(), 3);
}

TEST_F(AttributeFieldDialogs, ShapefileFieldsAreAddedAndDeletedOnceThroughTheDataset)
{
    // The fixture's shapefile starts with the fields NAME and POP. The first header, "    ID", is
    // the table's row number and not a field.
    EKC::EKLayer* layer = TypedShapefile("typed.shp", 3);
    ASSERT_NE(layer, nullptr);
    // Without a feature dataset the table would change the features one by one, and this test
    // would cover the wrong path.
    ASSERT_NE(dynamic_cast<EKC::EKFeatureDataset*>(layer->GetDataset()), nullptr);
    Open(layer);
    EXPECT_EQ(Headers(), (QStringList{"    ID", "NAME", "POP"}));

    KVR::KVRAddFieldDialog* dialog = OpenAddDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // A QPointer turns null when its object is deleted, so after FlushDeletes() it tells whether
    // the dialog was closed.
    QPointer<KVR::KVRAddFieldDialog> alive(dialog);

    // The name is taken, in any case: the dialog stays for another try.
    Add(dialog, "name", 2);
    EXPECT_EQ(PromptTexts(), QStringList{"发现重复字段，请重新输入"});
    FlushDeletes();
    ASSERT_TRUE(alive);
    EXPECT_TRUE(dialog->isVisible());

    prompts.clear();
    Add(dialog, "AREA", 1);
    EXPECT_TRUE(prompts.isEmpty());
    FlushDeletes();
    EXPECT_TRUE(alive) << "a successful add does not set the close flag again";
    EXPECT_EQ(Headers(), (QStringList{"    ID", "NAME", "POP", "AREA"}));
    EKC::EKFeatureArray features = Features(layer);
    ASSERT_EQ(features.GetSize(), 3);
    for (int i = 0; i < features.GetSize(); ++i) {
        SCOPED_TRACE(i);
        // The exact list also proves that AREA was added once: had both the table and the dataset
        // added it to the features, it would appear twice.
        EXPECT_EQ(FieldNames(features[i]), (QStringList{"NAME", "POP", "AREA"}));
        EXPECT_EQ(features[i]->GetFieldDefines()[2].m_nType, int(EKFieldAttr::FT_DOUBLE));
    }
    auto* dataset = dynamic_cast<EKC::EKFeatureDataset*>(layer->GetDataset());
    ASSERT_EQ(dataset->GetFields()->GetSize(), 3);
    EXPECT_EQ((*dataset->GetFields())[2].GetType(), int(EKFieldAttr::FT_DOUBLE));
    // A decimal field made through the dialog gets nine decimal places in the dataset.
    EXPECT_EQ((*dataset->GetFields())[2].GetPrecision(), 9);
    EXPECT_TRUE(layer->IsModified());
    dialog->close();

    // Deleting: an unknown name keeps the dialog; "name" removes NAME everywhere.
    prompts.clear();
    table->SlotDelField();
    auto* del = table->findChild<KVR::KVRDelFieldDialog*>();
    ASSERT_NE(del, nullptr);
    QPointer<KVR::KVRDelFieldDialog> delAlive(del);
    // The box offers the three fields NAME, POP and AREA, without the ID column.
    EXPECT_EQ(del->GetNameBox()->count(), 3);
    // The box is editable, so a name that is not in its list can be typed and must be looked up
    // when saving.
    del->GetNameBox()->setEditText("WIDTH");
    del->SlotSaveChanges();
    EXPECT_EQ(PromptTexts(), QStringList{"未找到指定字段"});
    FlushDeletes();
    ASSERT_TRUE(delAlive);

    prompts.clear();
    // The reply plays the button pressed in the question. Cancelling must leave both the dialog
    // and the fields as they were.
    reply = [](const KVR::KVRPromptRequest&) { return QVariant(QStringLiteral("取消")); };
    del->GetNameBox()->setEditText("name");
    del->SlotSaveChanges();
    EXPECT_EQ(PromptTexts(), QStringList{"确定删除 name 字段吗?"});
    FlushDeletes();
    ASSERT_TRUE(delAlive);
    EXPECT_EQ(DatasetFieldNames(layer), (QStringList{"NAME", "POP", "AREA"}));

    reply = [](const KVR::KVRPromptRequest&) { return QVariant(QStringLiteral("删除")); };
    // The box still holds "name" from the cancelled try, so saving again repeats the same request,
    // this time confirmed.
    del->SlotSaveChanges();
    FlushDeletes();
    EXPECT_FALSE(delAlive);
    EXPECT_EQ(DatasetFieldNames(layer), (QStringList{"POP", "AREA"}));
    // The array was filled before the deletion. Its pointers can still be used because deleting a
    // field changes the features in place.
    for (int i = 0; i < features.GetSize(); ++i)
        EXPECT_EQ(FieldNames(features[i]), (QStringList{"POP", "AREA"}));
    EXPECT_EQ(Headers(), (QStringList{"    ID", "POP", "AREA"}));
}

TEST_F(AttributeFieldDialogs, ALayerWithoutDatasetChangesEachFeatureOnce)
{
    // This layer has no dataset to pass the change on, so the table must add or delete the field
    // on each feature itself, and only once.
    ListedLayer layer;
    for (int i = 0; i < 2; ++i)
        layer.Add()->AddFieldAttr(EKFieldAttr("NAME", EKFieldAttr::FT_STRING));
    Open(&layer);
    KVR::KVRAddFieldDialog* dialog = OpenAddDialog();
    ASSERT_NE(dialog, nullptr);
    Add(dialog, "COUNT", 0);
    EKC::EKFeatureArray features = Features(&layer);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(FieldNames(features[i]), (QStringList{"NAME", "COUNT"}));
        // Type index 0 of the dialog arrives at the feature as a 32-bit integer field.
        EXPECT_EQ(features[i]->GetFieldDefines()[1].m_nType, int(EKFieldAttr::FT_INT32));
    }

    reply = [](const KVR::KVRPromptRequest&) { return QVariant(QStringLiteral("删除")); };
    // Calls the table's slot directly, without the delete dialog. "name" finds NAME, so the lookup
    // ignores case here as well.
    table->SlotDelName("name");
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(FieldNames(features[i]), QStringList{"COUNT"});
    EXPECT_EQ(Headers(), (QStringList{"    ID", "COUNT"}));
    // The layer lives on this function's stack. The table goes first, so that it never holds a
    // layer that has already been destroyed.
    delete table.data();
}

TEST_F(AttributeFieldDialogs, AddingToALayerWithoutFeaturesIsRefusedAndCloses)
{
    EKC::EKLayer* layer = MemoryLayer({});
    ASSERT_NE(layer, nullptr);
    Open(layer);
    QPointer<KVR::KVRAddFieldDialog> dialog(OpenAddDialog());
    ASSERT_TRUE(dialog);
    // Unlike a name that is already taken, this refusal closes the dialog, so the pointer is null
    // after the flush.
    Add(dialog, "NAME", 2);
    EXPECT_EQ(PromptTexts(), QStringList{"当前SHP表为空，无法添加字段"});
    FlushDeletes();
    EXPECT_FALSE(dialog);
}

TEST_F(AttributeFieldDialogs, TheLabelDialogNamesAFieldOrNone)
{
    EKC::EKLayer* layer = MemoryLayer({"a", "b"});
    ASSERT_NE(layer, nullptr);
    EKC::EKFeatureArray features = Features(layer);
    AddField(features, "NAME", EKFieldAttr::FT_STRING);
    Open(layer);
    QList<QPair<int, QString>> sent;
    QObject::connect(table.data(), &KVR::KVRShpPropertyDialog::SignalSetFeatureArrayText,
                     [&](const EKC::EKFeatureArray& array, const QString& field, bool save) {
                         // Choosing a label from the table must send the signal with its save
                         // argument false.
                         EXPECT_FALSE(save);
                         sent.append({int(array.GetSize()), field});
                     });

    table->SlotSetText();
    QPointer<KVR::KVRSetTextDialog> dialog(table->findChild<KVR::KVRSetTextDialog*>());
    ASSERT_TRUE(dialog);
    // The first entry, "无" (none), stands before the field names and removes the label.
    EXPECT_EQ(dialog->GetNameBox()->itemText(0), QString("无"));
    EXPECT_EQ(dialog->GetNameBox()->itemText(1), QString("NAME"));
    dialog->GetNameBox()->setEditText("WIDTH");
    dialog->SlotSaveChanges();
    EXPECT_EQ(PromptTexts(), QStringList{"未找到指定字段"});
    EXPECT_TRUE(sent.isEmpty());
    FlushDeletes();
    ASSERT_TRUE(dialog);

    dialog->GetNameBox()->setEditText("name");
    dialog->SlotSaveChanges();
    // The name goes out as typed, "name" and not "NAME", together with both features.
    // GetLabelField() keeps the same spelling.
    EXPECT_EQ(sent, (QList<QPair<int, QString>>{{2, "name"}}));
    EXPECT_EQ(table->GetLabelField(), QString("name"));
    FlushDeletes();
    EXPECT_FALSE(dialog);

    sent.clear();
    // "无" is translated to an empty field name, which is sent for both features and also empties
    // the stored label field.
    table->SlotSetTextByField("无");
    EXPECT_EQ(sent, (QList<QPair<int, QString>>{{2, ""}}));
    EXPECT_TRUE(table->GetLabelField().isEmpty());
}
