// KVREngine::InitUserOptionsSet: the stored user options pushed into the engine at start.
#include "engine/kvrengine.h"

#include "model/kvruseroptionsetmodel.h"
#include "window/kvrglobals.h"

#include "ekcolor3.h"
#include "ekfile.h"
#include "ekggrid.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekhudpanel.h"
#include "ekrawdatatypecachemanager.h"
#include "ekruler.h"

#include <QDebug>
#include <QHash>
#include <QSqlQuery>
#include <QVariant>

#include <functional>
#include <vector>

using namespace EKC;

namespace KVR {

namespace {

// One stored option: its key, the text written when the table is first created, the text
// written when the row is added to an older table (empty function: never added later), and how
// a stored value is applied. The default functions carry the engine side effects of writing it.
struct Option
{
    const char* key;
    std::function<QString()> firstDefault;
    // Runs only for a row that is missing from an existing table. It may change engine settings as
    // well as return text, so it must not be called just to look up a default.
    std::function<QString()> laterDefault;
    // May be empty, as it is for the contour colours; the row is then read but has no direct
    // effect.
    std::function<void(const QString&)> apply;
};

QString FlagText(bool flag)
{
    return flag ? "1" : "0";
}

bool IsOne(const QString& value)
{
    // Stricter than ToBool: "2" and "true" both give false here, because toInt must yield exactly
    // 1 and returns 0 for text it can't parse.
    return value.toInt() == 1;
}

bool ToBool(const QString& value)
{
    // QVariant treats empty text, "0" and "false" as false and other text as true, so "2" counts
    // as true.
    return QVariant(value).toBool();
}

// Up to 6 significant digits, no trailing zeros ("2.5", "20", "1").
QString ShortNumber(double value)
{
    return QString::number(value, 'g', 6);
}

EKColor3 Rgba(int red, int green, int blue, int alpha)
{
    EKColor3 color;
    color.SetValue4i(red, green, blue, alpha);
    return color;
}

QString ColorText(const EKColor3& color)
{
    // The packed colour as a decimal number, the form the apply functions parse back with toUInt.
    return QString::number(color.GetAsRGBA());
}

// Given to the grid in place of a level's own colour to hide that level; its alpha is zero.
const EKColor3 kHiddenContour(0.0f, 0.0f, 0.0f, 0.0f);

// A contour level: its colour key, default colour, whether it starts shown, the global holding
// its visibility and the grid's colour setter.
struct ContourLevel
{
    const char* colorKey;
    const char* visibleKey;
    EKColor3 defaultColor;
    // Decides which colour the grid gets when defaults are written and what the visibility row
    // says in a new table. Later starts follow the stored row instead.
    bool shownByDefault;
    bool* visible;
    void (EKGGrid::*setColor)(const EKColor3&);
    const char* widthKey;
    float defaultWidth;
    void (EKGGrid::*setWidth)(float);
};

} // namespace

// Builds a list of options, then takes one of two paths: if the table can't be read it is created
// from the first defaults, otherwise its rows are applied and missing ones added. Init must have
// succeeded, since the scene, window and renderers are used without a test.
void KVREngine::InitUserOptionsSet()
{
    KVRUserOptionSetModel model;
    EKGGrid* grid = scene->GetRenderArgs()->GetGGrid();
    EKRenderArgs* args = scene->GetRenderArgs();

    const ContourLevel levels[] = {
        {"IndexContourColor", "IndexContourVisible", Rgba(85, 255, 0, 100), true, &g_bIndexContourVisible,
         &EKGGrid::SetIndexContourColor, "IndexContourWidth", 2.5f, &EKGGrid::SetIndexContourWidth},
        {"IntermediateContourColor", "IntermediateContourVisible", Rgba(255, 170, 0, 100), true,
         &g_bIntermediateContourVisible, &EKGGrid::SetIntermediateContourColor, "IntermediateContourWidth", 1.8f,
         &EKGGrid::SetIntermediateContourWidth},
        {"HalfIntervalContourColor", "HalfIntervalContourVisible", Rgba(255, 255, 255, 50), false,
         &g_bHalfIntervalContourVisible, &EKGGrid::SetHalfIntervalContourColor, "HalfIntervalContourWidth", 1.0f,
         &EKGGrid::SetHalfIntervalContourWidth},
        {"ExtraContourColor", "ExtraContourVisible", Rgba(255, 255, 255, 20), false, &g_bExtraContourVisible,
         &EKGGrid::SetExtraContourColor, "ExtraContourWidth", 1.0f, &EKGGrid::SetExtraContourWidth},
    };

    // The first default is the renderer's present state, not a constant. Straight after Init a new
    // table thus gets "0" for SunRender and "1" for StarsRender. With no later default, a missing
    // row is never added and the renderer stays as it is.
    auto visibility = [](const char* key, EKRenderer* renderer) {
        return Option{key, [renderer] { return FlagText(renderer->IsVisible()); }, nullptr,
                      [renderer](const QString& value) { renderer->SetVisible(IsOne(value)); }};
    };

    std::vector<Option> options = {
        visibility("Atmosphere", atmosphere),
        visibility("SunRender", sunRenderer),
        visibility("StarsRender", starsRenderer),
        visibility("LatLonGrid", scene->GetLatLonGrid()),
        visibility("StatusBar", scene->GetStatusBar()),
        visibility("ControlPlane", controlPanel),
        visibility("ScalerControl", scalerControl),
        {"Antialiasing", [args] { return FlagText(args->IsAntialiasing()); }, nullptr,
         [args](const QString& value) { args->SetAntialiasing(IsOne(value)); }},
        {"HudPanelToolBar", [this] { return FlagText(hudToolBar && hudToolBar->IsVisible()); }, nullptr,
         [this](const QString& value) {
             if (hudToolBar)
                 hudToolBar->SetVisible(IsOne(value));
         }},
        {"StatusBarLonLatShowMode", [this] { return QString::number(scene->GetStatusBar()->GetLonLatShowMode()); },
         nullptr, [this](const QString& value) { scene->GetStatusBar()->SetLonLatShowMode(value.toInt()); }},
        {"RulerDistanceUnitMode", [this] { return QString::number(scene->GetRulerDistance()->GetUnitMode()); },
         nullptr, [this](const QString& value) { scene->GetRulerDistance()->SetUnitMode(value.toInt()); }},
        {"RulerAreaUnitMode", [this] { return QString::number(scene->GetRulerArea()->GetUnitMode()); }, nullptr,
         [this](const QString& value) { scene->GetRulerArea()->SetUnitMode(value.toInt()); }},
        {"EditSnapObject", [args] { return FlagText(args->m_bObjectSnap != 0); }, nullptr,
         [args](const QString& value) { args->m_bObjectSnap = IsOne(value) ? 1 : 0; }},
        {"MouseOverHighlight",
         [this] {
             // One row stands for two switches: "1" is written only if both are on, and applying a
             // value sets both alike.
             return FlagText(window->GetFeatureMouseOverEnable() && window->GetFeatureMouseOverHighlight());
         },
         nullptr,
         [this](const QString& value) {
             window->SetFeatureMouseOverEnable(IsOne(value));
             window->SetFeatureMouseOverHighlight(IsOne(value));
         }},
    };

    // Returns the default path and also makes it current. Init creates this folder but doesn't set
    // m_strAppCachePath; that happens here or when a stored row is applied.
    auto cachePath = [] {
        const QString path = QString::fromLocal8Bit(EKFile::GetSystemAppDataPath().Cstr()) + "/Orvanta/Cache/";
        EKFile::m_strAppCachePath = EKString(path.toLocal8Bit().constData());
        return path;
    };
    options.push_back({"CachePath", cachePath, cachePath, [](const QString& value) {
                           EKFile::m_strAppCachePath = EKString(value.toLocal8Bit().constData());
                       }});
    // The row holds the engine's size divided by 1024 and apply multiplies it back: 1536 is stored
    // as "1.5" and read as 1536 again.
    auto cacheSize = [] { return ShortNumber(m_gRawDataTypeCacheManager.GetCacheMaxSize(0) / 1024.0); };
    options.push_back({"CacheSize", cacheSize, cacheSize, [](const QString& value) {
                           m_gRawDataTypeCacheManager.SetCacheMaxSize(0, QVariant(value).toFloat() * 1024.0);
                       }});
    // The two defaults return the same text, but only the later one assigns the global; the first
    // leaves it at its present value. MaxVisibleDistance below works the same way.
    options.push_back({"AutoBackup", [] { return QString("1"); },
                       [] {
                           g_bAutoBackup = true;
                           return QString("1");
                       },
                       [](const QString& value) { g_bAutoBackup = ToBool(value); }});
    options.push_back({"MaxVisibleDistance", [] { return QString("50000"); },
                       [] {
                           g_dMaxVisibleDistance = 50000.0;
                           return QString("50000");
                       },
                       [](const QString& value) { g_dMaxVisibleDistance = QVariant(value).toDouble(); }});
    options.push_back({"ShowVideoCardTips", [] { return QString("1"); }, [] { return QString("1"); },
                       [](const QString& value) { g_bShowVideoCardTips = ToBool(value); }});
    // A new table gets "20.0" and an added row "20"; toFloat reads both as 20, and both defaults
    // set the grid too.
    options.push_back({"ContourInterval",
                       [grid] {
                           grid->m_fContourInterval = 20.0f;
                           return QString("20.0");
                       },
                       [grid] {
                           grid->m_fContourInterval = 20.0f;
                           return ShortNumber(20.0);
                       },
                       [grid](const QString& value) { grid->m_fContourInterval = QVariant(value).toFloat(); }});
    auto selectedColor = [grid] {
        grid->m_SelectedContourColor = Rgba(252, 222, 111, 255);
        return ColorText(grid->m_SelectedContourColor);
    };
    options.push_back({"SelectedContourColor", selectedColor, selectedColor, [grid](const QString& value) {
                           grid->m_SelectedContourColor = EKColor3((uint32_t)QVariant(value).toUInt());
                       }});
    // Level colours: shown levels take their colour, hidden ones the all-zero colour; a stored
    // colour is applied through its visibility row.
    for (const ContourLevel& level : levels) {
        auto colorDefault = [grid, level] {
            (grid->*level.setColor)(level.shownByDefault ? level.defaultColor : kHiddenContour);
            // The real colour is stored even for a level that starts hidden.
            // HalfIntervalContourColor, for one, keeps white with alpha 50 in the table while the
            // grid holds the all-zero colour, so showing the level later can bring it back.
            return ColorText(level.defaultColor);
        };
        options.push_back({level.colorKey, colorDefault, colorDefault, nullptr});
    }
    for (const ContourLevel& level : levels) {
        options.push_back({level.widthKey,
                           [grid, level] {
                               (grid->*level.setWidth)(level.defaultWidth);
                               // Fixed to one decimal, so a new table gets "1.0" where a row added
                               // later gets "1"; both read back as the same width.
                               return QString::number(level.defaultWidth, 'f', 1);
                           },
                           [grid, level] {
                               (grid->*level.setWidth)(level.defaultWidth);
                               return ShortNumber(level.defaultWidth);
                           },
                           [grid, level](const QString& value) { (grid->*level.setWidth)(QVariant(value).toFloat()); }});
    }
    for (const ContourLevel& level : levels) {
        // A new table takes the level's built-in choice, whereas a row added to an older table
        // records what the global holds at that moment.
        options.push_back({level.visibleKey, [level] { return FlagText(level.shownByDefault); },
                           [level] { return FlagText(*level.visible); },
                           [grid, level, &model](const QString& value) {
                               *level.visible = ToBool(value);
                               // Hiding only replaces the grid's colour; the colour row in the
                               // table isn't touched.
                               if (!*level.visible) {
                                   (grid->*level.setColor)(kHiddenContour);
                                   return;
                               }
                               QString color;
                               // Asks the model for the colour instead of waiting for its row, so
                               // the result doesn't depend on the order in which the rows arrive.
                               // The model is captured by reference, which holds because the
                               // options list doesn't outlive this method.
                               model.SelectUserOptionsValue(level.colorKey, color);
                               (grid->*level.setColor)(EKColor3((uint32_t)color.toUInt(nullptr, 10)));
                           }});
    }

    QSqlQuery rows(model.GetDataBase());
    // Grouping by name yields one row for each option even if a name is stored twice. Any failure
    // of this query is taken to mean that there is no table yet.
    if (!rows.exec("select *  from optionsset group by name")) {
        QHash<QString, QString> defaults;
        // Nothing is applied on this path: whatever the engine needs set has to come from the side
        // effects of the first defaults.
        for (const Option& option : options)
            defaults.insert(option.key, option.firstDefault());
        model.CreateTable(defaults);
        model.FlushDataBase();
        return;
    }
    while (rows.next()) {
        const QString name = rows.value(0).toString();
        // The third column is the value in force. Rows added below write the same text to the
        // second and third columns, so they start out equal.
        const QString value = rows.value(2).toString();
        // A row whose name matches no option is passed over and stays in the table, so an entry
        // this list doesn't know does no harm.
        for (const Option& option : options) {
            if (name == option.key) {
                if (option.apply)
                    option.apply(value);
                break;
            }
        }
    }
    // Closes the select before the same database is queried again and written to below.
    rows.finish();
    for (const Option& option : options) {
        // The existence check has to come before laterDefault is called: its side effects would
        // overwrite the stored value that was applied just above.
        if (!option.laterDefault || model.CheckOptionExist(option.key))
            continue;
        const QString value = option.laterDefault();
        QSqlQuery insert(model.GetDataBase());
        insert.prepare("insert into optionsset values (?, ?, ? )");
        insert.addBindValue(QString(option.key));
        insert.addBindValue(value);
        insert.addBindValue(value);
        // A failed insert is logged and the loop goes on. The default's side effects have already
        // happened, so the setting holds for this run, and the row is tried again at the next
        // start.
        if (!insert.exec())
            qDebug() << QString("写入用户配置 %1 失败").arg(option.key);
    }
    model.FlushDataBase();
}

} // namespace KVR
