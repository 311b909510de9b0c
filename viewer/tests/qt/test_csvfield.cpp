// The viewer's one CSV quoting rule, checked against the spreadsheet engine's CSV reader.
#include "tool/kvrcsvfield.h"
#include "tool/kvrexcelengine.h"

#include "testfiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace KVR;

namespace {

// A comma, a quote, a line feed or a carriage return brings quotes around the field, and inner
// quotes are doubled. Outer spaces alone do not.
TEST(CsvField, QuotesOnlyTextsThatNeedIt)
{
    const struct
    {
        QString text;
        QString field;
    } cases[] = {
        {QStringLiteral("abc"), QStringLiteral("abc")},
        {QString(), QString()},
        {QStringLiteral("a,b"), QStringLiteral("\"a,b\"")},
        {QStringLiteral("say \"hi\""), QStringLiteral("\"say \"\"hi\"\"\"")},
        {QStringLiteral("two\nlines"), QStringLiteral("\"two\nlines\"")},
        {QStringLiteral("two\rlines"), QStringLiteral("\"two\rlines\"")},
        {QStringLiteral(" a "), QStringLiteral(" a ")},
        {QStringLiteral("经度,纬度"), QStringLiteral("\"经度,纬度\"")},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QString field = CsvField(c.text);
        EXPECT_EQ(field, c.field);
        // Texts left unquoted are not read back; the comparison above is their whole check.
        if (field == c.text)
            continue;
        // A quoted field reads back as the same single cell.
        const QString path = dir.filePath(QStringLiteral("field.csv"));
        // The second row shows where the field ends: a line break inside the quotes must not start
        // a row, and the closing quote must not let the field swallow the next one.
        ASSERT_TRUE(TestSupport::WriteFile(path, field.toUtf8() + "\r\nend\r\n"));
        KVRExcelEngine engine;
        ASSERT_TRUE(engine.OpenFile(path, 1, false));
        // More than one column would mean that the comma inside the quotes had split the cell.
        EXPECT_EQ(engine.GetColumnCount(), 1);
        ASSERT_TRUE(engine.ReadRows());
        ASSERT_EQ(engine.Rows().size(), 2);
        EXPECT_EQ(engine.Rows()[0].value(0).toString(), c.text);
        EXPECT_EQ(engine.Rows()[1].value(0).toString(), QStringLiteral("end"));
    }
}

} // namespace
