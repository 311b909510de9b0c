// The EPSG table generated into the build's program folder, looked up with the dialog's names.
#include "scriptedprompts.h"
#include "tempappdata.h"

#include "dialog/kvrsetprojectiondialog.h"
#include "tool/kvrepsgparsetool.h"
#include "widget/kvrcombobox.h"

#include <QFile>

#include <gtest/gtest.h>

using KVR::KVREPSGParseTool;

namespace {

// The projection list the dialog offers for a system, read from its combo after choosing it.
QStringList OfferedProjections(KVR::KVRSetProjectionDialog& dialog, const QString& system)
{
    // The chosen system is never the current one: a shown record puts its own system first.
    KVR::KVRComboBox* systems = dialog.GetCoordinateCombo();
    // The projection list is refilled in answer to a change of system, and Qt reports a change
    // only when the index differs.
    systems->setCurrentIndex(systems->findText(system));
    QStringList names;
    for (int i = 0; i < dialog.GetProjectionCombo()->count(); ++i)
        names << dialog.GetProjectionCombo()->itemText(i);
    return names;
}

} // namespace

TEST(SridTable, GeneratedTableHoldsEveryNameTheDialogComposes)
{
    TestSupport::TempAppData appData;
    ScriptedPrompts prompts;
    auto* dialog = new KVR::KVRSetProjectionDialog(nullptr);
    dialog->SetDialogMode(1);
    const struct
    {
        const char* system;
        // The count includes the entry 无 (none) where a list has it, so it can exceed the number
        // of projections.
        int count;
        const char* first;
        const char* last;
    } lists[] = {
        {"Xian 1980", 65, "Gauss-Kruger zone 13", "无"},
        {"Beijing 1954", 76, "3-degree Gauss-Kruger zone 25", "Gauss-Kruger 23N"},
        {"CGCS2000", 64, "3-degree Gauss-Kruger CM 135E", "Gauss-Kruger zone 13"},
    };
    int projected = 0;
    for (const auto& list : lists) {
        SCOPED_TRACE(list.system);
        const QStringList names = OfferedProjections(*dialog, list.system);
        // Stopping here on a wrong count also keeps first() and last() below from being called on
        // an empty list.
        ASSERT_EQ(names.size(), list.count);
        EXPECT_EQ(names.first(), list.first);
        EXPECT_EQ(names.last(), list.last);
        for (const QString& projection : names) {
            // Names are composed the way the table spells them, such as "Xian 1980 / Gauss-Kruger
            // zone 13". The entry 无 stands for the system without a projection, so the system's
            // name is looked up alone.
            const QString name = projection == "无" ? QString(list.system) : list.system + QString(" / ") + projection;
            SCOPED_TRACE(name.toStdString());
            const QString wkt = KVREPSGParseTool::UpdateProjection(name);
            ASSERT_FALSE(wkt.isEmpty());
            // Reading the name back out of the found entry catches a lookup that returns a
            // neighbour with a similar name.
            EXPECT_EQ(KVREPSGParseTool::EntryName(wkt), name);
            projected += projection != "无";
        }
    }
    // The lists hold 65 + 76 + 64 = 205 entries, and 无 accounts for two of them.
    EXPECT_EQ(projected, 203);
    // Every choice above was found, so no message was shown.
    EXPECT_TRUE(prompts.Requests().isEmpty());
    delete dialog;
}

TEST(SridTable, GeneratedTableKeepsTheBeijingNorthZonesWithoutDeprecation)
{
    EXPECT_TRUE(KVREPSGParseTool::GetProjectionByEPSG("2383")
                    .startsWith("PROJCS[\"Xian 1980 / 3-degree Gauss-Kruger CM 114E\""));
    for (const char* code : {"4326", "4214", "4610", "4490"})
        EXPECT_FALSE(KVREPSGParseTool::GetProjectionByEPSG(code).isEmpty()) << code;
    // The table's own name for 4490 differs from the "CGCS2000" the dialog shows.
    EXPECT_EQ(KVREPSGParseTool::EntryName(KVREPSGParseTool::GetProjectionByEPSG("4490")),
              "China Geodetic Coordinate System 2000");

    const QString wkt = KVREPSGParseTool::UpdateProjection("Beijing 1954 / Gauss-Kruger 13N");
    KVR::KVRProjectionInfo info;
    KVREPSGParseTool::ParseProjection(wkt, info);
    EXPECT_EQ(KVREPSGParseTool::EntryName(wkt), "Beijing 1954 / Gauss-Kruger 13N");
    // Six-degree zone 13 has its central meridian at 13 * 6 - 3 = 75.
    EXPECT_EQ(info.m_strCentralMeridian, "75");
    // Lookup by code and lookup by name must end at the same entry.
    EXPECT_EQ(KVREPSGParseTool::GetProjectionByEPSG("21473"), wkt);

    QFile table(KVREPSGParseTool::GetTablePath());
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    const QByteArray bytes = table.readAll();
    EXPECT_FALSE(bytes.contains("(deprecated)"));
    EXPECT_FALSE(bytes.contains('\r'));
    EXPECT_FALSE(bytes.contains("\n\n"));
    EXPECT_TRUE(bytes.endsWith('\n'));
    // Codes ascend.
    long previous = 0;
    // The last line break leaves an empty final piece, which the loop skips.
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.isEmpty())
            continue;
        // The code stands before the first semicolon. Text that is not a number converts to 0 and
        // fails the comparison below, as does a repeated code.
        const long code = line.left(line.indexOf(';')).toLong();
        ASSERT_GT(code, previous) << line.left(40).constData();
        previous = code;
    }
}
