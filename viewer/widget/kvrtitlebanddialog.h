#pragma once

#include "widget/dropshadowwidget.h"

#include <QString>

class QHBoxLayout;
class QLabel;
class QLayout;
class QPushButton;

namespace KVR {

// The cloud dialogs' frame: the drop-shadow panel with a blue title band across its top, and
// the parts their layouts share.
class KVRTitleBandDialog : public DropShadowWidget
{
    Q_OBJECT

public:
    explicit KVRTitleBandDialog(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

    // The title row: the title ("TitleLabel") and a close button ("CloseButton") that closes
    // the dialog; either widget is handed out when asked for.
    QHBoxLayout* MakeTitleRow(const QString& strTitle, QLabel** ppTitleLabel = nullptr,
                              QPushButton** ppCloseButton = nullptr);
    // The folder choice frame: title row, middle part and the confirm button
    // ("SelectCloudDataButton") centred below, in a fixed 480 x 350 dialog; returns the button.
    QPushButton* LayOutFolderChoice(QHBoxLayout* pTitleRow, QLayout* pMiddle, const QString& strButtonText);
    // The style all cloud dialogs start from: fonts, the white title, transparent buttons.
    static QString BaseStyleSheet();
    // The style of the grey action button of that object name, nWidth pixels wide.
    static QString ActionButtonStyle(const char* szObjectName, int nWidth);
    // The style of the folder trees and item lists: bordered, 25 pixel rows, blue hover and selection.
    static QString FolderViewStyle();
    // The style of the 30 pixel line edits.
    static QString LineEditStyle();
};

} // namespace KVR
