// User options in the user configuration database: first start, older tables, values applied.
#include "enginefixture.h"

#include "model/kvruseroptionsetmodel.h"
#include "tool/kvruserconfigdbtool.h"
#include "window/kvrglobals.h"

#include "ekcolor3.h"
#include "ekfile.h"
#include "ekggrid.h"
#include "ekglobe3dscene.h"
#include "ekhudpanel.h"
#include "ekrawdatatypecachemanager.h"
#include "ekruler.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

using namespace EKC;
using namespace KVR;

namespace {

// The options that an older table already holds, in row order. The older-table test pairs its
// values with these names by position, so a change here must be made there too.
const QStringList kFirstOptions = {"Atmosphere", "SunRender", "StarsRender", "LatLonGrid", "StatusBar", "ControlPlane",
    "ScalerControl", "Antialiasing", "HudPanelToolBar", "StatusBarLonLatShowMode", "RulerDistanceUnitMode",
    "RulerAreaUnitMode", "EditSnapObject", "MouseOverHighlight"};
// The options that have to be added to an older table, in the order in which their rows must
// appear.
const QStringList kLaterOptions = {"CachePath", "CacheSize", "AutoBackup", "MaxVisibleDistance", "ShowVideoCardTips",
    "ContourInterval", "SelectedContourColor", "IndexContourColor", "IntermediateContourColor",
    "HalfIntervalContourColor", "ExtraContourColor", "IndexContourWidth", "IntermediateContourWidth",
    "HalfIntervalContourWidth", "ExtraContourWidth", "IndexContourVisible", "IntermediateContourVisible",
    "HalfIntervalContourVisible", "ExtraContourVisible"};

// Gives a colour the way the table stores it: the packed RGBA number in decimal text. Packing
// through EKColor3 keeps the byte order out of the tests.
QString ColorText(int red, int green, int blue, int alpha)
{
    EKColor3 color;
    color.SetValue4i(red, green, blue, alpha);
    return QString::number(color.GetAsRGBA());
}

// The fully transparent colour given to the grid for a contour level that is switched off. The
// colour in the table is not touched.
const EKColor3 kHidden(0, 0, 0, 0);

// Reads and changes the option table behind a started engine. The usual path in these tests is to
// store a value, call InitUserOptionsSet again and look at the engine, the grid or the globals.
class UserOptions : public StartedEngine
{
protected:
    EKGGrid* Grid() const { return engine.scene->GetRenderArgs()->GetGGrid(); }

    // name -> (defaultvalue, uservalue), and the names in insertion order.
    QMap<QString, QPair<QString, QString>> Rows(QStringList* order = nullptr)
    {
        // The map sorts by name, so the row order is handed out separately. A name stored twice
        // would show once in the map, with its last values, but twice in the order.
        QMap<QString, QPair<QString, QString>> rows;
        QSqlQuery query(KVRUserConfigDBTool::OpenDataBase());
        EXPECT_TRUE(query.exec("select name, defaultvalue, uservalue from optionsset order by rowid"));
        while (query.next()) {
            rows.insert(query.value(0).toString(), {query.value(1).toString(), query.value(2).toString()});
            if (order)
                order->append(query.value(0).toString());
        }
        return rows;
    }

    // Changes the table alone. The engine and the globals keep their old values until
    // InitUserOptionsSet runs again.
    void Set(const QString& name, const QString& value)
    {
        KVRUserOptionSetModel model;
        model.UpdateUserOptionsSet(name, value);
    }

    QString Get(const QString& name)
    {
        KVRUserOptionSetModel model;
        // Stays as it is when there is no such row, so a missing option can be told from an empty
        // value.
        QString value = "<none>";
        model.SelectUserOptionsValue(name, value);
        return value;
    }
};

TEST_F(UserOptions, TheFirstStartStoresEveryOptionFromTheEngineAndFixedDefaults)
{
    // Both values are changed before the table exists, to show that first defaults are read from
    // the running engine. The mode is stored as 3, and the cache limit of 3072 is divided by 1024
    // and also stored as 3.
    engine.scene->GetStatusBar()->SetLonLatShowMode(3);
    m_gRawDataTypeCacheManager.SetCacheMaxSize(0, 3072.0);
    engine.InitUserOptionsSet();

    QStringList order;
    const auto rows = Rows(&order);
    // 14 first options and 19 later ones make 33 rows.
    EXPECT_EQ(rows.size(), kFirstOptions.size() + kLaterOptions.size());
    const QString cache = m_pAppData->Path() + "/Orvanta/Cache/";
    const QMap<QString, QString> expected = {
        {"Atmosphere", "1"},
        {"SunRender", "0"},
        {"StarsRender", "1"},
        {"LatLonGrid", "0"},
        {"StatusBar", "1"},
        {"ControlPlane", "1"},
        {"ScalerControl", "1"},
        {"Antialiasing", "0"},
        {"HudPanelToolBar", "1"},
        {"StatusBarLonLatShowMode", "3"},
        {"RulerDistanceUnitMode", "0"},
        {"RulerAreaUnitMode", "0"},
        {"EditSnapObject", "0"},
        {"MouseOverHighlight", "0"},
        {"CachePath", cache},
        {"CacheSize", "3"},
        {"AutoBackup", "1"},
        {"MaxVisibleDistance", "50000"},
        {"ShowVideoCardTips", "1"},
        {"ContourInterval", "20.0"},
        {"SelectedContourColor", ColorText(252, 222, 111, 255)},
        {"IndexContourColor", ColorText(85, 255, 0, 100)},
        {"IntermediateContourColor", ColorText(255, 170, 0, 100)},
        {"HalfIntervalContourColor", ColorText(255, 255, 255, 50)},
        {"ExtraContourColor", ColorText(255, 255, 255, 20)},
        {"IndexContourWidth", "2.5"},
        {"IntermediateContourWidth", "1.8"},
        {"HalfIntervalContourWidth", "1.0"},
        {"ExtraContourWidth", "1.0"},
        {"IndexContourVisible", "1"},
        {"IntermediateContourVisible", "1"},
        {"HalfIntervalContourVisible", "0"},
        {"ExtraContourVisible", "0"},
    };
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        ASSERT_TRUE(rows.contains(it.key()));
        // A new row starts with the same text in its default and its user column.
        EXPECT_EQ(rows[it.key()].first, it.value());
        EXPECT_EQ(rows[it.key()].second, it.value());
    }

    EXPECT_EQ(QString::fromLocal8Bit(EKFile::m_strAppCachePath.Cstr()), cache);
    EXPECT_FLOAT_EQ(Grid()->m_fContourInterval, 20.0f);
    EXPECT_FLOAT_EQ(Grid()->GetIndexContourWidth(), 2.5f);
    EXPECT_FLOAT_EQ(Grid()->GetIntermediateContourWidth(), 1.8f);
    EXPECT_EQ(Grid()->GetIndexContourColor().GetAsRGBA(), ColorText(85, 255, 0, 100).toUInt());
    EXPECT_EQ(Grid()->GetIntermediateContourColor().GetAsRGBA(), ColorText(255, 170, 0, 100).toUInt());
    // The half-interval and extra levels start switched off, so the grid gets the clear colour
    // although the table holds white with alpha 50 and 20.
    EXPECT_EQ(Grid()->GetHalfIntervalContourColor(), kHidden);
    EXPECT_EQ(Grid()->GetExtraContourColor(), kHidden);
    EXPECT_EQ(Grid()->m_SelectedContourColor.GetAsRGBA(), ColorText(252, 222, 111, 255).toUInt());
    // Tips appear from the next start on.
    EXPECT_FALSE(g_bShowVideoCardTips);

    // The second start finds the table: it reads the stored 1 for the tips and adds no rows.
    engine.InitUserOptionsSet();
    EXPECT_TRUE(g_bShowVideoCardTips);
    EXPECT_EQ(Rows().size(), rows.size());
}

TEST_F(UserOptions, AnOlderTableGainsTheLaterOptionsInOrderAndKeepsItsOwn)
{
    {
        // The block ends the query's life before the engine opens the same table.
        QSqlQuery query(KVRUserConfigDBTool::OpenDataBase());
        ASSERT_TRUE(
            query.exec("create table optionsset (name varchar(100), defaultvalue varchar(500),uservalue varchar(500))"));
        // Matched to kFirstOptions by position: the 3, 2 and 1 from the tenth value on are the
        // status bar mode and the two ruler units. Several switches, such as Atmosphere off and
        // SunRender on, are the opposite of a first start, so leftover engine defaults would be
        // noticed.
        const QStringList values = {"0", "1", "0", "1", "1", "0", "0", "1", "0", "3", "2", "1", "1", "1"};
        for (int i = 0; i < kFirstOptions.size(); ++i) {
            query.prepare("insert into optionsset values (?, ?, ?)");
            query.addBindValue(kFirstOptions[i]);
            // The default column is 1 in all rows while the user column varies, which shows that
            // the user value is the one applied.
            query.addBindValue("1");
            query.addBindValue(values[i]);
            ASSERT_TRUE(query.exec());
        }
        // A row under a name the options do not use. It must survive, and it takes one place
        // between the first and the later options.
        query.exec("insert into optionsset values ('SomethingElse', 'x', 'y')");
    }
    // Both globals get values that differ from the defaults, so the checks below pass only if the
    // new rows are also applied in this start.
    g_bAutoBackup = false;
    g_dMaxVisibleDistance = 7.0;
    engine.InitUserOptionsSet();

    QStringList order;
    const auto rows = Rows(&order);
    EXPECT_EQ(order.mid(0, kFirstOptions.size()), kFirstOptions);
    // The first options fill positions 0 to 13 and the foreign row is 14, so the later ones begin
    // at 15.
    EXPECT_EQ(order.mid(kFirstOptions.size() + 1), kLaterOptions);
    // Added rows hold "20" and "1" where a newly created table holds "20.0" and "1.0". The numbers
    // are equal but the text is not, so the two paths need separate expectations.
    EXPECT_EQ(rows["ContourInterval"].second, "20");
    EXPECT_EQ(rows["HalfIntervalContourWidth"].second, "1");
    EXPECT_EQ(rows["ExtraContourWidth"].second, "1");
    EXPECT_EQ(rows["IntermediateContourWidth"].second, "1.8");
    EXPECT_EQ(rows["IndexContourVisible"].second, "1");
    EXPECT_EQ(rows["HalfIntervalContourVisible"].second, "0");
    EXPECT_EQ(rows["SomethingElse"].second, "y");
    EXPECT_TRUE(g_bAutoBackup);
    EXPECT_EQ(g_dMaxVisibleDistance, 50000.0);
    // The row for the tips was added in this very start, so, as after a first start, they are not
    // yet on.
    EXPECT_FALSE(g_bShowVideoCardTips);
    EXPECT_EQ(Grid()->GetHalfIntervalContourColor(), kHidden);

    // The stored first-version values were applied.
    EXPECT_FALSE(engine.atmosphere->IsVisible());
    EXPECT_TRUE(engine.sunRenderer->IsVisible());
    EXPECT_FALSE(engine.starsRenderer->IsVisible());
    EXPECT_TRUE(engine.scene->GetLatLonGrid()->IsVisible());
    EXPECT_TRUE(engine.scene->GetStatusBar()->IsVisible());
    EXPECT_FALSE(engine.controlPanel->IsVisible());
    EXPECT_FALSE(engine.scalerControl->IsVisible());
    EXPECT_TRUE(engine.scene->GetRenderArgs()->IsAntialiasing());
    EXPECT_FALSE(engine.hudToolBar->IsVisible());
    EXPECT_EQ(engine.scene->GetStatusBar()->GetLonLatShowMode(), 3);
    EXPECT_EQ(engine.scene->GetRulerDistance()->GetUnitMode(), 2);
    EXPECT_EQ(engine.scene->GetRulerArea()->GetUnitMode(), 1);
    EXPECT_EQ(engine.scene->GetRenderArgs()->m_bObjectSnap, 1);
    // The single option MouseOverHighlight switches both of these window settings.
    EXPECT_TRUE(engine.window->GetFeatureMouseOverEnable());
    EXPECT_TRUE(engine.window->GetFeatureMouseOverHighlight());
}

TEST_F(UserOptions, FlagsAreOnOnlyAtOneButBooleansFollowTextRules)
{
    // Creates the rows first, because Set changes existing rows and does not add any.
    engine.InitUserOptionsSet();
    struct Case
    {
        const char* statusBar;
        bool statusBarShown;
        const char* autoBackup;
        bool backup;
    };
    // The status bar is shown for "1" alone; "2", "x" and an empty text hide it. The backup flag
    // is off for an empty text, "0" and "false" in any case, and on for other text, so "2" and
    // "yes" turn it on.
    const Case cases[] = {
        {"1", true, "1", true},   {"2", false, "2", true},     {"0", false, "yes", true}, {"", false, "false", false},
        {"1", true, "FALSE", false}, {"x", false, "0", false}, {"1", true, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.statusBar) + "/" + c.autoBackup);
        Set("StatusBar", c.statusBar);
        Set("AutoBackup", c.autoBackup);
        engine.InitUserOptionsSet();
        EXPECT_EQ(engine.scene->GetStatusBar()->IsVisible(), c.statusBarShown);
        EXPECT_EQ(g_bAutoBackup, c.backup);
    }
}

TEST_F(UserOptions, HiddenContourLevelsAreDrawnClearAndGetTheirColourBack)
{
    engine.InitUserOptionsSet();
    const QString stored = ColorText(10, 20, 30, 40);
    // Colour and visibility are separate rows, so hiding the level leaves the chosen colour in the
    // table.
    Set("IndexContourColor", stored);
    Set("IndexContourVisible", "0");
    engine.InitUserOptionsSet();
    EXPECT_FALSE(g_bIndexContourVisible);
    EXPECT_EQ(Grid()->GetIndexContourColor(), kHidden);

    Set("IndexContourVisible", "1");
    // The word "true" is accepted here, so contour visibility follows the text rules and not the
    // strict comparison with 1.
    Set("ExtraContourVisible", "true");
    engine.InitUserOptionsSet();
    EXPECT_TRUE(g_bIndexContourVisible);
    EXPECT_TRUE(g_bExtraContourVisible);
    // The colour returns from its stored row, not from a default: the value is the one set before
    // the level was hidden.
    EXPECT_EQ(Grid()->GetIndexContourColor().GetAsRGBA(), stored.toUInt());
    EXPECT_EQ(Grid()->GetExtraContourColor().GetAsRGBA(), ColorText(255, 255, 255, 20).toUInt());
}

TEST_F(UserOptions, StoredValuesRoundTripIntoTheEngine)
{
    engine.InitUserOptionsSet();
    // The single and double quotes would end a string early if the path were pasted into the SQL
    // text, so it comes back whole only if it is passed as a value.
    const QString path = m_pAppData->Path() + "/it's \"cache\"/";
    Set("CachePath", path);
    EXPECT_EQ(Get("CachePath"), path);
    Set("CacheSize", "2.5");
    Set("MaxVisibleDistance", "1234.5");
    Set("ContourInterval", "12.5");
    Set("IntermediateContourWidth", "3.25");
    Set("ShowVideoCardTips", "0");
    // The four parts differ from one another, so swapped channels would give another number.
    const QString selected = ColorText(1, 2, 3, 4);
    const QString index = ColorText(200, 100, 50, 255);
    const QString intermediate = ColorText(0, 0, 255, 128);
    const QString half = ColorText(7, 8, 9, 10);
    const QString extra = ColorText(255, 254, 253, 252);
    Set("SelectedContourColor", selected);
    Set("IndexContourColor", index);
    Set("IntermediateContourColor", intermediate);
    Set("HalfIntervalContourColor", half);
    Set("ExtraContourColor", extra);
    // These two levels are off by default. Left that way, the grid would hold the clear colour and
    // the colours stored above could not be checked.
    Set("HalfIntervalContourVisible", "1");
    Set("ExtraContourVisible", "1");
    engine.InitUserOptionsSet();

    EXPECT_EQ(QString::fromLocal8Bit(EKFile::m_strAppCachePath.Cstr()), path);
    // The stored 2.5 is multiplied by 1024, so the limit becomes 2560. This is the reverse of the
    // division made at the first start.
    EXPECT_DOUBLE_EQ(m_gRawDataTypeCacheManager.GetCacheMaxSize(0), 2.5 * 1024);
    EXPECT_DOUBLE_EQ(g_dMaxVisibleDistance, 1234.5);
    EXPECT_FLOAT_EQ(Grid()->m_fContourInterval, 12.5f);
    EXPECT_FLOAT_EQ(Grid()->GetIntermediateContourWidth(), 3.25f);
    EXPECT_FALSE(g_bShowVideoCardTips);
    EXPECT_EQ(Grid()->m_SelectedContourColor.GetAsRGBA(), selected.toUInt());
    EXPECT_EQ(Grid()->GetIndexContourColor().GetAsRGBA(), index.toUInt());
    EXPECT_EQ(Grid()->GetIntermediateContourColor().GetAsRGBA(), intermediate.toUInt());
    EXPECT_EQ(Grid()->GetHalfIntervalContourColor().GetAsRGBA(), half.toUInt());
    EXPECT_EQ(Grid()->GetExtraContourColor().GetAsRGBA(), extra.toUInt());
}

TEST_F(UserOptions, TheModelReadsAndWritesOnlyExistingRows)
{
    engine.InitUserOptionsSet();
    KVRUserOptionSetModel model;
    EXPECT_TRUE(model.CheckOptionExist("AutoBackup"));
    EXPECT_FALSE(model.CheckOptionExist("NoSuchOption"));
    // Updating an unknown name must not create a row.
    model.UpdateUserOptionsSet("NoSuchOption", "1");
    EXPECT_FALSE(model.CheckOptionExist("NoSuchOption"));
    // For an unknown name the output argument is left alone, so callers can put their fallback in
    // it beforehand.
    QString value = "kept";
    model.SelectUserOptionsValue("NoSuchOption", value);
    EXPECT_EQ(value, "kept");
    // A name that looks like SQL is only a value.
    model.UpdateUserOptionsSet("x' or '1'='1", "0");
    // Pasted into the condition, that name would match all rows and set them to 0. AutoBackup
    // still being 1 shows that it matched none.
    EXPECT_EQ(Get("AutoBackup"), "1");
}

// Needs no engine, so it runs without the fixture. It covers a connection that was never set up
// and one that was added but not opened.
TEST(UserOptionsModel, NoUsableConnectionCreatesNothingAndSaysSo)
{
    QHash<QString, QString> defaults = {{"AutoBackup", "1"}};
    KVRUserOptionSetModel invalid{QSqlDatabase()};
    EXPECT_FALSE(invalid.CreateTable(defaults));
    EXPECT_FALSE(invalid.CheckOptionExist("AutoBackup"));
    QString value = "kept";
    // The failed read must leave the caller's value untouched, just as a missing row does.
    invalid.SelectUserOptionsValue("AutoBackup", value);
    EXPECT_EQ(value, "kept");

    QSqlDatabase closed = QSqlDatabase::addDatabase("QSQLITE", "closed-options");
    {
        // The inner block destroys the model, and with it any handle it holds, before the
        // connection is removed.
        KVRUserOptionSetModel model(closed);
        EXPECT_FALSE(model.CreateTable(defaults));
    }
    // Lets go of the test's own handle. Qt warns that a connection is still in use if
    // removeDatabase is called while a handle to it exists.
    closed = QSqlDatabase();
    QSqlDatabase::removeDatabase("closed-options");
}

} // namespace
