// Attribute fields of features: definitions, typed values and their conversions.
#include <gtest/gtest.h>

#include <cstring>

#include "ekfeature.h"
#include "ekvariant.h"

using namespace EKC;

// Follows attribute values from setter to getter. A value goes in by field index or name, takes
// the type of its field, and comes out through getters that convert again. Definitions may be
// shared by several features while values stay with each one, so changing the fields of one
// feature must separate it from the others. The EKVariant tests cover the value type beneath this:
// number parsing, text storage, copies and moves.
TEST(FeatureFields, DoubleFieldByIndexAndByNameInAnyCase)
{
    EKFeature feature;
    const int index = feature.AddFieldAttr(EKFieldAttr("Area", EKFieldAttr::FT_DOUBLE, 0, 9));
    ASSERT_TRUE(feature.SetDouble(index, 2.5));
    EXPECT_DOUBLE_EQ(feature.GetDouble("AREA"), 2.5);
    EXPECT_DOUBLE_EQ(feature.GetDouble("area"), 2.5);
    EXPECT_EQ(feature.GetFieldIndex("missing"), -1);
    // Pins the numeric value of FT_DOUBLE, so renumbering the enum fails here.
    EXPECT_EQ(feature.GetFieldDefines()[0].m_nType, 7);
    // Lookup ignores case, but the definition keeps the spelling it was given.
    EXPECT_EQ(feature.GetFieldDefines()[0].m_strName, "Area");
}

TEST(FeatureFields, TimeFieldHoldsADate)
{
    EKFeature feature;
    feature.AddFieldAttr(EKFieldAttr("DAY", EKFieldAttr::FT_TIME));
    // Left uninitialised, so the parts are read only after a GetDate that has been asserted to
    // succeed.
    int y, m, d, h, mi, s;
    EXPECT_FALSE(feature.GetDate(0, y, m, d, h, mi, s));

    ASSERT_TRUE(feature.SetTime(0, EKTime(2024, 2, 29)));
    const EKTime read = feature.GetTime("day");
    EXPECT_EQ(read.GetYear(), 2024);
    EXPECT_EQ(read.GetMonth(), 2);
    EXPECT_EQ(read.GetDay(), 29);
    ASSERT_TRUE(feature.GetDate(0, y, m, d, h, mi, s));
    // Packs the parts into one number: 2024 * 10000 + 2 * 100 + 29 = 20240229.
    EXPECT_EQ(y * 10000 + m * 100 + d, 20240229);
    // A time without hours, minutes and seconds prints as a date alone.
    EXPECT_EQ(feature.GetString(0), "2024-02-29");

    feature.SetString(0, "2023-12-31 23:59:58");
    ASSERT_TRUE(feature.GetDate(0, y, m, d, h, mi, s));
    EXPECT_EQ(h * 10000 + mi * 100 + s, 235958);
    // The field held a valid date until now. Text that cannot be parsed must not leave that date
    // readable.
    feature.SetString(0, "not a date");
    EXPECT_FALSE(feature.GetDate(0, y, m, d, h, mi, s));
}

// A value set as text reads back through the field's type.
TEST(FeatureFields, ValuesTakeTheirFieldsType)
{
    // asText is what GetString must return and asNumber what GetDouble must return after the same
    // SetString.
    struct Case
    {
        int type;
        const char* set;
        const char* asText;
        double asNumber;
    };
    // Integers wrap to the field's width: 300 - 256 = 44 for a byte and 40000 - 65536 = -25536 for
    // 16 bits. Fractions are cut, so 3.9 gives 3, and text that is no number gives 0. The 64-bit
    // row is 2 to the power 40, too large for 32 bits. A float prints as 0.1 although its double
    // value is that of 0.1f. VARCHAR keeps its spaces as text yet still reads as 12, and dates
    // have no numeric value.
    const Case cases[] = {
        {EKFieldAttr::FT_BYTE, "300", "44", 44.0},
        {EKFieldAttr::FT_UBYTE, "7", "7", 7.0},
        {EKFieldAttr::FT_INT16, "40000", "-25536", -25536.0},
        {EKFieldAttr::FT_INT32, "-12", "-12", -12.0},
        {EKFieldAttr::FT_INT32, "3.9", "3", 3.0},
        {EKFieldAttr::FT_INT32, "abc", "0", 0.0},
        {EKFieldAttr::FT_INT64, "1099511627776", "1099511627776", 1099511627776.0},
        {EKFieldAttr::FT_FLOAT, "0.1", "0.1", (double)0.1f},
        {EKFieldAttr::FT_DOUBLE, "2.25", "2.25", 2.25},
        {EKFieldAttr::FT_STRING, "北京", "北京", 0.0},
        {EKFieldAttr::FT_VARCHAR, " 12 ", " 12 ", 12.0},
        {EKFieldAttr::FT_TEXT, "x", "x", 0.0},
        {EKFieldAttr::FT_DATE, "2020-01-02", "2020-01-02", 0.0},
        {EKFieldAttr::FT_TIMESTAMP, "2020/01/02T03:04:05", "2020-01-02 03:04:05", 0.0},
        {EKFieldAttr::FT_BINARY, "raw", "", 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("type ") + std::to_string(c.type) + " set " + c.set);
        EKFeature feature;
        feature.AddFieldAttr(EKFieldAttr("F", (EKFieldAttr::FieldType)c.type));
        // Succeeds in the abc row too: text that does not convert is stored as the type's default,
        // not refused.
        ASSERT_TRUE(feature.SetString(0, c.set));
        EXPECT_EQ(feature.GetString(0), c.asText);
        EXPECT_DOUBLE_EQ(feature.GetDouble(0), c.asNumber);
    }
}

TEST(FeatureFields, TypedSettersAndGetters)
{
    EKFeature feature;
    feature.AddFieldAttr(EKFieldAttr("B", EKFieldAttr::FT_BYTE));
    feature.AddFieldAttr(EKFieldAttr("S", EKFieldAttr::FT_INT16));
    feature.AddFieldAttr(EKFieldAttr("L", EKFieldAttr::FT_INT64));
    feature.AddFieldAttr(EKFieldAttr("F", EKFieldAttr::FT_FLOAT));
    feature.AddFieldAttr(EKFieldAttr("BIN", EKFieldAttr::FT_BLOB));
    feature.AddFieldAttr(EKFieldAttr("TS", EKFieldAttr::FT_TIMESTAMP));

    // The setters go by lower-case name and most getters by index, so both ways must reach the
    // same field.
    EXPECT_TRUE(feature.SetByte("b", 200));
    EXPECT_TRUE(feature.SetINT16("s", -300));
    // Beyond the 32-bit range, so a narrower step on the way in or out would change it.
    EXPECT_TRUE(feature.SetINT64("l", -5000000000LL));
    EXPECT_TRUE(feature.SetFloat("f", 1.5f));
    const int values[] = {1, 2, 3};
    EXPECT_TRUE(feature.SetBinary("bin", values, sizeof(values)));
    EXPECT_TRUE(feature.SetTimeStamp("ts", EKTime(2001, 2, 3, 4, 5, 6)));

    EXPECT_EQ(feature.GetByte(0), 200);
    EXPECT_EQ(feature.GetINT16(1), -300);
    EXPECT_EQ(feature.GetINT64(2), -5000000000LL);
    EXPECT_EQ(feature.GetINT32("B"), 200);
    EXPECT_FLOAT_EQ(feature.GetFloat(3), 1.5f);
    const std::vector<unsigned char> bytes = feature.GetBinary(4);
    // Asserted first because memcmp reads sizeof(values) bytes from the returned vector.
    ASSERT_EQ(bytes.size(), sizeof(values));
    EXPECT_EQ(std::memcmp(bytes.data(), values, sizeof(values)), 0);
    EXPECT_EQ(feature.GetTimeStamp(5).GetSecond(), 6);
    EXPECT_EQ(feature.GetString("TS"), "2001-02-03 04:05:06");

    // The text 17 is converted on the way in: the stored value is an integer, as the INT16 field
    // asks.
    EXPECT_TRUE(feature.SetValue(1, EKVariant("17")));
    EXPECT_EQ(feature.GetINT16(1), 17);
    EXPECT_EQ(feature.GetValue(1).GetKind(), EKVariant::KIND_INTEGER);
}

TEST(FeatureFields, MissingFieldsAnswerDefaultsAndRefuseValues)
{
    EKFeature feature;
    feature.AddFieldAttr(EKFieldAttr("N", EKFieldAttr::FT_INT32));
    // The feature has one field, so index 1 is the first one past the end.
    EXPECT_FALSE(feature.SetINT32(1, 5));
    EXPECT_FALSE(feature.SetINT32(-1, 5));
    EXPECT_FALSE(feature.SetString("nope", "x"));
    EXPECT_EQ(feature.GetINT32(3), 0);
    EXPECT_EQ(feature.GetString("nope"), "");
    EXPECT_TRUE(feature.GetValue(-1).IsEmpty());
    // The refused writes of 5 must not have landed in the field that does exist.
    EXPECT_EQ(feature.GetINT32(0), 0);
}

TEST(FeatureFields, AddingAndDeletingFieldsKeepsTheOtherValues)
{
    EKFeature feature;
    feature.AddFieldAttr(EKFieldAttr("A", EKFieldAttr::FT_INT32));
    feature.AddFieldAttr(EKFieldAttr("B", EKFieldAttr::FT_STRING));
    feature.SetINT32(0, 1);
    feature.SetString(1, "b");

    // The return value is the index of the new field, appended behind A and B. It starts with its
    // type's default.
    EXPECT_EQ(feature.AddFieldAttr(EKFieldAttr("C", EKFieldAttr::FT_DOUBLE)), 2);
    EXPECT_EQ(feature.GetDouble(2), 0.0);
    EXPECT_EQ(feature.GetString(1), "b");

    // Indexes out of range are ignored, and the count stays at 3.
    feature.DelFieldAttr(5);
    feature.DelFieldAttr(-1);
    EXPECT_EQ(feature.GetFieldCount(), 3);
    // Removing A moves B from index 1 to 0, and its value has to move along with the definition.
    feature.DelFieldAttr(0);
    ASSERT_EQ(feature.GetFieldCount(), 2);
    EXPECT_EQ(feature.GetFieldIndex("B"), 0);
    EXPECT_EQ(feature.GetString(0), "b");
}

TEST(FeatureFields, SetFieldAttrsResetsOrKeepsValuesByName)
{
    EKFeature feature;
    feature.AddFieldAttr(EKFieldAttr("NAME", EKFieldAttr::FT_STRING));
    feature.AddFieldAttr(EKFieldAttr("POP", EKFieldAttr::FT_STRING));
    feature.SetString(0, "x");
    feature.SetString(1, "42");

    // pop differs from the old POP in case and in type, so keeping its value takes a match by name
    // and a conversion from the text 42 to a number.
    EKFieldAttrs attrs;
    attrs.Add(EKFieldAttr("pop", EKFieldAttr::FT_INT32));
    attrs.Add(EKFieldAttr("NEW", EKFieldAttr::FT_STRING));
    // Works on a copy so that the original still has its old fields and values for the resetting
    // call below.
    EKFeature kept(feature);
    kept.SetFieldAttrs(attrs, false);
    ASSERT_EQ(kept.GetFieldCount(), 2);
    EXPECT_EQ(kept.GetINT32("POP"), 42);
    EXPECT_EQ(kept.GetFieldDefines()[0].m_nType, EKFieldAttr::FT_INT32);
    EXPECT_EQ(kept.GetString("NEW"), "");

    feature.SetFieldAttrs(attrs, true);
    // The text 42 was there before the call. With true as second argument the field starts again
    // from its default.
    EXPECT_EQ(feature.GetINT32("POP"), 0);
    EXPECT_EQ(feature.GetFieldIndex("NAME"), -1);
}

TEST(FeatureFields, FieldAttrDefaultsAndNames)
{
    const EKFieldAttr plain;
    EXPECT_EQ(plain.GetType(), EKFieldAttr::FT_STRING);
    EXPECT_EQ(plain.GetWidth(), 0);
    const EKFieldAttr named("LEN", EKFieldAttr::FT_DOUBLE, 12, 4);
    // No second name was passed, so the name stands in for it.
    EXPECT_EQ(named.GetSecondName(), "LEN");
    EXPECT_EQ(named.GetWidth(), 12);
    EXPECT_EQ(named.GetPrecision(), 4);
}

TEST(FeatureFields, VariantNumbersAreWholeTexts)
{
    double value = 0.0;
    EXPECT_TRUE(EKVariant::ParseNumber(" -1.5e3 ", value));
    EXPECT_EQ(value, -1500.0);
    // strtod would accept inf, nan and 0x10 and would read 12 from 12abc. ParseNumber has to
    // refuse them, along with empty text and two numbers in one text.
    for (const char* text : {"", "abc", "12abc", "inf", "nan", "0x10", "1 2"})
    {
        SCOPED_TRACE(text);
        EXPECT_FALSE(EKVariant::ParseNumber(text, value));
    }
    EXPECT_EQ(EKVariant("12abc").ToInt64(), 0);
    // Too large for 64 bits: the result stops at the maximum, since a plain cast of such a double
    // is undefined.
    EXPECT_EQ(EKVariant(1e30).ToInt64(), INT64_MAX);
    EXPECT_EQ(EKVariant(2.5).ToString(), "2.5");
}

TEST(FeatureFields, VariantsKeepTheirValueThroughCopiesAndMoves)
{
    // Text up to 22 bytes is stored inside the value, longer text and text with a zero byte on
    // the heap: each must read back whole, compare equal to its copy and survive a move.
    const std::string zero("a\0b", 3);
    // The 22- and 23-byte rows sit on either side of the storage limit. The 11 Chinese characters
    // take 33 bytes in UTF-8, so that row lies above it as well.
    const struct
    {
        const char* name;
        EKVariant value;
        EKString text;
    } cases[] = {
        {"empty text", EKVariant(""), ""},
        {"22 bytes", EKVariant("abcdefghijklmnopqrstuv"), "abcdefghijklmnopqrstuv"},
        {"23 bytes", EKVariant("abcdefghijklmnopqrstuvw"), "abcdefghijklmnopqrstuvw"},
        {"Chinese text", EKVariant("北京市海淀区中关村大街"), "北京市海淀区中关村大街"},
        {"a zero byte", EKVariant(EKString(zero)), EKString(zero)},
        {"an integer", EKVariant(int64_t(-5)), "-5"},
        {"a real", EKVariant(0.25), "0.25"},
        {"a time", EKVariant(EKTime(2024, 5, 6, 7, 8, 9)), "2024-05-06 07:08:09"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.ToString(), c.text);
        EKVariant copy(c.value);
        EXPECT_EQ(copy, c.value);
        // Starts with long text so that the assignments have to replace a value kept on the heap,
        // first by a copy of the row's value and later by an integer.
        EKVariant assigned("previous text that is long enough for the heap");
        assigned = copy;
        EXPECT_EQ(assigned, c.value);
        const EKVariant moved(std::move(copy));
        EXPECT_EQ(moved, c.value);
        // A moved-from variant is empty, which is more than C++ itself promises for moved-from
        // objects.
        EXPECT_TRUE(copy.IsEmpty());
        assigned = EKVariant(1);
        EXPECT_EQ(assigned.ToInt64(), 1);
    }
    EXPECT_NE(EKVariant("abcdefghijklmnopqrstuv"), EKVariant("abcdefghijklmnopqrstuvw"));
    // A comparison that stopped at the zero byte would call these equal.
    EXPECT_NE(EKVariant(EKString(zero)), EKVariant("a"));
    const unsigned char bytes[] = {1, 0, 2};
    const EKVariant binary(bytes, 3), binaryCopy(binary);
    EXPECT_EQ(binaryCopy.ToBinary(), std::vector<unsigned char>({1, 0, 2}));
    EXPECT_EQ(EKVariant(EKString(zero)).ToBinary(), std::vector<unsigned char>({'a', 0, 'b'}));
    // Text that looks like a date is not a number as a whole, so the result is 0 and not 2024.
    EXPECT_EQ(EKVariant("2024-05-06").ToDouble(), 0.0);
    EXPECT_EQ(EKVariant(" 12 ").ToInt64(), 12);
}

TEST(FeatureFields, SharedDefinitionsChangeForOneFeatureOnly)
{
    EKFieldAttrs attrs;
    attrs.Add(EKFieldAttr("NAME", EKFieldAttr::FT_STRING));
    attrs.Add(EKFieldAttr("POP", EKFieldAttr::FT_INT32));
    const EKSharedFieldDefs defs = MakeSharedFieldDefs(attrs);
    EKFeature first, second;
    first.SetSharedFieldDefs(defs);
    second.SetSharedFieldDefs(defs);
    // Equal addresses show that both features use one list and not two equal ones.
    EXPECT_EQ(&first.GetFieldDefines(), &second.GetFieldDefines());
    ASSERT_TRUE(first.SetINT32("pop", 7));
    // Sharing covers the definitions alone: the 7 set in first does not appear in second.
    EXPECT_EQ(second.GetINT32("POP"), 0);

    // Each kind of change leaves the other feature and the shared list as they were.
    const struct
    {
        const char* name;
        // The lambdas capture nothing, which lets them convert to this plain function pointer.
        void (*change)(EKFeature&);
        int fields;
    } changes[] = {
        {"add", [](EKFeature& f) { f.AddFieldAttr(EKFieldAttr("AREA", EKFieldAttr::FT_DOUBLE)); }, 3},
        {"delete", [](EKFeature& f) { f.DelFieldAttr(0); }, 1},
        {"replace", [](EKFeature& f) { f.SetFieldAttrs(EKFieldAttrs(), true); }, 0},
    };
    for (const auto& c : changes)
    {
        SCOPED_TRACE(c.name);
        // A fresh copy for each row, still sharing the list until change runs. From two fields,
        // the rows must end with 3, 1 and 0.
        EKFeature changed(second);
        EXPECT_EQ(&changed.GetFieldDefines(), &second.GetFieldDefines());
        c.change(changed);
        EXPECT_EQ(changed.GetFieldCount(), c.fields);
        EXPECT_EQ(second.GetFieldCount(), 2);
        EXPECT_EQ(defs->GetSize(), 2);
        EXPECT_EQ(second.GetFieldDefines()[1].m_strName, "POP");
    }
    EXPECT_EQ(first.GetINT32(1), 7);
}

TEST(FeatureFields, SharedDefinitionsTakeMadeValuesOnlyOnePerField)
{
    EKFieldAttrs attrs;
    attrs.Add(EKFieldAttr("NAME", EKFieldAttr::FT_STRING));
    attrs.Add(EKFieldAttr("POP", EKFieldAttr::FT_INT32));
    const EKSharedFieldDefs defs = MakeSharedFieldDefs(attrs);
    EKFeature made;
    // The values are matched to the fields by position: Lhasa goes to NAME and 7 to POP.
    made.SetSharedFieldDefs(defs, {EKVariant("Lhasa"), EKVariant(7)});
    EXPECT_EQ(&made.GetFieldDefines(), defs.get());
    EXPECT_EQ(made.GetString("name"), "Lhasa");
    EXPECT_EQ(made.GetINT32("pop"), 7);

    // A count that does not fit the fields gives every field its default.
    EKFeature wrong;
    // One value for two fields is dropped as a whole. NAME must hold a string afterwards, not the
    // integer 1.
    wrong.SetSharedFieldDefs(defs, {EKVariant(1)});
    ASSERT_EQ(wrong.GetFieldCount(), 2);
    EXPECT_EQ(wrong.GetValue(0).GetKind(), EKVariant::KIND_STRING);
    EXPECT_EQ(wrong.GetINT32(1), 0);
    EXPECT_TRUE(wrong.SetINT32(1, 3));
}
