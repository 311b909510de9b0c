/*
 * Collects a numbering method, a prefix and an interval, and has KVRStationNumTool write the
 * station numbers of a line to a KML or CSV file. The kMethods table drives the form: its row
 * index is stored as the combo's item data, SlotMethodChanged uses it to refill interval and
 * prefix, and SlotGenerate passes it on as the method. The engine and the line have to be set
 * before generating. The line's source matters on closing, when a drawn track is removed from the
 * scene.
 */
#include "dialog/kvrstationnumsettingdialog.h"

#include "dialog/kvrprompt.h"
#include "ekglobe3dscene.h"
#include "engine/kvrengine.h"
#include "tool/kvrfiletool.h"
#include "tool/kvrlastopenfilepath.h"
#include "tool/kvrstationnumtool.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrlabel.h"
#include "widget/kvrpushbutton.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QUrl>
#include <QVBoxLayout>

#include <initializer_list>
#include <iterator>

namespace KVR {

namespace {

// The numbering methods in combo order; the item data is the index.
struct StationMethod
{
    // UTF-8 text for the combo, decoded with fromUtf8 when the box is filled.
    const char* text;
    // Interval choices in metres; the first becomes the default.
    std::initializer_list<int> intervals;
    const char* prefix;
};

// The row position is the method number given to the chainage tool, so inserting or reordering
// rows changes what the tool is asked to do. Row 3, for example, offers 100, 200 and 500 with the
// prefix +.
const StationMethod kMethods[] = {
    {"公里标 (例:1)", {1000, 2000, 5000}, "K"},
    {"公里标统一位数 (例: 001)", {1000, 2000, 5000}, "K"},
    {"公里标+百米 (例: 1 + 100)", {100, 200, 500}, "K"},
    {"百米标 (例: 100)", {100, 200, 500}, "+"},
    {"十米标 (例: 20)", {10, 20, 50}, "+"},
    {"连续 (例: 1120)", {1, 2, 5, 10, 20, 50, 100, 200, 500}, ""},
};

const char kKmlFilter[] = "KML格式(*.kml)";
const char kCsvFilter[] = "Excel数据(*.csv)";

} // namespace

KVRStationNumSettingDialog::KVRStationNumSettingDialog(QWidget* parent)
    : KVRBaseDialog(parent)
    , m_pMethodBox(new QComboBox(this))
    , m_pPrefixEdit(new KVREnteredLineEdit(QStringLiteral("K"), this))
    , m_pIntervalBox(new QComboBox(this))
{
    for (int i = 0; i < int(std::size(kMethods)); ++i)
        m_pMethodBox->addItem(QString::fromUtf8(kMethods[i].text), i);
    m_pMethodBox->setFixedWidth(171);
    m_pPrefixEdit->setFixedWidth(171);
    m_pIntervalBox->setFixedWidth(171);
    auto* generateButton = new KVRPushButton(QStringLiteral("生成桩号"), this);

    auto* grid = new QGridLayout();
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    grid->addWidget(new KVRLabel(QStringLiteral("编号方法:"), this), 0, 0, Qt::AlignLeft);
    grid->addWidget(m_pMethodBox, 0, 1, Qt::AlignLeft);
    grid->addWidget(new KVRLabel(QStringLiteral("桩号前缀:"), this), 1, 0, Qt::AlignLeft);
    grid->addWidget(m_pPrefixEdit, 1, 1, Qt::AlignLeft);
    grid->addWidget(new KVRLabel(QStringLiteral("桩号间距:"), this), 2, 0, Qt::AlignLeft);
    grid->addWidget(m_pIntervalBox, 2, 1, Qt::AlignLeft);
    grid->addWidget(new KVRLabel(QStringLiteral("米"), this), 2, 2, Qt::AlignLeft);
    grid->addWidget(generateButton, 3, 1, Qt::AlignRight);

    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(0);
    layout->addLayout(grid);
    layout->addStretch();
    AddContentLayout(layout);

    setModal(false);
    setWindowTitle(QStringLiteral("桩号生成设置"));
    SetTitle(QStringLiteral("桩号生成设置"));
    setFixedSize(270, 150);

    // Fills the interval and prefix for row 0. The combo selected that row when its first item was
    // added, before the signal was connected.
    SlotMethodChanged();
    connect(generateButton, &QPushButton::released, this, &KVRStationNumSettingDialog::SlotGenerate);
    connect(m_pMethodBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KVRStationNumSettingDialog::SlotMethodChanged);
}

void KVRStationNumSettingDialog::SetPolyline(EKC::EKGeoPolyline3D* pPolyline, PolylineDataSource euSource)
{
    m_pPolyline = pPolyline;
    m_euSource = euSource;
}

bool KVRStationNumSettingDialog::BeforeClose()
{
    if (m_euSource == PolylineDrawn && m_pEngine && m_pEngine->scene)
        m_pEngine->scene->ClearLastTrackPolyline();
    return true;
}

void KVRStationNumSettingDialog::SlotMethodChanged()
{
    m_pIntervalBox->clear();
    const int method = m_pMethodBox->currentData().toInt();
    if (method < 0 || method >= int(std::size(kMethods)))
        return;
    for (int interval : kMethods[method].intervals)
        m_pIntervalBox->addItem(QString::number(interval), interval);
    m_pIntervalBox->setCurrentIndex(0);
    // Replaces whatever the user typed; the continuous method in the last row empties the field.
    m_pPrefixEdit->setText(QString::fromUtf8(kMethods[method].prefix));
}

void KVRStationNumSettingDialog::SlotGenerate()
{
    const QString kmlFilter = QString::fromUtf8(kKmlFilter);
    // Starts as KML and receives the user's choice, which then decides the extension of a bare
    // name: road becomes road.csv under the CSV filter, while road.txt keeps its own.
    QString selectedFilter = kmlFilter;
    QString path = KVRPrompt::GetSaveFileName(this, QStringLiteral("保存"), GetLastOpenFilePath(),
                                              kmlFilter + ";;" + QString::fromUtf8(kCsvFilter), &selectedFilter);
    if (path.isEmpty()) {
        KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("请选择文件保存路径!"));
        return;
    }
    // The desktop's save dialog adds the chosen filter's extension to a bare name.
    if (QFileInfo(path).suffix().isEmpty())
        path += selectedFilter == kmlFilter ? QStringLiteral(".kml") : QStringLiteral(".csv");
    // The old file is removed first because the outcome is judged below by whether a file exists
    // at this path.
    if (QFile::exists(path))
        QFile::remove(path);
    SetLastOpenFilePath(path);

    KVRStationNumParameter parameter;
    parameter.enabled = 1;
    parameter.interval = m_pIntervalBox->currentData().toInt();
    parameter.prefix = m_pPrefixEdit->text();
    parameter.method = m_pMethodBox->currentData().toInt();
    parameter.path = path;
    parameter.polyline = m_pPolyline;
    // The tool keeps its engine in a static member, so it is set before each call.
    KVRStationNumTool::m_pEngine = m_pEngine;
    KVRStationNumTool::GenerateStationNum(parameter);

    if (QFile::exists(path)) {
        KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("文件保存成功!"));
        QDesktopServices::openUrl(QUrl::fromLocalFile(KVRFileTool::GetFileDir(path)));
    } else {
        KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("文件保存失败!"));
    }
    // Reached after success and failure alike, but not when the file choice was cancelled.
    emit SignalRecordUserOperation(QStringLiteral("0224"), QString(), KVRFileTool::GetSuffix(path));
}

} // namespace KVR
