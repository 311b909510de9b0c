/*
 * Converts a text list of coordinates into a KML file through a temporary engine layer. The two
 * browse slots fill the path edits, and SlotDoExchange reads both, parses the input, turns the
 * parsed points into placemarks on the layer and saves that layer to the output path. The
 * temporary layer exists only within SlotDoExchange, which removes it whether or not saving
 * worked. The engine has to be set before the conversion is started.
 */
#include "dialog/kvrshowpointsdialog.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

#include <memory>
#include <vector>

#include "dialog/kvrprompt.h"
#include "ekdataset.h"
#include "ekfeature.h"
#include "ekfile.h"
#include "ekgeopoint3d.h"
#include "ekiconpointstyle3d.h"
#include "eklayer.h"
#include "engine/kvrengine.h"
#include "tool/kvrkmloutput.h"
#include "tool/kvrlastopenfilepath.h"
#include "tool/kvrlayertool.h"
#include "tool/kvrpointlist.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrpushbutton.h"

namespace KVR {

namespace {

// Passes text to the engine as UTF-8.
EKC::EKString ToEK(const QString& text)
{
    return EKC::EKString(text.toUtf8().constData());
}

// A placemark with the program's default icon; on the ground at elevation 0.
EKC::EKFeature* NewPlacemark(const KVRPointListLine& line, const EKC::EKString& iconPath)
{
    EKC::EKGeoMarker marker;
    marker.SetPosition(EKC::EKPoint3d(line.longitude, line.latitude, line.elevation));
    marker.SetAltitudeMode(line.elevation == 0.0 ? 0 : 1);
    const EKC::EKString name = ToEK(line.name);
    marker.SetText(name);
    marker.SetName(name);
    EKC::EKMarkerStyle3D style;
    style.SetIconPath(iconPath);
    // The style and the marker are locals, so the feature must end up with copies of both; a
    // setter that kept the pointer would leave it dangling after the return.
    marker.SetStyleCopy(&style);
    auto* feature = new EKC::EKFeature();
    feature->SetGeometryCopy(&marker);
    return feature;
}

} // namespace

KVRShowPointsDialog::KVRShowPointsDialog(QWidget* parent)
    : KVRBaseDialog(parent)
    , m_pInputEdit(new KVREnteredLineEdit(this))
    , m_pOutputEdit(new KVREnteredLineEdit(this))
    , m_pInputButton(new KVRPushButton(QStringLiteral("..."), this))
    , m_pOutputButton(new KVRPushButton(QStringLiteral("..."), this))
    , m_pOkButton(new KVRPushButton(QStringLiteral("确定"), this))
    , m_pCancelButton(new KVRPushButton(QStringLiteral("取消"), this))
{
    setWindowTitle(QStringLiteral("展点"));
    // The edits only display paths. Typing is off, so a path can come only from the browse slots.
    for (QLineEdit* edit : {m_pInputEdit, m_pOutputEdit}) {
        edit->setReadOnly(true);
        edit->setEnabled(false);
    }
    auto* intro = new QLabel(QStringLiteral("  通过该功能，可以将经纬度坐标(Longitude,Latitude,Elevation,name格式)的文本(其中分隔符支持 ',' "
                                            "、'; '以及空格)的内容转化为kml。"),
                             this);
    intro->setWordWrap(true);
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    grid->addWidget(new QLabel(QStringLiteral("输入文件路径："), this), 0, 0);
    grid->addWidget(m_pInputEdit, 0, 1);
    grid->addWidget(m_pInputButton, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("输出文件路径："), this), 1, 0);
    grid->addWidget(m_pOutputEdit, 1, 1);
    grid->addWidget(m_pOutputButton, 1, 2);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(m_pOkButton);
    buttons->addSpacing(50);
    buttons->addWidget(m_pCancelButton);
    buttons->addStretch();
    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(5);
    layout->addWidget(intro);
    layout->addSpacing(20);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    AddContentLayout(layout);
    setFixedSize(500, 180);
    // Centres the 500 by 180 dialog by the parent's width, or the desktop's without a parent, and
    // by the desktop's height. A width of 1920 and a height of 1080 give the position (710, 450).
    const int parentWidth = parent ? parent->width() : QApplication::desktop()->width();
    move((parentWidth - 500) / 2, (QApplication::desktop()->height() - 180) / 2);

    connect(m_pInputButton, &QPushButton::released, this, &KVRShowPointsDialog::SlotGetInputDir);
    connect(m_pOutputButton, &QPushButton::released, this, &KVRShowPointsDialog::SlotGetOutputDir);
    connect(m_pOkButton, &QPushButton::released, this, &KVRShowPointsDialog::SlotDoExchange);
    connect(m_pCancelButton, &QPushButton::released, this, &QWidget::close);
}

void KVRShowPointsDialog::SlotGetInputDir()
{
    const QString path = KVRPrompt::GetOpenFileName(this, QStringLiteral("打开TXT文件"), GetLastOpenFilePath(),
                                                    QStringLiteral("支持格式(*.txt *.csv)"));
    // A cancelled file dialog returns an empty path; the earlier choice and the remembered path
    // then stay.
    if (path.isEmpty())
        return;
    SetLastOpenFilePath(path);
    m_pInputEdit->setText(path);
}

void KVRShowPointsDialog::SlotGetOutputDir()
{
    const QString path = KVRPrompt::GetSaveFileName(this, QStringLiteral("打开保存路径"), GetLastOpenFilePath(),
                                                    QStringLiteral("(*.kml)"));
    if (path.isEmpty())
        return;
    SetLastOpenFilePath(path);
    m_pOutputEdit->setText(path);
}

// Checks come first and the layer is created only once the input has been parsed, so the early
// returns have nothing to clean up.
void KVRShowPointsDialog::SlotDoExchange()
{
    const QString title = QStringLiteral("提示");
    if (m_pInputEdit->text().isEmpty()) {
        KVRPrompt::Information(this, title, QStringLiteral("请打开一个输入文件"));
        // Opens the picker straight away but does not go on by itself: the user presses OK again
        // once the path is filled in.
        SlotGetInputDir();
        return;
    }
    if (m_pOutputEdit->text().isEmpty()) {
        KVRPrompt::Information(this, title, QStringLiteral("请选择输出路径"));
        SlotGetOutputDir();
        return;
    }
    QFile file(m_pInputEdit->text());
    if (!file.open(QIODevice::ReadOnly)) {
        KVRPrompt::Information(this, title, QStringLiteral("输入文件打开出错，请重新输入文件"));
        return;
    }
    const KVRPointList list = ReadPointList(file.readAll());
    file.close();
    if (!list.header) {
        KVRPrompt::Information(this, title, QStringLiteral("所打开的文件格式不正确，请重新开文件"));
        return;
    }

    KVRLayerTool tool(m_pEngine, this);
    // From here on the layer has to be given back with RemoveLayer before the method ends.
    EKC::EKLayer* layer = tool.CreateTempKmlLayer();
    if (!layer) {
        KVRPrompt::Information(this, title, KmlSaveFailedText());
        return;
    }
    const EKC::EKString iconPath = EKC::EKFile::GetAppPath() + "Resource/image/DefaultIcon.png";
    // Collected beside the features for the bounding box, the check for an empty result and the
    // count in the closing message.
    std::vector<EKC::EKPoint3d> points;
    points.reserve(list.points.size());
    for (const KVRPointListLine& point : list.points) {
        EKC::EKFeature* feature = NewPlacemark(point, iconPath);
        layer->AddFeature(feature);
        // A feature still floating after AddFeature was not taken over by the layer, so it has to
        // be freed here.
        if (feature->IsFloating())
            delete feature;
        points.emplace_back(point.longitude, point.latitude, point.elevation);
    }
    // The box is worked out from the points themselves and set as both extents of the dataset,
    // before the layer is saved.
    if (EKC::EKDataset* dataset = layer->GetDataset()) {
        const EKC::EKGeoBBox box = PointsLonLatBox(points, 0.0, 1.0);
        dataset->SetGeoBBox(box);
        dataset->SetLatLonBBox(box);
    }
    const QString output = m_pOutputEdit->text();
    const bool saved = SaveKmlOutput(tool, layer, !points.empty(), output);
    // Removed before the result is looked at, so that a failed save leaves no temporary layer
    // behind either.
    tool.RemoveLayer(layer);
    if (!saved) {
        KVRPrompt::Information(this, title, KmlSaveFailedText());
        return;
    }

    // The second number is the lines that gave no point: with a total of 10 and 8 points read, the
    // message reports 2 as not recognised.
    QMessageBox question(QMessageBox::NoIcon, title,
                         QStringLiteral("生成成功！总共有%1个点，其中有%2个点未识别，是否预览生成结果？")
                             .arg(list.total)
                             .arg(list.total - int(points.size())),
                         QMessageBox::Yes | QMessageBox::No, this);
    // The answer decides only about loading. The KML file is already written and stays in either
    // case, and the operation is recorded for both answers.
    if (KVRPrompt::Exec(question) == question.button(QMessageBox::Yes))
        emit SignalAddDataToLayer(QStringList{output});
    emit SignalRecordUserOperation(QStringLiteral("0094"), QString(), QString());
    close();
}

} // namespace KVR
