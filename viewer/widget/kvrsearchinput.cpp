/*
 * Builds the input row and the status label for search pages as plain Qt widgets. The functions
 * only create, style and arrange: they connect no signals, so showing the clear button and
 * reacting to clicks is up to the caller. The widgets belong to the given parent, while the row
 * layout has no owner until the caller puts it into another layout.
 */
#include "widget/kvrsearchinput.h"

#include "widget/autocompletelineedit.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

namespace KVR {

namespace {

// The picture is a style sheet background, which Qt does not scale, so an image larger than the
// fixed 22 by 22 pixels is cut off.
QPushButton* ImageButton(const QString& strImagePath, const QString& strTip, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setToolTip(strTip);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(22, 22);
    button->setStyleSheet(
        QStringLiteral("QPushButton{border:0px;background-image:url(%1);background-repeat:no-repeat;}").arg(strImagePath));
    return button;
}

} // namespace

KVRSearchInputRow NewSearchInputRow(const QString& strObjectName, const QString& strIconPath, QWidget* parent)
{
    KVRSearchInputRow parts;
    parts.input = new AutoCompleteLineEdit(QStringList(), parent);
    parts.input->setObjectName(strObjectName);
    parts.input->setFocusPolicy(Qt::ClickFocus);
    // Starting from the current policy keeps the edit's vertical behaviour; only the horizontal
    // part changes, so the edit takes the width the fixed-size buttons leave.
    QSizePolicy policy = parts.input->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Expanding);
    policy.setHorizontalStretch(1);
    parts.input->setSizePolicy(policy);
    // The selector must match the object name set above, so the name has to be a valid style sheet
    // identifier: "keyEdit" gives "#keyEdit{...}". Selecting by name also keeps the border and
    // icon off the child button.
    parts.input->setStyleSheet(QStringLiteral("#%1{background-image:url(%2);background-repeat:no-repeat;"
                                              "border:1px solid gray;background-position:left center;}")
                                   .arg(strObjectName, strIconPath));
    // Keeps typed text clear of the icon painted at the left edge.
    parts.input->setTextMargins(16, 0, 0, 0);
    parts.clearButton = new QPushButton(parts.input);
    parts.clearButton->setIcon(QIcon(QStringLiteral(":/Images/kvr_icon/sidecolumn/close.png")));
    parts.clearButton->setStyleSheet(QStringLiteral("QPushButton{border:0px;}"));
    parts.clearButton->setFixedSize(15, 15);
    parts.clearButton->setCursor(Qt::PointingHandCursor);
    // An explicit hide keeps the button invisible when the parent is shown, until code calls show
    // on it.
    parts.clearButton->hide();
    // A layout on the edit itself holds the button inside it; the stretch pushes it to the right
    // end.
    auto* inside = new QHBoxLayout(parts.input);
    inside->setContentsMargins(0, 2, 2, 0);
    inside->addStretch();
    inside->addWidget(parts.clearButton);

    parts.searchButton = ImageButton(QStringLiteral(":/Images/kvr_icon/sidecolumn/search.png"), QStringLiteral("搜索"), parent);
    parts.saveButton = ImageButton(QStringLiteral(":/Images/kvr_icon/sidecolumn/save.png"), QStringLiteral("保存"), parent);
    parts.row = new QHBoxLayout;
    parts.row->addWidget(parts.input);
    parts.row->addWidget(parts.searchButton);
    parts.row->addWidget(parts.saveButton);
    return parts;
}

QLabel* NewSearchStatusLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The QWidget selector also matches QLabel, which derives from it.
    label->setStyleSheet(QStringLiteral("QWidget{background-color:rgb(240,240,240);}"));
    return label;
}

} // namespace KVR
