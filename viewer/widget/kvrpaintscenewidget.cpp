/*
 * Builds the texture painting panel once, with the controls of every paint type, and then shows or
 * hides rows as the type changes. SetPaintType picks the type, and GetPaintSceneParam later copies
 * that type's inputs into the caller's parameter struct. The two must agree on which controls
 * belong to which type, because a hidden control keeps its old value. Texture choices take a
 * separate path: SlotSelectTexture files the path under the clicked button and TexturePath looks
 * it up again. Call SetPaintType before showing the panel; until then no row is hidden and the
 * guide is empty.
 */
#include "widget/kvrpaintscenewidget.h"

#include "dialog/kvrprompt.h"
#include "model/kvrpaintscenemodel.h"
#include "widget/kvrenteredlineedit.h"

#include "ekfile.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace KVR {

namespace {

// SetPaintType appends this to the guide of whichever type is chosen. The leading blank line
// separates it from the numbered steps.
const char* const kNote = "\n\n注意：当前只有kml和zgd图层支持保存贴图。请在kml或者zgd图层下进行场景绘制。"
                          "可以通过新建图层创建一个kml或者zgd图层。";

// Both texts are UTF-8 and must go through QString::fromUtf8 before display.
struct PaintTypeText
{
    const char* guide;
    const char* name;
};

// Indexed directly by paint type, so the order road, ground, facade, building has to match the
// values in KVRPaintSceneModel.
const PaintTypeText kTypes[4] = {
    {"绘制道路工具：\n\n1、点击贴图图片可以选择贴图材质；\n2、设置道路宽度；\n3、贴图横向和纵向为贴图重复的条件；"
     "\n4、直接在地图区左键沿道路中心线绘制绘制；\n5、双击左键结束绘制得到带贴图道路。",
     "未命名道路"},
    {"绘制地面工具：\n\n1、选择贴图图片；\n2、贴图横向和纵向为贴图重复的条件；\n3、直接在地图区左键绘制；"
     "\n4、双击左键结束绘制得到带贴图地面。",
     "未命名地面"},
    {"绘制立面工具：\n\n1、选择贴图图片；\n2、设置立面高度；\n3、贴图横向和纵向为贴图重复的条件；"
     "\n4、直接在地图区左键绘制；\n5、双击左键结束绘制得到带贴图立面。",
     "未命名立面"},
    {"绘制建筑工具：\n\n1、选择贴图图片；\n2、设置建筑高度；\n3、贴图横向和纵向为贴图重复的条件；"
     "\n4、直接在地图区左键绘制；\n5、双击左键结束绘制得到带贴图建筑。",
     "未命名建筑"},
};

const char* const kStyleSheet =
    "QWidget{font-size:13px;font-family:'Microsoft YaHei';color:#666666;}"
    "QTextEdit,QLineEdit{background-color:white;border:1px solid #828790;color:#555555;}"
    "QLineEdit{max-height:16px;}"
    "QPushButton{background-color:white;border:1px solid #bcbcbc;border-radius:3px;min-width:60px;min-height:19px;}"
    "QPushButton:hover,QPushButton:checked{color:white;background-color:#0187ff;border:none;border-radius:3px;"
    "min-width:70px;min-height:23px;}";

KVREnteredLineEdit* NumberEdit(const QString& text, QWidget* parent)
{
    auto* edit = new KVREnteredLineEdit(text, parent);
    auto* validator = new QDoubleValidator(edit);
    validator->setBottom(0.0);
    edit->setValidator(validator);
    return edit;
}

} // namespace

KVRPaintSceneWidget::KVRPaintSceneWidget(QWidget* parent)
    : QWidget(parent)
    , m_pNameEdit(new KVREnteredLineEdit(this))
    , m_pHeightModeLabel(new QLabel(QStringLiteral("高度模式"), this))
    , m_pHeightModeCombo(new QComboBox(this))
    , m_pGuideText(new QTextEdit(this))
{
    // Closing the panel destroys it together with its child controls, so pointers obtained from
    // the getters must not be used after a close.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* sizes = new QGridLayout;
    sizes->setHorizontalSpacing(10);
    sizes->setVerticalSpacing(6);
    sizes->addWidget(new QLabel(QStringLiteral("对象名称"), this), 0, 0);
    sizes->addWidget(m_pNameEdit, 0, 1, 1, 2);
    // Ground has neither width nor height, so it gets no entry: its slot in m_pSizeEdits stays
    // null, GetSizeEdit returns null for it and its m_sizeRows list stays empty.
    const struct {
        int type;
        const char* label;
    } sizeRows[] = {{KVRPaintSceneModel::PaintRoad, "道路宽度"},
                    {KVRPaintSceneModel::PaintFacade, "立面高度"},
                    {KVRPaintSceneModel::PaintBuilding, "建筑高度"}};
    // Row 0 holds the name. The three size rows each get a grid row of their own, and hidden ones
    // take up no space.
    int row = 1;
    for (const auto& r : sizeRows) {
        auto* label = new QLabel(QString::fromUtf8(r.label), this);
        m_pSizeEdits[r.type] = NumberEdit(QStringLiteral("2"), this);
        auto* unit = new QLabel(QStringLiteral("m"), this);
        sizes->addWidget(label, row, 0);
        sizes->addWidget(m_pSizeEdits[r.type], row, 1);
        sizes->addWidget(unit, row, 2);
        // Label, edit and unit are kept together so that SetPaintType can hide the whole row, not
        // just the edit.
        m_sizeRows[r.type] = {label, m_pSizeEdits[r.type], unit};
        ++row;
    }

    auto* textures = new QHBoxLayout;
    textures->setSpacing(10);
    textures->setAlignment(Qt::AlignLeft);
    textures->addWidget(new QLabel(QStringLiteral("选择贴图"), this));
    // Same order as TextureIndex, since the loop index becomes the texture index.
    const char* const buttonTexts[TextureCount] = {"点击选择\n道路贴图", "点击选择\n地面贴图", "点击选择\n立面贴图",
                                                   "点击选择\n顶面贴图", "点击选择\n侧面贴图"};
    for (int i = 0; i < TextureCount; ++i) {
        m_pTextureButtons[i] = new QPushButton(QString::fromUtf8(buttonTexts[i]), this);
        m_pTextureButtons[i]->setFixedSize(70, 70);
        // The five buttons share one slot, which tells them apart by the signal's sender.
        connect(m_pTextureButtons[i], &QPushButton::clicked, this, &KVRPaintSceneWidget::SlotSelectTexture);
        textures->addWidget(m_pTextureButtons[i]);
    }

    auto* repeats = new QGridLayout;
    // Column 3 holds no widget and separates the two repeat sizes of a row.
    repeats->setColumnMinimumWidth(3, 10);
    const char* const repeatLabels[TextureCount][2] = {{"贴图横向", "贴图纵向"}, {"贴图横向", "贴图纵向"},
                                                       {"贴图横向", "贴图纵向"}, {"顶贴横向", "顶贴纵向"},
                                                       {"侧帖横向", "侧帖纵向"}};
    for (int i = 0; i < TextureCount; ++i) {
        // Roof and wall, the two building textures, start with a repeat of 5 m; road, ground and
        // facade start with 2 m.
        const QString value = i >= RoofTexture ? QStringLiteral("5") : QStringLiteral("2");
        for (int axis = 0; axis < 2; ++axis) {
            auto* label = new QLabel(QString::fromUtf8(repeatLabels[i][axis]), this);
            m_pRepeatEdits[i][axis] = NumberEdit(value, this);
            auto* unit = new QLabel(QStringLiteral("m"), this);
            // Each axis fills three columns and the gap takes one: axis 0 uses columns 0 to 2,
            // axis 1 uses 4 to 6.
            const int column = axis * 4;
            repeats->addWidget(label, i, column);
            repeats->addWidget(m_pRepeatEdits[i][axis], i, column + 1);
            repeats->addWidget(unit, i, column + 2);
            m_repeatRows[i] << label << m_pRepeatEdits[i][axis] << unit;
        }
    }

    auto* heightMode = new QHBoxLayout;
    // The item index itself is what GetPaintSceneParam stores as nHeightMode, so reordering the
    // items changes the meaning of the result.
    m_pHeightModeCombo->addItems({QStringLiteral("海拔高度"), QStringLiteral("紧贴地表")});
    heightMode->addWidget(m_pHeightModeLabel);
    heightMode->addWidget(m_pHeightModeCombo);
    heightMode->addStretch();

    m_pGuideText->setReadOnly(true);
    m_pGuideText->setMinimumHeight(220);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sizes);
    layout->addLayout(textures);
    layout->addLayout(repeats);
    layout->addLayout(heightMode);
    layout->addWidget(m_pGuideText);
    setStyleSheet(QString::fromUtf8(kStyleSheet));
}

// Switches the visible controls to the given type and resets the name to that type's default, even
// if the type is unchanged. Sizes and chosen textures survive the switch.
void KVRPaintSceneWidget::SetPaintType(int nType)
{
    // The value indexes four-element arrays below, so anything outside 0 to 3 leaves the panel as
    // it was.
    if (nType < 0 || nType > 3)
        return;
    m_nPaintType = nType;
    m_pGuideText->setPlainText(QString::fromUtf8(kTypes[nType].guide) + QString::fromUtf8(kNote));
    m_pNameEdit->setText(QString::fromUtf8(kTypes[nType].name));
    // With the default name selected and focused, the first typed character replaces it.
    m_pNameEdit->selectAll();
    m_pNameEdit->setFocus();

    // For ground every comparison hits an empty list or fails, so no size row remains visible.
    for (int type = 0; type < 4; ++type)
        for (QWidget* widget : m_sizeRows[type])
            widget->setVisible(type == nType);
    // A building needs two textures, roof and wall; the other types use one each. For facade, for
    // example, just button 2 and repeat row 2 stay visible.
    const QList<int> shown = nType == KVRPaintSceneModel::PaintRoad     ? QList<int>{RoadTexture}
                             : nType == KVRPaintSceneModel::PaintGround ? QList<int>{GroundTexture}
                             : nType == KVRPaintSceneModel::PaintFacade ? QList<int>{FacadeTexture}
                                                                        : QList<int>{RoofTexture, WallTexture};
    for (int i = 0; i < TextureCount; ++i) {
        m_pTextureButtons[i]->setVisible(shown.contains(i));
        for (QWidget* widget : m_repeatRows[i])
            widget->setVisible(shown.contains(i));
    }
    m_pHeightModeLabel->setVisible(nType == KVRPaintSceneModel::PaintGround);
    m_pHeightModeCombo->setVisible(nType == KVRPaintSceneModel::PaintGround);
}

// Gives an empty string while no picture has been chosen for that button.
QString KVRPaintSceneWidget::TexturePath(int nIndex) const
{
    return m_textures.value(m_pTextureButtons[nIndex]);
}

float KVRPaintSceneWidget::Repeat(int nIndex, int nAxis) const
{
    return float(m_pRepeatEdits[nIndex][nAxis]->text().toDouble());
}

// Fills in the name and the fields of the current type. Other fields are left untouched, so a
// reused struct keeps what an earlier type wrote there.
void KVRPaintSceneWidget::GetPaintSceneParam(KVRPaintSceneParam& param) const
{
    param.strName = m_pNameEdit->text();
    switch (m_nPaintType) {
    case KVRPaintSceneModel::PaintRoad:
        param.dRoadWidth = m_pSizeEdits[KVRPaintSceneModel::PaintRoad]->text().toDouble();
        param.strTexture = TexturePath(RoadTexture);
        param.fUSize = Repeat(RoadTexture, 0);
        param.fVSize = Repeat(RoadTexture, 1);
        break;
    case KVRPaintSceneModel::PaintGround:
        param.strTexture = TexturePath(GroundTexture);
        param.fUSize = Repeat(GroundTexture, 0);
        param.fVSize = Repeat(GroundTexture, 1);
        // Height mode is read for ground alone, matching the one type for which the combo is
        // shown.
        param.nHeightMode = m_pHeightModeCombo->currentIndex();
        break;
    case KVRPaintSceneModel::PaintFacade:
        param.dFacadeHeight = m_pSizeEdits[KVRPaintSceneModel::PaintFacade]->text().toDouble();
        param.strTexture = TexturePath(FacadeTexture);
        param.fUSize = Repeat(FacadeTexture, 0);
        param.fVSize = Repeat(FacadeTexture, 1);
        break;
    // The roof picture goes into strTexture and the wall picture into strSecondTexture. Their
    // repeat sizes have fields of their own, so fUSize and fVSize are not set here.
    case KVRPaintSceneModel::PaintBuilding:
        param.dBuildingHeight = m_pSizeEdits[KVRPaintSceneModel::PaintBuilding]->text().toDouble();
        param.strTexture = TexturePath(RoofTexture);
        param.strSecondTexture = TexturePath(WallTexture);
        param.fRoofUSize = Repeat(RoofTexture, 0);
        param.fRoofVSize = Repeat(RoofTexture, 1);
        param.fWallUSize = Repeat(WallTexture, 0);
        param.fWallVSize = Repeat(WallTexture, 1);
        break;
    default:
        break;
    }
}

void KVRPaintSceneWidget::SlotSelectTexture()
{
    // The cast gives null when the slot is called directly and not through a button's signal.
    auto* button = qobject_cast<QAbstractButton*>(sender());
    if (!button)
        return;
    // The folder name is appended without a separator, which relies on the application path ending
    // in one.
    const QString folder = QString::fromLocal8Bit(EKC::EKFile::GetAppPath().Cstr()) + QStringLiteral("Resource/贴图/");
    const QString path = KVRPrompt::GetOpenFileName(
        this, QStringLiteral("打开"), folder,
        QStringLiteral("Files(*.png *.jpg *.jpeg *.bmp *.gif *.tga);;(*.png);;(*.jpg);;(*.jpeg);;(*.bmp);;(*.gif);;"
                       "(*.tga);;All files(*.*)"));
    // A cancelled dialog keeps the texture chosen earlier.
    if (path.isEmpty())
        return;
    // The caption is removed so that the picture, sized like the 70 x 70 button, can fill it.
    button->setText(QString());
    button->setIcon(QIcon(path));
    button->setIconSize(QSize(70, 70));
    // A second choice on the same button replaces the first.
    m_textures[button] = path;
}

} // namespace KVR
