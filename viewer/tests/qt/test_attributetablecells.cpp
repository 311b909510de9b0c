// The attribute table's rows and cells: how features and typed values are shown, and how an
// edited cell is written back into its feature.
#include "attributetablefixture.h"

#include "ektime.h"

#include <QLabel>
#include <QPair>

using AttributeTableTest::AttributeTableTest;
using EKC::EKFieldAttr;

namespace {

// Decodes UTF-8, so that stored Chinese text can be compared with QString literals.
QString Text(const EKC::EKString& text)
{
    return QString::fromUtf8(text.Cstr());
}

} // namespace

TEST_F(AttributeTableTest, RowsRunFromTheLastFeatureAndValuesShowByType)
{
    EKC::EKLayer* layer = MemoryLayer({"F1", "F2", "F3"});
    ASSERT_NE(layer, nullptr);
    EKC::EKFeatureArray features = Features(layer);
    ASSERT_EQ(features.GetSize(), 3);
    // AddField returns the field's index. The same index is used for all three features below, so
    // the fields have to be added to them in the same order.
    const int count = AddField(features, "COUNT", EKFieldAttr::FT_INT32);
    const int ratio = AddField(features, "RATIO", EKFieldAttr::FT_FLOAT);
    const int area = AddField(features, "AREA", EKFieldAttr::FT_DOUBLE);
    const int name = AddField(features, "TITLE", EKFieldAttr::FT_STRING);
    const int day = AddField(features, "DAY", EKFieldAttr::FT_TIME);
    // These values stand in feature order, while the expected rows further down stand in the
    // opposite order.
    const struct
    {
        int count;
        float ratio;
        double area;
        const char* title;
        EKC::EKTime day;
    } values[] = {
        {7, 0.1f, 2.5, "first", EKC::EKTime(2024, 2, 29)},
        {-3, 1.0f, 3.0, "二号", EKC::EKTime(1999, 12, 31)},
        {0, 0.0f, 10.0, "", EKC::EKTime(2000, 1, 1)},
    };
    for (int i = 0; i < 3; ++i) {
        features[i]->SetINT32(count, values[i].count);
        features[i]->SetFloat(ratio, values[i].ratio);
        features[i]->SetDouble(area, values[i].area);
        features[i]->SetString(name, values[i].title);
        features[i]->SetTime(day, values[i].day);
    }
    // Replaces the 10.0 set in the loop, so that a decimal zero is covered too: it must show as
    // "0", not as an empty cell.
    features[2]->SetDouble(area, 0.0);

    Open(layer);
    EXPECT_EQ(Headers(), (QStringList{"    ID", "COUNT", "RATIO", "AREA", "TITLE", "DAY"}));
    EXPECT_EQ(table->GetRecordLabel()->text(), QString("共有3条记录"));
    // Row 0 shows the third feature, and the ID is the row index plus one. The float 0.1f must
    // show as "0.1", without the extra digits it gains when widened to double, and 3.0 loses its
    // decimal point.
    const QStringList rows[] = {
        {"1", "0", "0", "0", "", "2000-01-01"},
        {"2", "-3", "1", "3", "二号", "1999-12-31"},
        {"3", "7", "0.1", "2.5", "first", "2024-02-29"},
    };
    ASSERT_EQ(Table()->rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        QStringList shown;
        for (int column = 0; column < 6; ++column)
            shown << Cell(row, column);
        EXPECT_EQ(shown, rows[row]);
        // The ID cell and a value cell must both lead back to the row's feature. With three
        // features, row 0 belongs to features[2] and row 2 to features[0].
        EXPECT_EQ(table->FeatureOf(Table()->item(row, 0)), features[2 - row]);
        EXPECT_EQ(table->FeatureOf(Table()->item(row, 3)), features[2 - row]);
        // The ID is worked out from the row and has no field behind it, so it cannot be edited.
        EXPECT_FALSE(Table()->item(row, 0)->flags() & Qt::ItemIsEditable);
        EXPECT_TRUE(Table()->item(row, 1)->flags() & Qt::ItemIsEditable);
    }
    EXPECT_EQ(table->GetFieldNames(), (QStringList{"COUNT", "RATIO", "AREA", "TITLE", "DAY"}));

    // 10 keeps its zero: only zeros after the point go.
    features[1]->SetDouble(area, 10.0);
    // Setting a value on the feature does not touch the cell, so the table is filled again.
    // features[1] is in row 2 - 1 = 1, and AREA is column 3.
    table->FillTable();
    EXPECT_EQ(Cell(1, 3), QString("10"));
}

TEST_F(AttributeTableTest, EmptyLayersAndFieldlessFeatures)
{
    EKC::EKLayer* empty = MemoryLayer({});
    ASSERT_NE(empty, nullptr);
    // A layer without features gives no columns at all, not even the ID column, and leaves the
    // record label empty.
    Open(empty);
    EXPECT_EQ(Table()->rowCount(), 0);
    EXPECT_EQ(Table()->columnCount(), 0);
    EXPECT_TRUE(table->GetRecordLabel()->text().isEmpty());
    delete table.data();

    EKC::EKLayer* layer = MemoryLayer({"a", "b"});
    ASSERT_NE(layer, nullptr);
    EKC::EKFeatureArray features = Features(layer);
    // Adding a field and deleting it again leaves the features with no fields. In contrast to the
    // empty layer, the ID column and the record count must still appear.
    const int index = AddField(features, "GONE", EKFieldAttr::FT_INT32);
    for (int i = 0; i < features.GetSize(); ++i)
        features[i]->DelFieldAttr(index);
    Open(layer);
    EXPECT_EQ(Headers(), QStringList{"    ID"});
    EXPECT_EQ(Table()->rowCount(), 2);
    EXPECT_EQ(table->GetRecordLabel()->text(), QString("共有2条记录"));
}

TEST_F(AttributeTableTest, AnEditIsStoredInTheEditedCellsFieldOnly)
{
    EKC::EKLayer* layer = MemoryLayer({"a"});
    ASSERT_NE(layer, nullptr);
    EKC::EKFeatureArray features = Features(layer);
    const int first = AddField(features, "FIRST", EKFieldAttr::FT_STRING);
    const int second = AddField(features, "SECOND", EKFieldAttr::FT_STRING);
    features[0]->SetString(first, "one");
    features[0]->SetString(second, "two");
    // Filling in the test data may have marked the layer, so the flag is cleared; when it is true
    // below, the edit has set it.
    layer->SetModified(false);
    Open(layer);

    // The editor commits when another cell becomes current.
    Table()->setCurrentCell(0, 2);
    Table()->item(0, 1)->setText("edited");
    EXPECT_EQ(Text(features[0]->GetString(first)), QString("edited"));
    EXPECT_EQ(Text(features[0]->GetString(second)), QString("two"));
    // The feature has to be marked too, so that its drawing is rebuilt with the new value.
    EXPECT_TRUE(features[0]->IsNeedRebuildRenderer());
    EXPECT_TRUE(layer->IsModified());
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(AttributeTableTest, RefusedNumbersAndDatesKeepTheStoredValue)
{
    EKC::EKLayer* layer = MemoryLayer({"a"});
    ASSERT_NE(layer, nullptr);
    EKC::EKFeatureArray features = Features(layer);
    EKC::EKFeature* feature = features[0];
    const int count = AddField(features, "COUNT", EKFieldAttr::FT_INT32);
    const int area = AddField(features, "AREA", EKFieldAttr::FT_DOUBLE);
    const int day = AddField(features, "DAY", EKFieldAttr::FT_TIME);
    feature->SetINT32(count, 5);
    feature->SetDouble(area, 1.5);
    feature->SetTime(day, EKC::EKTime(2024, 2, 29));
    layer->SetModified(false);
    Open(layer);

    // Each case gives the typed text, the message and the stored value that must return to the
    // cell. "2023-02-29" fits the pattern but is no real date, as 2023 is not a leap year, while
    // the stored 2024-02-29 is valid.
    const struct
    {
        const char* name;
        int column;
        const char* typed;
        QStringList messages;
        const char* shown;
    } cases[] = {
        {"integer with letters", 1, "12a", {"请输入有效的整数数据"}, "5"},
        {"decimal with letters", 2, "1.5x", {"请输入有效的小数数据"}, "1.5"},
        {"date with slashes", 3, "2020/01/02", {"请按照yyyy-MM-dd的格式输入时间"}, "2024-02-29"},
        {"impossible date", 3, "2023-02-29", {"请按照yyyy-MM-dd的格式输入时间"}, "2024-02-29"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        Table()->item(0, c.column)->setText(c.typed);
        // Expects exactly one message. Putting the old text back changes the cell a second time,
        // and that change must not be checked and reported as another edit.
        EXPECT_EQ(PromptTexts(), c.messages);
        EXPECT_EQ(Cell(0, c.column), QString(c.shown));
    }
    EXPECT_EQ(feature->GetINT32(count), 5);
    EXPECT_EQ(feature->GetDouble(area), 1.5);
    EXPECT_EQ(Text(feature->GetTime(day).Format("yyyy-MM-dd")), QString("2024-02-29"));
    // A refused edit must not leave the layer marked as changed, since nothing was stored.
    EXPECT_FALSE(layer->IsModified());

    // An emptied number is 0 without a word; good values are stored.
    prompts.clear();
    // Column 1 holds the integer field. Its empty text counts as 0, whereas letters would have
    // been refused.
    Table()->item(0, 1)->setText("");
    Table()->item(0, 2)->setText("-0.25");
    Table()->item(0, 3)->setText("2021-07-01");
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(feature->GetINT32(count), 0);
    EXPECT_EQ(feature->GetDouble(area), -0.25);
    EXPECT_EQ(Text(feature->GetTime(day).Format("yyyy-MM-dd")), QString("2021-07-01"));
    EXPECT_TRUE(layer->IsModified());
}

TEST_F(AttributeTableTest, OnlyTheLabelFieldSendsItsText)
{
    EKC::EKLayer* layer = MemoryLayer({"a"});
    ASSERT_NE(layer, nullptr);
    EKC::EKFeatureArray features = Features(layer);
    AddField(features, "NAME", EKFieldAttr::FT_STRING);
    AddField(features, "NOTE", EKFieldAttr::FT_STRING);
    // The layer's alias names the label field when the table opens. It is kept in the alias's own
    // spelling, although the field is called NAME.
    layer->SetAlias("name");
    Open(layer);
    EXPECT_EQ(table->GetLabelField(), QString("name"));

    QList<QPair<EKC::EKFeature*, QString>> sent;
    QObject::connect(table.data(), &KVR::KVRShpPropertyDialog::SignalSetItemText,
                     [&](EKC::EKFeature* feature, const QString& text) { sent.append({feature, text}); });
    // NOTE is made the current cell, so the edit of NAME must be recognised by its item. NAME
    // matches the label "name" without regard to case and sends its text; the later edit of NOTE
    // must send nothing.
    Table()->setCurrentCell(0, 2);
    Table()->item(0, 1)->setText("北京");
    Table()->item(0, 2)->setText("note");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].first, features[0]);
    EXPECT_EQ(sent[0].second, QString("北京"));
}
