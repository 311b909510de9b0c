// The five page sets of the feature property dialog (line, marker, model, polygon, rectangle):
// their tabs, rows and layouts, and which page signal reaches which dialog slot.
#include "dialog/kvrpropertydialog.h"

#include "engine/kvrengine.h"
#include "widget/kvrareastyleinfo.h"
#include "widget/kvrcamerapositioninfo.h"
#include "widget/kvrclickedlineedit.h"
#include "widget/kvrfeaturedescriptionwidget.h"
#include "widget/kvrlineandpolygonspaceinfo.h"
#include "widget/kvrlinestyleinfo.h"
#include "widget/kvrmodelpathinfo.h"
#include "widget/kvrmodelstyleinfo.h"
#include "widget/kvrpointpropertystyleinfo.h"
#include "widget/kvrpointsapceinfo.h"
#include "widget/kvrpolygonexternalinfowidget.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrstretchpropertyinfo.h"
#include "widget/kvrtexturepictureinfo.h"

#include "ekfeature.h"
#include "ekgeopolygon3d.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekrenderargs.h"
#include "ekrenderselection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace KVR {

namespace {

const char* const MeasureSheet =
    "QTextEdit{background:#f0f0f0;border:0px;color:#000000;}QTextEdit:hover{border:1px solid #828790;}";

// Shows one measured value on a single line. Read-only still lets the user select and copy the
// number, which a disabled box would not.
QTextEdit* CreateMeasureBox(QWidget* parent)
{
    auto* box = new QTextEdit(parent);
    box->setReadOnly(true);
    box->setFixedHeight(25);
    box->setStyleSheet(MeasureSheet);
    return box;
}

} // namespace

// Tabs stand in the order in which these Create methods are called, so the order of calls in each
// page set is the order the user sees. The page learns its feature only through SignalSendFeature,
// which has to be emitted after this.
void KVRPropertyDialog::CreateDescriptionPage()
{
    m_pDescriptionPage = new KVRFeatureDescriptionWidget(m_pEngine, this);
    m_pTabWidget->addTab(m_pDescriptionPage, QStringLiteral("说明"));
    connect(this, &KVRPropertyDialog::SignalSendFeature, m_pDescriptionPage,
            &KVRFeatureDescriptionWidget::SlotGetFeature);
}

// Created without a parent: addTab hands the page to the tab widget, which then owns it. Its
// signals are connected later by WireVertexPage.
void KVRPropertyDialog::CreateVertexPage()
{
    m_pVertexPage = new KVRLineAndPolygonSpaceInfo();
    m_pTabWidget->addTab(m_pVertexPage, QStringLiteral("空间信息"));
}

// Kind 0 is a line, any other kind a polygon. Only the matching member is set, so
// WireExtrusionPage and SaveExtrusion must be called with the same choice or they would use a page
// that was not made here.
void KVRPropertyDialog::CreateExtrusionPage(int featureKind)
{
    auto* page = new KVRStretchPropertyInfo(m_pEngine, this);
    page->SetFeatureKind(featureKind);
    // The page sits in a scroll area, so it can be taller than the dialog.
    m_pExtrusionScrollArea = new QScrollArea(this);
    m_pExtrusionScrollArea->setWidgetResizable(true);
    m_pExtrusionScrollArea->setWidget(page);
    m_pTabWidget->addTab(m_pExtrusionScrollArea, QStringLiteral("拉伸"));
    (featureKind == 0 ? m_pLineExtrusionPage : m_pPolygonExtrusionPage) = page;
}

// Only adds the tab: the camera page has to exist before any page set is built.
void KVRPropertyDialog::CreateCameraTab()
{
    m_pTabWidget->addTab(m_pCameraPage, QStringLiteral("定位参数"));
}

// The mode is handed on to the page: marker pages pass 1, model pages pass 2.
void KVRPropertyDialog::CreatePositionPage(int mode)
{
    m_pPositionPage = new KVRPointSapceInfo(mode, this);
    m_pTabWidget->addTab(m_pPositionPage, QStringLiteral("空间信息"));
}

// Fixes the order export, fly, move, OK, cancel. A button that is not wanted is hidden and not
// merely left out, because a child widget outside the layout would still be drawn, on top of other
// widgets.
void KVRPropertyDialog::AddButtonRow(bool bExport, bool bMove)
{
    if (bExport)
        m_pButtonLayout->addWidget(m_pExportButton);
    else
        m_pExportButton->hide();
    m_pButtonLayout->addWidget(m_pFlyButton);
    if (bMove)
        m_pButtonLayout->addWidget(m_pMoveButton);
    else
        m_pMoveButton->hide();
    m_pButtonLayout->addWidget(m_pOkButton);
    m_pButtonLayout->addWidget(m_pCancelButton);
}

// Stacks the dialog from top to bottom: name row, guide, measurements, tabs, buttons. The order of
// the calls is the order on screen.
void KVRPropertyDialog::LayOut(bool bGuide, bool bGrid)
{
    m_pHeadLayout->addWidget(new QLabel(QStringLiteral("对象名称："), this));
    m_pHeadLayout->addWidget(m_pNameEdit);
    m_pHeadLayout->addWidget(m_pShowCheckBox);
    m_pMainLayout->addLayout(m_pHeadLayout);
    if (bGuide) {
        // The guide box exists only when asked for. Marker, model and rectangle dialogs leave
        // m_pGuideText unset here, so code shared with them must not use it.
        m_pGuideText = new QTextEdit(this);
        m_pGuideText->setReadOnly(true);
        m_pGuideText->setFixedHeight(150);
        m_pMainLayout->addWidget(m_pGuideText);
    }
    if (bGrid)
        m_pMainLayout->addLayout(m_pMeasureLayout);
    m_pMainLayout->addWidget(m_pTabWidget);
    m_pMainLayout->addLayout(m_pButtonLayout);
}

// Connects the vertex table and its controls; CreateVertexPage must have run. A click on a cell
// and one on a row header reach the same slot: the cell signal gives the row first and the header
// signal gives the section, which here is the row too.
void KVRPropertyDialog::WireVertexPage()
{
    QTableWidget* table = m_pVertexPage->GetVertexTable();
    connect(m_pVertexPage->GetHeightModeBox(), QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KVRPropertyDialog::SlotUpdateLineAreaHeightMode);
    // itemChanged is also emitted when code changes a cell, so filling the table runs this slot
    // unless the table's signals are blocked meanwhile.
    connect(table, &QTableWidget::itemChanged, this, &KVRPropertyDialog::SlotUpdateSpaceFeatureByValue);
    connect(table, &QTableWidget::cellClicked, this, &KVRPropertyDialog::SlotAddSpaceFeatureCrossIcon);
    connect(table->verticalHeader(), &QHeaderView::sectionClicked, this,
            &KVRPropertyDialog::SlotAddSpaceFeatureCrossIcon);
    // Qt emits this signal only while the table's context menu policy is Qt::CustomContextMenu.
    connect(table, &QTableWidget::customContextMenuRequested, this,
            &KVRPropertyDialog::SlotCustomContextMenuRequested);
    connect(m_pVertexPage->GetZAddButton(), &QPushButton::released, this, &KVRPropertyDialog::SlotZValueAdd);
}

// Connects the extrusion page made for the same kind of feature. The side face is an area for both
// kinds, so its signals are wired alike; the end differs, being a line for lines and an area for
// polygons.
void KVRPropertyDialog::WireExtrusionPage(bool bPolygon)
{
    KVRStretchPropertyInfo* page = bPolygon ? m_pPolygonExtrusionPage : m_pLineExtrusionPage;
    KVRAreaStyleInfo* side = page->GetSideAreaPage();
    connect(page->GetStretchCheckBox(), &QCheckBox::stateChanged, this, &KVRPropertyDialog::SlotStretchIsCheckChange);
    connect(page, &KVRStretchPropertyInfo::SignalStretchValueChanged, this,
            &KVRPropertyDialog::SlotUpdateStretchValueChanged);
    connect(side->GetCustomStyleCheckBox(), &QCheckBox::stateChanged, this,
            &KVRPropertyDialog::SlotStretchLimianStyleIsCheckChange);
    connect(side, &KVRAreaStyleInfo::SignalAreaStyleVauleChanged, this,
            &KVRPropertyDialog::SlotUpdateStretchLiMianFeatureByValue);
    connect(side->GetOutlinePage(), &KVRLineStyleInfo::SignalLineStyleVauleChanged, this,
            &KVRPropertyDialog::SlotUpDateStretchLiMianOutLineFeatureByValue);
    connect(side, &KVRAreaStyleInfo::SignalNeedBackUpTextureParam, this,
            &KVRPropertyDialog::SlotInitLimianTextureDialog);
    connect(side->GetTexturePictureInfo(), &KVRTexturePictureInfo::SignalTexturePictureValueChanged, this,
            &KVRPropertyDialog::SlotUpdateStretchLimianTextureValue);
    connect(side->GetTexturePictureInfo()->GetCancelButton(), &QPushButton::released, this,
            &KVRPropertyDialog::SlotCancelStretchTextureParam);
    // A line's extrusion ends in a line, which has a check box and a line page of its own. The
    // return keeps the end area page, used for polygons only, out of this case.
    if (!bPolygon) {
        connect(page->GetEndLineCheckBox(), &QCheckBox::stateChanged, this,
                &KVRPropertyDialog::SlotStretchModuanLineStyleIsCheckChange);
        connect(page->GetEndLinePage(), &KVRLineStyleInfo::SignalLineStyleVauleChanged, this,
                &KVRPropertyDialog::SlotUpDateStretchModuanLineFeatureByValue);
        return;
    }
    // The end area gets the same set of connections as the side face, but with slots of its own,
    // so that an edit of one does not write to the other.
    KVRAreaStyleInfo* end = page->GetEndAreaPage();
    connect(end->GetCustomStyleCheckBox(), &QCheckBox::stateChanged, this,
            &KVRPropertyDialog::SlotStretchModuanAreaStyleIsCheckChange);
    connect(end, &KVRAreaStyleInfo::SignalAreaStyleVauleChanged, this,
            &KVRPropertyDialog::SlotUpdateStretchMoDuanAreaFeatureByValue);
    connect(end->GetOutlinePage(), &KVRLineStyleInfo::SignalLineStyleVauleChanged, this,
            &KVRPropertyDialog::SlotUpdateStretchModuanAreaOutLineFeatureByValue);
    connect(end, &KVRAreaStyleInfo::SignalNeedBackUpTextureParam, this,
            &KVRPropertyDialog::SlotInitModuanAreaTextureDialog);
    connect(end->GetTexturePictureInfo(), &KVRTexturePictureInfo::SignalTexturePictureValueChanged, this,
            &KVRPropertyDialog::SlotUpdateModuanAreaTextureValue);
    connect(end->GetTexturePictureInfo()->GetCancelButton(), &QPushButton::released, this,
            &KVRPropertyDialog::SlotCancelModuanAreaTextureParam);
}

// Has to run after all polygon pages exist, because it fetches widgets from them. The area page
// and the texture page inside it each listen to SignalSendFeature separately.
void KVRPropertyDialog::WirePolygonPages()
{
    connect(this, &KVRPropertyDialog::SignalSendFeature, m_pAreaStylePage, &KVRAreaStyleInfo::SlotGetFeature);
    connect(this, &KVRPropertyDialog::SignalSendFeature, m_pAreaStylePage->GetTexturePictureInfo(),
            &KVRTexturePictureInfo::SlotGetFeature);
    connect(this, &KVRPropertyDialog::SignalInitExternalInfoWidget, m_pExtremePointPage,
            &KVRPolygonExternalInfoWidget::SlotInitData);
    WireVertexPage();
    // Rows of this table go to the same slot as those of the vertex table, so a change to that
    // slot affects clicks in both.
    QTableWidget* extremeTable = m_pExtremePointPage->GetTable();
    connect(extremeTable, &QTableWidget::cellClicked, this, &KVRPropertyDialog::SlotAddSpaceFeatureCrossIcon);
    connect(extremeTable->verticalHeader(), &QHeaderView::sectionClicked, this,
            &KVRPropertyDialog::SlotAddSpaceFeatureCrossIcon);
    connect(m_pAreaStylePage, &KVRAreaStyleInfo::SignalNeedBackUpTextureParam, this,
            &KVRPropertyDialog::SlotInitAreaTexturePictureValue);
    connect(m_pAreaStylePage->GetTexturePictureInfo()->GetCancelButton(), &QPushButton::released, this,
            &KVRPropertyDialog::SlotCancelTextureParam);
    WireExtrusionPage(true);
}

// Markers and models share the position signals. Only a model has its anchor box connected, hence
// the flag, which has to agree with the mode given to CreatePositionPage.
void KVRPropertyDialog::WirePositionPage(bool bModel)
{
    connect(m_pPositionPage, &KVRPointSapceInfo::SignalLonLatVauleChanged, this,
            &KVRPropertyDialog::SlotUpDateFeatureByValue);
    connect(m_pPositionPage, &KVRPointSapceInfo::SignalHeiValueChanged, this,
            &KVRPropertyDialog::SlotUpdateHeightValueByValue);
    connect(m_pPositionPage->GetHeightModeBox(), QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KVRPropertyDialog::SlotUpDateFeatureElevationMode);
    if (bModel)
        connect(m_pPositionPage->GetAnchorBox(), QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &KVRPropertyDialog::SlotUpDateFeaturePositionAnchor);
}

// Builds the tabs first, then the measurement row and the buttons, and connects last, because the
// wiring reads widgets from the finished pages. The 0 for the extrusion page and the false for its
// wiring both stand for a line.
void KVRPropertyDialog::CreateLinePages()
{
    CreateDescriptionPage();
    CreateVertexPage();
    m_pLineStylePage = new KVRLineStyleInfo(m_pEngine, this);
    m_pLineStylePage->setContentsMargins(10, 10, 10, 10);
    m_pTabWidget->addTab(m_pLineStylePage, QStringLiteral("样式"));
    CreateExtrusionPage(0);
    CreateCameraTab();

    m_pLengthLabel = new QLabel(QStringLiteral("投影长度："), this);
    m_pLengthText = CreateMeasureBox(this);
    m_pMeasureLayout->addWidget(m_pLengthLabel, 0, 0);
    m_pMeasureLayout->addWidget(m_pLengthText, 0, 1);
    AddButtonRow(true, true);
    // The guide box is made for every line dialog; SetUpNewDrawing writes the steps into it.
    LayOut(true, true);

    connect(this, &KVRPropertyDialog::SignalSendFeature, m_pLineStylePage, &KVRLineStyleInfo::SlotGetFeature);
    WireVertexPage();
    WireExtrusionPage(false);
}

// Serves both drawn polygons and rectangles. A rectangle is finished when the dialog opens, so it
// gets no drawing guide and its feature is sent to the pages at once; a drawn polygon is sent by
// FinishDrawing.
void KVRPropertyDialog::CreatePolygonPages(bool bRectangle)
{
    CreateDescriptionPage();
    CreateVertexPage();
    m_pAreaStylePage = new KVRAreaStyleInfo(m_pEngine, this);
    m_pAreaStylePage->setContentsMargins(10, 10, 10, 10);
    m_pTabWidget->addTab(m_pAreaStylePage, QStringLiteral("样式"));
    CreateExtrusionPage(1);
    CreateCameraTab();
    m_pExtremePointPage = new KVRPolygonExternalInfoWidget(m_pEngine, this);
    m_pTabWidget->addTab(m_pExtremePointPage, QStringLiteral("外接信息"));

    m_pLengthLabel = new QLabel(QStringLiteral("投影周长："), this);
    m_pLengthText = CreateMeasureBox(this);
    m_pAreaLabel = new QLabel(QStringLiteral("投影面积："), this);
    m_pAreaText = CreateMeasureBox(this);
    // Perimeter in row 0, area in row 1. A line uses row 0 of the same grid for its length.
    m_pMeasureLayout->addWidget(m_pLengthLabel, 0, 0);
    m_pMeasureLayout->addWidget(m_pLengthText, 0, 1);
    m_pMeasureLayout->addWidget(m_pAreaLabel, 1, 0);
    m_pMeasureLayout->addWidget(m_pAreaText, 1, 1);
    AddButtonRow(true, true);
    LayOut(!bRectangle, true);

    WirePolygonPages();
    // Must follow WirePolygonPages: a signal emitted before its connections exist is lost, and the
    // pages would stay without the feature.
    if (bRectangle) {
        SetWindowAction(EKC::EKEA_SELECT);
        if (m_pFeature)
            m_pFeature->SetHighlight(true);
        emit SignalSendFeature(m_pFeature);
    }
}

// The marker is there already, so the dialog is live as soon as it opens: the pages get the
// feature, it is selected and the window goes to moving it. That is why the row has no move
// button.
void KVRPropertyDialog::CreateMarkerPages()
{
    CreateDescriptionPage();
    CreatePositionPage(1);
    m_pMarkerStylePage = new KVRPointPropertyStyleInfo(m_pEngine, this);
    m_pTabWidget->addTab(m_pMarkerStylePage, QStringLiteral("样式"));
    CreateCameraTab();
    AddButtonRow(true, false);
    LayOut(false, false);

    connect(this, &KVRPropertyDialog::SignalSendFeature, m_pMarkerStylePage,
            &KVRPointPropertyStyleInfo::SlotGetFeature);
    WirePositionPage(false);

    // Sent only after the style page is connected, otherwise that page would miss it.
    emit SignalSendFeature(m_pFeature);
    SelectFeature();
    SetWindowAction(EKC::EKEA_MOVE_FEATURE);
}

// Has no description page, which is why SaveChanges must not read one for a model.
void KVRPropertyDialog::CreateModelPages()
{
    if (QTreeWidgetItem* item = CurrentItem())
        m_pNameEdit->setText(item->text(0));
    m_pModelPathPage = new KVRModelPathInfo(this, m_pEngine);
    m_pTabWidget->addTab(m_pModelPathPage, QStringLiteral("模型路径"));
    CreatePositionPage(2);
    m_pModelStylePage = new KVRModelStyleInfo(this);
    m_pTabWidget->addTab(m_pModelStylePage, QStringLiteral("样式"));
    CreateCameraTab();
    // The stretch goes in before the buttons and so pushes them to the right end of the row.
    m_pButtonLayout->addStretch();
    AddButtonRow(false, false);
    // Both buttons stay off until SlotUpdateModelPath has given the model its file.
    m_pOkButton->setEnabled(false);
    m_pFlyButton->setEnabled(false);
    LayOut(false, false);

    WirePositionPage(true);
    // textChanged also fires when code sets the text, so a value put into one of these five edits
    // after this point changes the model just as typing does.
    connect(m_pModelPathPage->GetPathEdit(), &QLineEdit::textChanged, this, &KVRPropertyDialog::SlotUpdateModelPath);
    connect(m_pModelPathPage->GetRotateXEdit(), &QLineEdit::textChanged, this, &KVRPropertyDialog::SlotRotateModelX);
    connect(m_pModelPathPage->GetRotateYEdit(), &QLineEdit::textChanged, this, &KVRPropertyDialog::SlotRotateModelY);
    connect(m_pModelPathPage->GetRotateZEdit(), &QLineEdit::textChanged, this, &KVRPropertyDialog::SlotRotateModelZ);
    connect(m_pModelPathPage->GetScaleEdit(), &QLineEdit::textChanged, this, &KVRPropertyDialog::SlotZoomModel);
    // clicked comes only from the user, so setting the group box by code neither applies nor
    // removes a style.
    connect(m_pModelStylePage->GetCustomStyleGroup(), &QGroupBox::clicked, this,
            &KVRPropertyDialog::SlotUseCustomStyleChanged);
    connect(m_pModelStylePage->GetColorEdit(), &KVRClickedLineEdit::clicked, this,
            &KVRPropertyDialog::SlotModelStyleColorChanged);
    // Unlike the clicked signals, valueChanged and currentIndexChanged also fire when code changes
    // the boxes, and each time the whole style is applied.
    connect(m_pModelStylePage->GetOpacityBox(), QOverload<int>::of(&QSpinBox::valueChanged), this,
            &KVRPropertyDialog::SlotModelStyleValueChanged);
    connect(m_pModelStylePage->GetDrawModeBox(), QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KVRPropertyDialog::SlotModelStyleValueChanged);
    for (QCheckBox* box : {m_pModelStylePage->GetBothFaceCheckBox(), m_pModelStylePage->GetLightCheckBox(),
                           m_pModelStylePage->GetTextureCheckBox()})
        connect(box, &QCheckBox::clicked, this, &KVRPropertyDialog::SlotModelStyleCheckBoxChanged);

    // The model is selected for moving, yet shown without highlight.
    if (m_pFeature && m_pEngine && m_pEngine->scene) {
        EKC::EKRenderArgs* args = m_pEngine->scene->GetRenderArgs();
        // The feature is in the selection while the window switches to moving and is taken out
        // only afterwards. Clearing earlier would start the move action with nothing selected.
        args->GetRenderSelection()->AddFeature(m_pFeature, 1);
        args->SetEditSelectLocked(true);
        SetWindowAction(EKC::EKEA_MOVE_FEATURE);
        m_pFeature->SetHighlight(false);
        args->GetRenderSelection()->Clear();
    }
}

} // namespace KVR
