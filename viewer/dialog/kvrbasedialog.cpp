/*
 * Gives dialogs a common frameless window with its own title row, close button, rounded corners
 * and dragging by mouse. Derived classes set a title and append their content under the title line
 * with AddContentLayout(). The close button and reject() both lead to close(), and closeEvent()
 * lets BeforeClose() decide whether the window may go. Once closed, the dialog is deleted.
 */
#include "dialog/kvrbasedialog.h"

#include "widget/kvrkitstyle.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace KVR {

KVRBaseDialog::KVRBaseDialog(QWidget* parent)
    : QDialog(parent)
    , m_backgroundColor(236, 236, 236, 255)
{
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(QString::fromLatin1(KVRKitStyle::BaseFont));
    // The dialog filters its own events, so that setWindowTitle() also reaches the title label.
    // The filter writes to m_pTitleLabel, so no window title may be set before that label exists.
    installEventFilter(this);

    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, QBrush(m_backgroundColor, Qt::SolidPattern));
    setPalette(pal);

    m_pTitleLabel = new QLabel(this);
    m_pTitleLabel->setAlignment(Qt::AlignCenter);
    m_pTitleLabel->setStyleSheet(QString::fromLatin1(KVRKitStyle::DialogTitleLabel));
    m_pTitleLabel->setFixedHeight(28);

    m_pCloseButton = new QPushButton(this);
    m_pCloseButton->setCursor(Qt::PointingHandCursor);
    m_pCloseButton->setToolTip(QStringLiteral("关闭"));
    m_pCloseButton->setStyleSheet(QString::fromLatin1(KVRKitStyle::DialogCloseButton));
    m_pCloseButton->setIcon(QIcon(QStringLiteral(":/Images/kvr_icon/style/close.png")));
    m_pCloseButton->setIconSize(QSize(28, 28));
    m_pCloseButton->setFixedSize(28, 28);

    m_pTitleLayout = new QHBoxLayout();
    m_pTitleLayout->addWidget(m_pTitleLabel);
    m_pTitleLayout->addWidget(m_pCloseButton);
    m_pTitleLayout->setContentsMargins(0, 0, 0, 0);
    m_pTitleLayout->setSpacing(0);

    m_pTitleLine = new QFrame(this);
    m_pTitleLine->setFrameShape(QFrame::HLine);
    m_pTitleLine->setContentsMargins(0, 0, 0, 0);
    m_pTitleLine->setStyleSheet(QString::fromLatin1(KVRKitStyle::SeparatorLine));

    m_pMainLayout = new QVBoxLayout();
    m_pMainLayout->addLayout(m_pTitleLayout);
    m_pMainLayout->addWidget(m_pTitleLine);
    m_pMainLayout->setContentsMargins(0, 0, 0, 0);
    m_pMainLayout->setSpacing(0);
    setLayout(m_pMainLayout);

    connect(m_pCloseButton, &QPushButton::clicked, this, &QWidget::close);
}

KVRBaseDialog::~KVRBaseDialog() = default;

// Contents stack downwards in the order of the calls. The main layout takes ownership, so the
// layout passed in must not already belong to another layout or widget.
void KVRBaseDialog::AddContentLayout(QLayout* layout)
{
    m_pMainLayout->addLayout(layout, 0);
}

void KVRBaseDialog::SetTitle(const QString& text)
{
    m_pTitleLabel->setText(text);
}

void KVRBaseDialog::SetTitleLineVisible(bool visible)
{
    m_pTitleLine->setVisible(visible);
}

bool KVRBaseDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowTitleChange && watched->isWidgetType()) {
        m_pTitleLabel->setText(static_cast<QWidget*>(watched)->windowTitle());
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// Escape comes here and is sent through close(), so that BeforeClose() is asked; the base version
// would hide the dialog without asking.
void KVRBaseDialog::reject()
{
    close();
}

void KVRBaseDialog::SetDialogType(int)
{
}

void KVRBaseDialog::SetHelpUrl(const QString&)
{
}

void KVRBaseDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_bDragging = true;
    // The offset from the window's corner to the pointer stays constant during a drag. With the
    // window at (100, 50) and a press at (130, 60) it is (30, 10), so moving the pointer to (200,
    // 90) puts the window at (170, 80).
    m_dragOffset = event->globalPos() - pos();
}

void KVRBaseDialog::mouseReleaseEvent(QMouseEvent*)
{
    m_bDragging = false;
}

void KVRBaseDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bDragging)
        move(event->globalPos() - m_dragOffset);
}

// The mask has to be rebuilt at each new size, since an old one would cut off the part of the
// window that was added.
void KVRBaseDialog::resizeEvent(QResizeEvent* event)
{
    // The grey fill counts as clear in a one-bit mask; the black rounded rectangle is kept.
    QBitmap bitmap(event->size());
    bitmap.fill(m_backgroundColor);
    {
        // The inner block ends the painter before setMask() reads the bitmap.
        QPainter painter(&bitmap);
        painter.setBrush(QBrush(Qt::black, Qt::SolidPattern));
        painter.drawRoundedRect(bitmap.rect(), 4, 4, Qt::AbsoluteSize);
    }
    setMask(bitmap);
    QWidget::resizeEvent(event);
    event->accept();
}

void KVRBaseDialog::closeEvent(QCloseEvent* event)
{
    // A refusal leaves the dialog open. QDialog::closeEvent() is not called, because it would call
    // reject(), which here leads back to close(). Closing this way therefore does not set a result
    // code.
    event->setAccepted(BeforeClose());
}

} // namespace KVR
