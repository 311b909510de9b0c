/*
 * Edits a whole layer in one tabbed window: its visibility, opacity and visible ranges, and the
 * styles of its features. The constructor takes a snapshot of the layer's values and hands its
 * features to m_styles before a widget is built, because the style pages are made from those
 * features. Previewing writes the page into the layer and the features, saving does the same and
 * then commits, and cancelling writes the snapshot back. The feature half of each step runs in
 * m_styles, and the texture slots only pass their call on to it.
 */
#include "dialog/kvrlayerpropertydialog.h"

#include "widget/kvrlayerinfo.h"
#include "widget/kvrpushbutton.h"

#include "ekfile.h"
#include "eklayer.h"
#include "ekmarkup.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace KVR {

namespace {

// Layer types of EKLayer::GetType.
const int RasterLayer = 2;
const int FeatureLayer = 3;
const int FeatureCacheLayer = 4;
const int PageLodLayer = 5;

// The two feature types share one text. A type without a case gives an empty string, not an error.
QString TypeText(int type)
{
    switch (type) {
    case RasterLayer:
        return QStringLiteral("栅格图层");
    case FeatureLayer:
    case FeatureCacheLayer:
        return QStringLiteral("矢量图层");
    case PageLodLayer:
        return QStringLiteral("倾斜摄影图层");
    default:
        return QString();
    }
}

// Builds two lines with two decimals each: left 116.2, right 117, bottom 39.5 and top 40.25 give
// "经度：116.20°~117.00°" and below it "纬度：39.50°~40.25°".
QString ExtentText(const EKC::EKRect2d& bounds)
{
    auto number = [](double value) { return QString::number(value, 'f', 2); };
    return QStringLiteral("经度：") + number(bounds.left) + QStringLiteral("°~") + number(bounds.right) +
           QStringLiteral("°\n") + QStringLiteral("纬度：") + number(bounds.bottom) + QStringLiteral("°~") +
           number(bounds.top) + QStringLiteral("°");
}

// The extension is passed with its dot and compared without regard to case, so ".SHP" also matches
// ".shp". An empty path answers false before GetExt is called.
bool HasExtension(const EKC::EKString& path, const char* extension)
{
    return !path.IsEmpty() && EKC::EKFile::GetExt(path).CompareNoCase(extension) == 0;
}

} // namespace

KVRLayerPropertyDialog::KVRLayerPropertyDialog(KVREngine* pEngine, EKC::EKLayer* pLayer, QWidget* parent)
    : KVRBaseDialog(parent)
    , m_pEngine(pEngine)
    , m_pLayer(pLayer)
    , m_styles(pEngine)
{
    m_styles.SetLayer(pLayer);
    if (m_pLayer) {
        // RestoreLayerValues reads these back by index and wants exactly six of them, so a value
        // added or moved here has to be added or moved there too.
        m_layerValues = {m_pLayer->IsVisible() ? 1.0 : 0.0,
                         double(m_pLayer->GetOpaque()),
                         m_pLayer->GetObjectMaxVisibleDistance(),
                         m_pLayer->GetObjectMinVisibleDistance(),
                         double(m_pLayer->GetObjectMaxVisiblePixelSize()),
                         double(m_pLayer->GetObjectMinVisiblePixelSize())};
        EKC::EKFeatureArray features;
        m_pLayer->GetAllFeature(features, false);
        // The features must be in the editor before InitStyleWidget runs, which collects the style
        // templates from them.
        m_styles.SetFeatures(features);
    }
    // This creates the info page that InitWidgetValue fills and the buttons connected below, so it
    // has to come first.
    InitStyleWidget();
    InitWidgetValue();
    setModal(false);
    connect(m_pPreviewButton, &QPushButton::released, this, &KVRLayerPropertyDialog::SlotPreviewOperate);
    connect(m_pOkButton, &QPushButton::released, this, &KVRLayerPropertyDialog::SlotSaveChanges);
    connect(m_pCancelButton, &QPushButton::released, this, &QWidget::close);
}

KVRLayerPropertyDialog::~KVRLayerPropertyDialog() = default;

void KVRLayerPropertyDialog::InitStyleWidget()
{
    m_pTabWidget = new QTabWidget(this);
    m_pPreviewButton = new KVRPushButton(QStringLiteral("预览"), this);
    m_pOkButton = new KVRPushButton(QStringLiteral("确定"), this);
    m_pCancelButton = new KVRPushButton(QStringLiteral("取消"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pPreviewButton);
    buttons->addWidget(m_pOkButton);
    buttons->addWidget(m_pCancelButton);
    auto* column = new QVBoxLayout;
    column->addWidget(m_pTabWidget);
    column->addSpacing(10);
    column->addLayout(buttons);
    column->setContentsMargins(10, 0, 10, 5);
    AddContentLayout(column);
    SetTitle(QStringLiteral("批量设置风格"));
    SetTitleLineVisible(false);

    m_pLayerInfo = new KVRLayerInfo(m_pEngine, this);
    m_pTabWidget->addTab(m_pLayerInfo, QStringLiteral("图层信息"));

    // The layer's name is used as its file path here. Either branch has to run before AddPages, so
    // that the templates are there when the pages are made.
    if (m_pLayer && HasExtension(m_pLayer->GetName(), ".shp")) {
        m_bShapefile = true;
        m_styles.CollectShpStyleTemplates(m_styles.GetFeatures());
    } else {
        m_styles.CollectStyleTemplates(m_styles.GetFeatures());
    }
    m_styles.AddPages(m_pTabWidget, this);
}

void KVRLayerPropertyDialog::InitWidgetValue()
{
    FillLayerPage();
    m_styles.InitWidgetValue();
}

void KVRLayerPropertyDialog::FillLayerPage()
{
    if (!m_pLayer)
        return;
    const int type = m_pLayer->GetType();
    // The range covers the four type constants, 2 to 5; for a type outside it the rotation and
    // scale boxes stay visible.
    if (type >= RasterLayer && type <= PageLodLayer) {
        m_pLayerInfo->GetRotationBox()->hide();
        m_pLayerInfo->GetScaleBox()->hide();
    }
    // The layer keeps opacity as a fraction and the page shows percent: 0.75 becomes 75, and
    // WriteLayerValues divides by 100 again.
    const float opacityPercent = m_pLayer->GetOpaque() * 100.0f;
    m_pLayerInfo->SetLayerInfo(KVRLayerInfo::ShownName(QString::fromLocal8Bit(m_pLayer->GetName().Cstr())),
                               TypeText(type), ExtentText(m_pLayer->GetLatLonBounds()), opacityPercent,
                               m_pLayer->IsVisible());
    m_pLayerInfo->SetVisibleRange(m_pLayer->GetObjectMaxVisibleDistance(), m_pLayer->GetObjectMinVisibleDistance(),
                                  m_pLayer->GetObjectMaxVisiblePixelSize(), m_pLayer->GetObjectMinVisiblePixelSize());
    // Taken only after both fill calls. Taken earlier, the texts would differ from the filled page
    // and WriteLayerValues would treat untouched fields as edited.
    m_shownTexts = m_pLayerInfo->GetValueTexts();
    if (HasExtension(m_pLayer->GetName(), ".zrc"))
        ReadLayerAttribution();
}

// Looks in the layer's own file for an "attribution" element inside "DataDefine" and takes its
// "href" attribute and its text. If loading or either search fails, both strings stay empty and
// the page is still set with them.
void KVRLayerPropertyDialog::ReadLayerAttribution()
{
    EKC::EKString link;
    EKC::EKString caption;
    EKC::EKMarkup markup;
    if (markup.Load(m_pLayer->GetName()) && markup.FindElem("DataDefine")) {
        markup.IntoElem();
        if (markup.FindElem("attribution")) {
            link = markup.GetAttrib("href");
            caption = markup.GetData();
        }
        markup.OutOfElem();
    }
    m_pLayerInfo->SetAttribution(QString::fromLocal8Bit(link.Cstr()), QString::fromLocal8Bit(caption.Cstr()));
}

void KVRLayerPropertyDialog::WriteLayerValues()
{
    if (!m_pLayer)
        return;
    m_pLayer->SetVisible(m_pLayerInfo->IsLayerVisible());
    // Writing back what was only shown would round the stored values to the shown digits.
    const QStringList texts = m_pLayerInfo->GetValueTexts();
    // The index follows GetValueTexts: 0 opacity, 1 and 2 maximum and minimum distance, 3 and 4
    // maximum and minimum pixel size.
    auto changed = [&](int field) { return texts.value(field) != m_shownTexts.value(field); };
    if (changed(0))
        m_pLayer->SetOpaque(float(m_pLayerInfo->GetOpacity() / 100.0));
    if (changed(1))
        m_pLayer->SetObjectMaxVisibleDistance(m_pLayerInfo->GetMaxVisibleDistance());
    if (changed(2))
        m_pLayer->SetObjectMinVisibleDistance(m_pLayerInfo->GetMinVisibleDistance());
    if (changed(3))
        m_pLayer->SetObjectMaxVisiblePixelSize(float(m_pLayerInfo->GetMaxVisiblePixel()));
    if (changed(4))
        m_pLayer->SetObjectMinVisiblePixelSize(float(m_pLayerInfo->GetMinVisiblePixel()));
}

void KVRLayerPropertyDialog::RestoreLayerValues()
{
    // The snapshot is empty when the dialog was built without a layer, and indexing it would then
    // be out of range.
    if (!m_pLayer || m_layerValues.size() != 6)
        return;
    m_pLayer->SetVisible(m_layerValues[0] != 0.0);
    m_pLayer->SetOpaque(float(m_layerValues[1]));
    m_pLayer->SetObjectMaxVisibleDistance(m_layerValues[2]);
    m_pLayer->SetObjectMinVisibleDistance(m_layerValues[3]);
    m_pLayer->SetObjectMaxVisiblePixelSize(float(m_layerValues[4]));
    m_pLayer->SetObjectMinVisiblePixelSize(float(m_layerValues[5]));
}

void KVRLayerPropertyDialog::SlotPreviewOperate()
{
    WriteLayerValues();
    m_styles.Preview();
}

void KVRLayerPropertyDialog::SlotSaveChanges()
{
    // Runs the preview first, so edits made since the last preview, or without one, are applied
    // before the commit.
    SlotPreviewOperate();
    m_styles.Commit();
    emit SignalSynItemCheckableByLayerVisibleChanged(m_pLayerInfo->IsLayerVisible());
    emit SignalSetGUIEnabled(true);
    accept();
}

void KVRLayerPropertyDialog::SlotCancelOperate()
{
    // Restoring comes before the signal, which reads the visibility from the layer and must report
    // the old state.
    RestoreLayerValues();
    m_styles.Revert();
    emit SignalSynItemCheckableByLayerVisibleChanged(m_pLayer && m_pLayer->IsVisible());
    emit SignalSetGUIEnabled(true);
}

bool KVRLayerPropertyDialog::BeforeClose()
{
    SlotCancelOperate();
    return true;
}

void KVRLayerPropertyDialog::SlotInitAreaTexturePictureValue()
{
    m_styles.InitTexture();
}

void KVRLayerPropertyDialog::SlotCancelTextureParam()
{
    m_styles.CancelTexture();
    m_styles.RedrawWindow();
}

void KVRLayerPropertyDialog::SlotTexturePictureValueChanged(int hSizeType, float hSizeValue, int vSizeType,
                                                            float vSizeValue, float hOffset, float vOffset,
                                                            float TextureSpin, QString TextureDir)
{
    // The values are matched by position, and several neighbours share a type, so a swapped pair
    // would still compile.
    m_styles.ChangeTexture({hSizeType, hSizeValue, vSizeType, vSizeValue, hOffset, vOffset, TextureSpin, TextureDir});
}

} // namespace KVR
