/*
 * Builds the settings form of a download task, fills it with defaults and keeps its two ways of
 * choosing levels in step. The basic panel holds a range slider and the advanced panel one box per
 * level; whether the advanced panel is hidden decides which of them GetDownloadLevels() reads.
 * Switching the mode copies the selection from the control being left to the one being entered.
 * Sources come from the layer items of the scene data tree, read once during construction, so
 * layers added later do not appear. Slider and box changes both surface as
 * SignalDownloadLevelChanged.
 */
#include "widget/kvrdownloadtasksettingwidget.h"

#include "tool/kvrfiletool.h"
#include "tool/kvrmapsourcefolder.h"
#include "widget/kvrcombobox.h"
#include "widget/kvrdoubleslider.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrkitstyle.h"
#include "widget/kvrpushbutton.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrscenedatatreewidget.h"

#include "eklayer.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>

namespace KVR {

namespace {

// Added to the dialog height on entering advanced mode and taken off again on leaving it.
const int kModeHeightStep = 215;

// Holds the replacement in a function-local static, created on first use. Returning a reference
// lets the setter and the reader share the one object.
std::function<int()>& IdealThreadCountFunc()
{
    static std::function<int()> func;
    return func;
}

int IdealThreadCount()
{
    const std::function<int()>& func = IdealThreadCountFunc();
    return func ? func() : QThread::idealThreadCount();
}

QLabel* Caption(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

} // namespace

// Applies to all widgets built afterwards; existing ones filled their thread entries in the
// constructor.
void KVRDownloadTaskSettingWidget::SetIdealThreadCountFunc(std::function<int()> func)
{
    IdealThreadCountFunc() = std::move(func);
}

// The order matters: the panels create the controls, the defaults then fill them, and the level
// signals are connected last, so that setting defaults does not emit SignalDownloadLevelChanged.
KVRDownloadTaskSettingWidget::KVRDownloadTaskSettingWidget(int nType, KVRSceneDataTreeWidget* pTree, QWidget* pDialog)
    : QWidget(pDialog)
    , m_nType(nType)
    , m_pTree(pTree)
    , m_pDialog(pDialog)
{
    // Closing this widget deletes it, so pointers obtained from the getters must not be used after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(QString::fromLatin1(KVRKitStyle::BaseFont));

    m_pBasicPanel = BuildBasicPanel();
    m_pAdvancedPanel = BuildAdvancedPanel();
    m_pModeButton = new KVRPushButton(QStringLiteral("高级设置"), this);
    m_pStartButton = new KVRPushButton(QStringLiteral("开始下载"), this);

    auto* buttonRow = new QHBoxLayout();
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addStretch();
    buttonRow->addWidget(m_pModeButton);
    buttonRow->addSpacing(70);
    buttonRow->addWidget(m_pStartButton);
    buttonRow->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pBasicPanel);
    layout->addWidget(m_pAdvancedPanel);
    layout->addSpacing(10);
    layout->addLayout(buttonRow);

    // The suffix is ten digits from year to minute, MM being the month and mm the minute. Two
    // widgets opened within the same minute propose the same name.
    m_pTaskNameEdit->setText(
        QStringLiteral("影像下载_%1").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyMMddhhmm"))));
    // Chosen by item data rather than by position, so reordering the entries keeps Tiff as the
    // default.
    m_pOutputFormatCombo->setCurrentIndex(m_pOutputFormatCombo->findData(1));
    // The slider and the boxes get the same levels, 10 to 12, so both modes start from one
    // selection.
    m_pLevelSlider->setMinValue(10);
    m_pLevelSlider->setMaxValue(12);
    for (int level : {10, 11, 12})
        GetLevelBox(level)->setChecked(true);
    m_pCompressionCombo->setCurrentIndex(m_pCompressionCombo->findData(32));
    FillThreadEntries();
    m_pDeleteCacheBox->setChecked(true);
    m_pStrictTailorBox->setChecked(true);
    m_pIgnoreErrorBox->setChecked(false);
    m_pTiffBlockEdit->setText(QStringLiteral("0"));
    FillSources();
    // An explicit hide is what IsAdvancedMode() tests, so the form counts as basic even before the
    // dialog is shown.
    m_pAdvancedPanel->hide();

    connect(m_pModeButton, &QPushButton::released, this, &KVRDownloadTaskSettingWidget::SwitchSettingsMode);
    connect(m_pLevelSlider, &KVRDoubleSlider::minValueChanged, this,
            &KVRDownloadTaskSettingWidget::SignalDownloadLevelChanged);
    connect(m_pLevelSlider, &KVRDoubleSlider::maxValueChanged, this,
            &KVRDownloadTaskSettingWidget::SignalDownloadLevelChanged);
    // Every box signals by itself: a mode switch that changes three boxes emits
    // SignalDownloadLevelChanged three times.
    for (QCheckBox* box : m_levelBoxes)
        connect(box, &QCheckBox::stateChanged, this, &KVRDownloadTaskSettingWidget::SignalDownloadLevelChanged);
}

QWidget* KVRDownloadTaskSettingWidget::BuildBasicPanel()
{
    auto* panel = new QWidget(this);
    m_pTaskNameEdit = new KVREnteredLineEdit(panel);
    m_pOutputFormatCombo = new KVRComboBox(panel);
    // The number stored with each entry identifies the format; the text is for display.
    m_pOutputFormatCombo->addItem(QStringLiteral("MBT(离线地图包)"), 0);
    m_pOutputFormatCombo->addItem(QStringLiteral("Tiff"), 1);
    m_pOutputFormatCombo->addItem(QStringLiteral("瓦片"), 2);

    auto* sourceGroup = new QGroupBox(panel);
    m_pOverlayCombo = new KVRComboBox(sourceGroup);
    m_pOverlayCombo->setMinimumWidth(150);
    m_pBaseCombo = new KVRComboBox(sourceGroup);
    m_pBaseCombo->setMinimumWidth(150);
    auto* sourceLayout = new QHBoxLayout(sourceGroup);
    sourceLayout->addWidget(Caption(QStringLiteral("叠加图层"), sourceGroup));
    sourceLayout->addWidget(m_pOverlayCombo);
    sourceLayout->addWidget(Caption(QStringLiteral("底图"), sourceGroup));
    sourceLayout->addWidget(m_pBaseCombo);

    m_pResolutionLabel = new QLabel(QStringLiteral("像素"), panel);
    m_pTileCountLabel = new QLabel(QStringLiteral("瓦片数量"), panel);
    m_pSizeLabel = new QLabel(QStringLiteral("下载体积"), panel);
    auto* levelRow = new QHBoxLayout();
    levelRow->addWidget(Caption(QStringLiteral("下载级别"), panel));
    levelRow->addStretch();
    levelRow->addWidget(m_pResolutionLabel);
    levelRow->addWidget(m_pTileCountLabel);
    levelRow->addWidget(m_pSizeLabel);

    m_pLevelSlider = new KVRDoubleSlider(panel);
    // Done before any default is set. It raises the lower value from 0 to 1, and that signal
    // reaches nobody because the connections come later.
    m_pLevelSlider->setRange(1, 19);

    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    grid->addWidget(Caption(QStringLiteral("任务名称"), panel), 0, 0);
    grid->addWidget(m_pTaskNameEdit, 0, 1);
    grid->addWidget(Caption(QStringLiteral("输出格式"), panel), 0, 2);
    grid->addWidget(m_pOutputFormatCombo, 0, 3);
    grid->addItem(new QSpacerItem(0, 10), 1, 0);
    grid->addWidget(Caption(QStringLiteral("地图类型"), panel), 2, 0, 1, 4);
    grid->addWidget(sourceGroup, 3, 0, 1, 4);
    grid->addItem(new QSpacerItem(0, 10), 4, 0);
    grid->addLayout(levelRow, 5, 0, 1, 4);
    grid->addWidget(m_pLevelSlider, 6, 0, 1, 4);
    return panel;
}

QWidget* KVRDownloadTaskSettingWidget::BuildAdvancedPanel()
{
    auto* panel = new QWidget(this);
    auto* levelGroup = new QGroupBox(panel);
    auto* levelGrid = new QGridLayout(levelGroup);
    // Appended in ascending order, so index i holds level i + 1. GetLevelBox(),
    // GetDownloadLevels() and SyncLevelSelection() all depend on this.
    for (int level = 1; level <= 19; ++level) {
        auto* box = new QCheckBox(QString::number(level), levelGroup);
        box->setFixedWidth(35);
        m_levelBoxes.append(box);
        // Ten boxes in the first row, nine in the second: level 10 lands in row 0, column 9, and
        // level 11 in row 1, column 0.
        levelGrid->addWidget(box, level <= 10 ? 0 : 1, level <= 10 ? level - 1 : level - 11);
    }

    auto* optionGroup = new QGroupBox(panel);
    m_pCompressionCombo = new KVRComboBox(optionGroup);
    const std::pair<const char*, int> compressions[] = {{"PNG24", 24}, {"PNG32(支持透明)", 32}, {"JPG100", 100},
                                                        {"JPG90", 90},  {"JPG80", 80},           {"JPG70", 70},
                                                        {"JPG60", 60},  {"JPG50", 50}};
    for (const auto& entry : compressions)
        m_pCompressionCombo->addItem(QString::fromUtf8(entry.first), entry.second);
    m_pThreadCombo = new KVRComboBox(optionGroup);
    m_pDeleteCacheBox = new QCheckBox(QStringLiteral("删除缓存"), optionGroup);
    m_pStrictTailorBox = new QCheckBox(QStringLiteral("严格裁剪"), optionGroup);
    m_pIgnoreErrorBox = new QCheckBox(QStringLiteral("忽略错误瓦片"), optionGroup);
    auto* optionGrid = new QGridLayout(optionGroup);
    optionGrid->addWidget(Caption(QStringLiteral("压缩选项"), optionGroup), 0, 0);
    optionGrid->addWidget(m_pCompressionCombo, 0, 1);
    optionGrid->addWidget(Caption(QStringLiteral("下载线程"), optionGroup), 0, 2);
    optionGrid->addWidget(m_pThreadCombo, 0, 3);
    optionGrid->addWidget(m_pDeleteCacheBox, 1, 0);
    optionGrid->addWidget(m_pStrictTailorBox, 1, 1);
    optionGrid->addWidget(m_pIgnoreErrorBox, 1, 2);

    auto* tiffGroup = new QGroupBox(panel);
    m_pTiffBlockEdit = new KVREnteredLineEdit(tiffGroup);
    // The line edit does not take ownership of a validator, so it is made the parent. Negative
    // numbers are refused, but the field can still be left empty, which readers of the text must
    // expect.
    auto* validator = new QIntValidator(m_pTiffBlockEdit);
    validator->setBottom(0);
    m_pTiffBlockEdit->setValidator(validator);
    m_pTiffBlockEdit->setFixedWidth(40);
    m_pTiffBlockEdit->setAlignment(Qt::AlignCenter);
    m_pProjectionCombo = new KVRComboBox(tiffGroup);
    m_pProjectionCombo->addItem(QStringLiteral("WGS84-WEB墨卡托"), 0);
    // There is a single projection, shown for information.
    m_pProjectionCombo->setEnabled(false);
    auto* tiffRow = new QHBoxLayout(tiffGroup);
    tiffRow->addWidget(Caption(QStringLiteral("TIFF分块"), tiffGroup));
    tiffRow->addWidget(m_pTiffBlockEdit);
    tiffRow->addWidget(Caption(QStringLiteral("(MB)"), tiffGroup));
    tiffRow->addStretch();
    tiffRow->addWidget(Caption(QStringLiteral("输出投影"), tiffGroup));
    tiffRow->addWidget(m_pProjectionCombo);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(levelGroup);
    layout->addSpacing(10);
    layout->addWidget(Caption(QStringLiteral("高级设置"), panel));
    layout->addWidget(optionGroup);
    layout->addSpacing(10);
    layout->addWidget(Caption(QStringLiteral("TIFF设置"), panel));
    layout->addWidget(tiffGroup);
    return panel;
}

// Offers powers of two up to twice the processor count, with a ceiling of 16, and selects the
// largest. Six processors give a limit of 12, so the entries are 1, 2, 4 and 8, with 8 selected.
// The entry 1 always passes, so the selected index is valid.
void KVRDownloadTaskSettingWidget::FillThreadEntries()
{
    // At least one thread, whatever the count reported.
    const int nMaximum = std::clamp(2 * IdealThreadCount(), 1, 16);
    for (int count : {1, 2, 4, 8, 16})
        if (count <= nMaximum)
            m_pThreadCombo->addItem(QString::number(count), count);
    m_pThreadCombo->setCurrentIndex(m_pThreadCombo->count() - 1);
}

// Each combo starts with a "none" entry, followed by the tree's layers whose name ends in zrc, in
// any letter case. Without a tree or root item no layers are added. The entry shows the file name
// and carries the full layer name as its data.
void KVRDownloadTaskSettingWidget::FillSources()
{
    m_pOverlayCombo->addItem(QStringLiteral("无"), QString());
    m_pBaseCombo->addItem(QStringLiteral("无"), QString());
    QStringList sources;
    if (KVRQTreeWidgetItem* root = m_pTree ? m_pTree->GetLayerRootItem() : nullptr) {
        for (int i = 0; i < root->childCount(); ++i) {
            KVRQTreeWidgetItem* item = root->child(i);
            // The cast is unchecked: children of the layer root must carry an EKLayer or null as
            // their data.
            auto* layer = item ? static_cast<EKC::EKLayer*>(item->GetData()) : nullptr;
            if (!layer)
                continue;
            const QString name = QString::fromLocal8Bit(layer->GetName().Cstr());
            if (KVRFileTool::GetSuffix(name).compare(QStringLiteral("zrc"), Qt::CaseInsensitive) == 0)
                sources << name;
        }
    }
    for (const QString& source : sources) {
        m_pOverlayCombo->addItem(KVRFileTool::GetFileName(source), source);
        // For type 1 the open layers can only be overlays; the base is fixed below.
        if (m_nType != 1)
            m_pBaseCombo->addItem(KVRFileTool::GetFileName(source), source);
    }
    if (m_nType == 1) {
        // The folder and the relative path are joined directly, so the folder string has to end
        // with a separator.
        m_pBaseCombo->addItem(QStringLiteral("谷歌历史影像"), GetMapSourceFolder() + QStringLiteral("谷歌地图/谷歌影像.zrc"));
        m_pBaseCombo->setEnabled(false);
    }
    m_pOverlayCombo->setCurrentIndex(0);
    // Prefers the last source over "none". With three layers in type 0 that is index 3; in type 1
    // it is the fixed history source at index 1.
    if (m_pBaseCombo->count() > 1)
        m_pBaseCombo->setCurrentIndex(m_pBaseCombo->count() - 1);
}

bool KVRDownloadTaskSettingWidget::IsAdvancedMode() const
{
    // isVisible() would also be false while the dialog itself is not shown; isHidden() reflects
    // only the panel's own state.
    return !m_pAdvancedPanel->isHidden();
}

// Advanced mode may return gaps, such as 3, 5, 9; basic mode returns the whole span with both ends
// included, so 10 and 12 give 10, 11, 12. A lower value above the upper one gives an empty list.
QList<int> KVRDownloadTaskSettingWidget::GetDownloadLevels() const
{
    QList<int> levels;
    if (IsAdvancedMode()) {
        for (int i = 0; i < m_levelBoxes.size(); ++i)
            if (m_levelBoxes[i]->isChecked())
                levels << i + 1;
    } else {
        for (int level = m_pLevelSlider->minValue(); level <= m_pLevelSlider->maxValue(); ++level)
            levels << level;
    }
    return levels;
}

void KVRDownloadTaskSettingWidget::SwitchSettingsMode()
{
    // Read before the panel is toggled, because the toggle changes the answer.
    const bool bToAdvanced = !IsAdvancedMode();
    // The button names the mode that the next click leads to.
    m_pModeButton->setText(bToAdvanced ? QStringLiteral("常规设置") : QStringLiteral("高级设置"));
    m_pLevelSlider->setVisible(!bToAdvanced);
    m_pAdvancedPanel->setVisible(bToAdvanced);
    if (m_pDialog)
        m_pDialog->setFixedHeight(m_pDialog->height() + (bToAdvanced ? kModeHeightStep : -kModeHeightStep));
    // Must follow setVisible(): the sync uses the current mode to decide which control to write.
    SyncLevelSelection();
}

// Writes the control of the mode just entered from the one just left. Going to basic keeps only
// the lowest and highest checked level: boxes 3, 5, 9 become the span 3 to 9, and going back then
// checks every box from 3 to 9.
void KVRDownloadTaskSettingWidget::SyncLevelSelection()
{
    if (IsAdvancedMode()) {
        for (int i = 0; i < m_levelBoxes.size(); ++i)
            m_levelBoxes[i]->setChecked(i + 1 >= m_pLevelSlider->minValue() && i + 1 <= m_pLevelSlider->maxValue());
    } else {
        int nFirst = 0;
        int nLast = 0;
        for (int i = 0; i < m_levelBoxes.size(); ++i) {
            if (!m_levelBoxes[i]->isChecked())
                continue;
            // Levels start at 1, so 0 can mean that no checked box has been found yet.
            if (nFirst == 0)
                nFirst = i + 1;
            nLast = i + 1;
        }
        // Each setter signals separately. Moving from 10..12 to 15..17 first passes through
        // 15..12, for which GetDownloadLevels() is empty; the second signal sees the full span.
        m_pLevelSlider->setMinValue(nFirst);
        m_pLevelSlider->setMaxValue(nLast);
    }
}

} // namespace KVR
