/*
 * Lets the user pick a multiple and a target file, then has the scene render the view off-screen
 * at that size. The constructor reads the viewport size once for the labels, and the combo slot
 * recomputes the output label from it. Choosing a path stores it in m_strTargetPath, which the OK
 * slot requires before it does anything else. The rendering itself goes through m_output, a
 * replaceable function that defaults to the scene's own output.
 */
#include "dialog/kvroutputhighpicture.h"

#include "dialog/kvrprompt.h"
#include "engine/kvrengine.h"
#include "tool/kvrfiletool.h"
#include "tool/kvrlastopenfilepath.h"
#include "widget/kvrcombobox.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrlabel.h"
#include "widget/kvrpushbutton.h"

#include "ekviewport.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <initializer_list>

using namespace EKC;

namespace KVR {
namespace {

// The stretch at the end takes up the spare width, so the widgets stay packed to the left. Row and
// widgets have no parent yet; they get one when the finished layout is installed in the dialog.
QHBoxLayout* Row(std::initializer_list<QWidget*> widgets)
{
    auto* pRow = new QHBoxLayout();
    for (QWidget* widget : widgets)
        pRow->addWidget(widget);
    pRow->addStretch();
    return pRow;
}

} // namespace

KVROutputHighPicture::KVROutputHighPicture(KVREngine* engine, QWidget* parent)
    : KVRBaseDialog(parent)
    , m_pEngine(engine)
{
    // Passing null installs the default output, which reads m_pEngine->scene, so the engine must
    // be valid from the start.
    SetOutputFunc(nullptr);

    m_pCurrentSizeLabel = new KVRLabel();
    m_pOutputSizeLabel = new KVRLabel();
    m_pMultipleCombo = new KVRComboBox();
    m_pMultipleCombo->setFixedWidth(102);
    // Each item carries its multiple as data, so the slots read the number from there and not from
    // the text or the row.
    for (int multiple = 1; multiple <= 5; ++multiple)
        m_pMultipleCombo->addItem(QString::number(multiple), multiple);
    m_pMultipleCombo->addItem(QStringLiteral("自定义"), 9999);
    // Only the first two multiples are offered for now.
    for (int row = 2; row < m_pMultipleCombo->count(); ++row)
        m_pMultipleCombo->DisableItem(row);
    // Selected before the signal is connected below, so the size slot does not run while the
    // window size is still zero.
    m_pMultipleCombo->setCurrentIndex(m_pMultipleCombo->findData(1));

    m_pPathEdit = new KVREnteredLineEdit();
    // The target is always the chosen file; the edit only shows it.
    m_pPathEdit->setReadOnly(true);
    m_pPathButton = new KVRPushButton(QStringLiteral("..."));
    m_pPathButton->setToolTip(QStringLiteral("选择输出路径"));
    m_pOkButton = new KVRPushButton(QStringLiteral("确定"));
    m_pCancelButton = new KVRPushButton(QStringLiteral("取消"));

    auto* pMain = new QVBoxLayout();
    pMain->setContentsMargins(20, 10, 20, 10);
    pMain->setSpacing(10);
    pMain->addLayout(Row({new KVRLabel(QStringLiteral("当前窗口的长宽: ")), m_pCurrentSizeLabel,
        new KVRLabel(QStringLiteral("像素"))}));
    pMain->addLayout(Row({new KVRLabel(QStringLiteral("图片大小: ")), m_pMultipleCombo,
        new KVRLabel(QStringLiteral("倍窗口"))}));
    pMain->addLayout(Row({new KVRLabel(QStringLiteral("输出图片的长宽: ")), m_pOutputSizeLabel,
        new KVRLabel(QStringLiteral("像素"))}));
    pMain->addLayout(Row({new KVRLabel(QStringLiteral("输出路径: ")), m_pPathEdit, m_pPathButton}));
    auto* pButtons = new QHBoxLayout();
    pButtons->addStretch();
    pButtons->addWidget(m_pOkButton);
    pButtons->addSpacing(10);
    pButtons->addWidget(m_pCancelButton);
    pButtons->addStretch();
    pMain->addLayout(pButtons);
    AddContentLayout(pMain);

    // Without a viewport both sizes stay 0 and the labels show "0*0".
    if (EKViewport* pViewport = m_pEngine->scene->GetViewport()) {
        m_nWidth = pViewport->GetActualWidth();
        m_nHeight = pViewport->GetActualHeight();
    }
    m_pCurrentSizeLabel->setText(SizeText(m_nWidth, m_nHeight));
    m_pOutputSizeLabel->setText(SizeText(m_nWidth, m_nHeight));

    setWindowTitle(QStringLiteral("高清截屏"));
    setFixedSize(280, 200);

    connect(m_pPathButton, &QPushButton::released, this, &KVROutputHighPicture::SlotGetSaveDir);
    connect(m_pOkButton, &QPushButton::released, this, &KVROutputHighPicture::SlotOutPutHighPic);
    connect(m_pCancelButton, &QPushButton::released, this, &QWidget::close);
    // QOverload picks the int version, as currentIndexChanged may also exist with a QString
    // argument.
    connect(m_pMultipleCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &KVROutputHighPicture::SlotOutPutSizeTextChanged);
}

void KVROutputHighPicture::SetOutputFunc(OutputFunc func)
{
    if (func) {
        m_output = std::move(func);
        return;
    }
    // The lambda holds the scene pointer of this moment, not the dialog or the engine. If the
    // engine got another scene, this function would have to be called again.
    EKGlobe3DScene* pScene = m_pEngine->scene;
    m_output = [pScene](EKViewport* viewport, bool flag, int width, int height, const EKString& path,
                   EKGlobe3DScene::HighPicProgressFunc progress, int64_t context, int last) {
        return pScene->OutputHighPic(viewport, flag, width, height, path, progress, context, last);
    };
}

QString KVROutputHighPicture::SizeText(int width, int height)
{
    return QString::number(width) + "*" + QString::number(height);
}

void KVROutputHighPicture::SlotOutPutSizeTextChanged(int nIndex)
{
    // For a window of 800 by 600 and the multiple 2 the label becomes "1600*1200". An index of -1
    // yields an invalid variant, hence a multiple of 0.
    const int multiple = m_pMultipleCombo->itemData(nIndex).toInt();
    m_pOutputSizeLabel->setText(SizeText(multiple * m_nWidth, multiple * m_nHeight));
}

void KVROutputHighPicture::SlotGetSaveDir()
{
    m_strTargetPath = KVRPrompt::GetSaveFileName(this, QStringLiteral("高清截屏路径"), GetLastOpenFilePath(),
        QStringLiteral("(*.png);;(*.jpg);;(*.jpeg);;(*.bmp)"));
    if (m_strTargetPath.isEmpty())
        return;
    // Reached only with a real choice, so cancelling does not overwrite the remembered path with
    // an empty one.
    SetLastOpenFilePath(m_strTargetPath);
    m_pPathEdit->setText(m_strTargetPath);
}

void KVROutputHighPicture::SlotOutPutHighPic()
{
    // Checked before the operation is recorded, so an attempt without a target leaves no record.
    if (m_strTargetPath.isEmpty()) {
        KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("请选择输出路径"));
        return;
    }
    emit SignalRecordUserOperation(QStringLiteral("0146"), QString(), QString());

    const EKString path(m_strTargetPath.toLocal8Bit().constData());
    const int multiple = m_pMultipleCombo->currentData().toInt();
    // The size is read again because the view may have been resized since the dialog opened; the
    // sizes from the constructor serve only when there is no viewport. The picture can therefore
    // differ from the size on the label.
    EKViewport* pViewport = m_pEngine->scene->GetViewport();
    const int width = pViewport ? pViewport->GetActualWidth() : m_nWidth;
    const int height = pViewport ? pViewport->GetActualHeight() : m_nHeight;
    // No progress callback is passed. A false result keeps the dialog open, so the user can try a
    // smaller multiple.
    if (!m_output(pViewport, false, multiple * width, multiple * height, path, nullptr, 0, -1)) {
        KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("系统暂不支持这么大的图"));
        return;
    }

    // The code below still uses the dialog, as parent of the box and for the path, so accept()
    // must not destroy it at once.
    accept();
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("注意"), QStringLiteral("高分辨率图片保存成功！"),
        QMessageBox::Yes | QMessageBox::No, this);
    // The standard buttons are only relabelled: Yes opens the folder and No merely confirms, so
    // the comparison below is with the Yes button.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("打开所在文件夹"));
    box.button(QMessageBox::No)->setText(QStringLiteral("确定"));
    box.setDefaultButton(QMessageBox::Yes);
    if (KVRPrompt::Exec(box) == box.button(QMessageBox::Yes))
        QDesktopServices::openUrl(QUrl::fromLocalFile(KVRFileTool::GetFileDir(m_pPathEdit->text())));
    close();
}

} // namespace KVR
