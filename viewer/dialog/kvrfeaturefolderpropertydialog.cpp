/*
 * Lets the user restyle all features of a folder at once, with the buttons and texture slots
 * passed on to the KVRBatchStyleEditor member that holds the features and their state.
 * SetFeatureFolder has to run before InitStyleWidget, which builds its pages from those features.
 * Preview applies the values, OK applies and commits them, and the cancel path reverts them.
 */
#include "dialog/kvrfeaturefolderpropertydialog.h"

#include "widget/kvrpushbutton.h"

#include "ekfeaturearray.h"
#include "ekfeaturefolder.h"

#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace KVR {

KVRFeatureFolderPropertyDialog::KVRFeatureFolderPropertyDialog(KVREngine* pEngine, QWidget* parent)
    : KVRBaseDialog(parent)
    , m_styles(pEngine)
    , m_pTabWidget(new QTabWidget(this))
    , m_pPreviewButton(new KVRPushButton(QStringLiteral("预览"), this))
    , m_pOkButton(new KVRPushButton(QStringLiteral("确定"), this))
    , m_pCancelButton(new KVRPushButton(QStringLiteral("取消"), this))
{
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
    // Drawer with the close button as its only hint.
    setWindowFlags(Qt::WindowFlags(0x8000007));
    setModal(false);
    // The dialog deletes itself once closed, so it must be created with new and callers must not
    // keep using the pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    connect(m_pPreviewButton, &QPushButton::released, this, &KVRFeatureFolderPropertyDialog::SlotPreviewOperate);
    connect(m_pOkButton, &QPushButton::released, this, &KVRFeatureFolderPropertyDialog::SlotSaveChanges);
    // Cancel only closes; the reverting happens in BeforeClose.
    connect(m_pCancelButton, &QPushButton::released, this, &QWidget::close);
}

KVRFeatureFolderPropertyDialog::~KVRFeatureFolderPropertyDialog() = default;

void KVRFeatureFolderPropertyDialog::SetLayer(EKC::EKLayer* pLayer)
{
    m_styles.SetLayer(pLayer);
}

void KVRFeatureFolderPropertyDialog::SetFeatureFolder(EKC::EKFeatureFolder* pFolder)
{
    EKC::EKFeatureArray features;
    // A null folder leaves the array empty, which the editor then receives as its feature list.
    if (pFolder)
        pFolder->GetFeatureArray(features);
    m_styles.SetFeatures(features);
}

void KVRFeatureFolderPropertyDialog::InitStyleWidget()
{
    m_styles.CollectStyleTemplates(m_styles.GetFeatures());
    m_styles.AddPages(m_pTabWidget, this);
    m_styles.InitWidgetValue();
}

void KVRFeatureFolderPropertyDialog::SlotPreviewOperate()
{
    m_styles.Preview();
}

void KVRFeatureFolderPropertyDialog::SlotSaveChanges()
{
    // Applies the current page values first, so that OK also commits edits that were never
    // previewed.
    SlotPreviewOperate();
    m_styles.Commit();
    emit SignalSetGUIEnabled(true);
    accept();
}

// Reverts and enables the interface again, but does not close the dialog itself.
void KVRFeatureFolderPropertyDialog::SlotCancelOperate()
{
    m_styles.Revert();
    emit SignalSetGUIEnabled(true);
}

bool KVRFeatureFolderPropertyDialog::BeforeClose()
{
    SlotCancelOperate();
    return true;
}

void KVRFeatureFolderPropertyDialog::SlotInitAreaTexturePictureValue()
{
    m_styles.InitTexture();
}

void KVRFeatureFolderPropertyDialog::SlotCancelTextureParam()
{
    m_styles.CancelTexture();
    m_styles.RefreshScene();
}

void KVRFeatureFolderPropertyDialog::SlotTexturePictureValueChanged(int hSizeType, float hSizeValue, int vSizeType,
                                                                    float vSizeValue, float hOffset, float vOffset,
                                                                    float TextureSpin, QString TextureDir)
{
    // The braces fill the parameter by position, so the order here must match the order of its
    // fields.
    m_styles.ChangeTexture({hSizeType, hSizeValue, vSizeType, vSizeValue, hOffset, vOffset, TextureSpin, TextureDir});
}

} // namespace KVR
