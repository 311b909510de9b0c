/*
 * Hands out a constant Qt style sheet as a new QString on each call, keeping no state and applying
 * nothing itself. The rules select by widget type, so they also reach subclasses, while a style
 * sheet set on a widget itself takes precedence, as for the progress bar in KVRWebView. The images
 * are Qt resource paths and show only if those resources are built into the program.
 */
#include "window/kvrapplicationstylesheet.h"

namespace KVR {

QString KVRApplicationStyleSheet()
{
    // The literals are joined without separators, so each piece must bring its own commas,
    // semicolons and braces. Between equally specific rules the later one wins: a selected tree
    // item under the mouse gets #a7daf5, not the hover colour #d7e8f2, because the selected rule
    // follows. The 4px radius is half the 8px bar width, which rounds the handle's ends fully. A
    // closed branch with children shows expanded.png, an open one swcjssl.png.
    static const char kStyleSheet[] =
        "QTreeWidget{background-color:rgb(240,240,240);}"
        "QTreeWidget::item:hover{background-color:#d7e8f2;}"
        "QTreeWidget::item:selected{background-color:#a7daf5;}"
        "QTreeView{outline:0px;}"
        "QTreeWidget::indicator:checked{image: url(:/Images/kvr_icon/sidecolumn/selected.png);}"
        "QTreeWidget::indicator:unchecked{image: url(:/Images/kvr_icon/sidecolumn/unselected.png);}"
        "QTreeWidget::indicator:indeterminate{image: url(:/Images/kvr_icon/sidecolumn/halfselected.png);}"
        "QMenu{background-color:rgb(255,255,255);}"
        "QMenu::item:hover{background-color:#6b9de3;}"
        "QMenu::item:selected{background-color:#6b9de3;}"
        "QScrollBar:vertical{width:8px;background:rgba(0,0,0,0%);margin:0px,0px,0px,0px;padding-top:0px;"
        "padding-bottom:0px;}"
        "QScrollBar::handle:vertical{width:8px;background:rgba(0,0,0,25%);border-radius:4px;min-height:20;}"
        "QScrollBar::handle:vertical:hover{width:8px;background:rgba(0,0,0,50%);border-radius:4px;min-height:20;}"
        "QScrollBar::add-line:vertical{height:0px;width:8px;}"
        "QScrollBar::sub-line:vertical{height:0px;width:8px;}"
        "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:rgba(0,0,0,10%);border-radius:4px;}"
        "QScrollBar:horizontal{height:8px;background:rgba(0,0,0,0%);margin:0px,0px,0px,0px;padding-top:0px;"
        "padding-bottom:0px;}"
        "QScrollBar::handle:horizontal{width:8px;background:rgba(0,0,0,25%);border-radius:4px;min-height:20;}"
        "QScrollBar::handle:horizontal:hover{width:8px;background:rgba(0,0,0,50%);border-radius:4px;min-height:20;}"
        "QScrollBar::add-line:horizontal{height:0px;width:8px;}"
        "QScrollBar::sub-line:horizontal{height:0px;width:8px;}"
        "QScrollBar::add-page:horizontal,QScrollBar::sub-page:horizontal{background:rgba(0,0,0,10%);"
        "border-radius:4px;}"
        "QProgressBar{color:black;font-size:12px;font-weight:normal;font-family:'Microsoft YaHei'; "
        "text-align:center;}"
        "QProgressBar::chunk{background-color: rgb(0, 160, 244);}"
        "QTreeWidget::branch:has-children:!has-siblings:closed,"
        "QTreeWidget::branch:closed:has-children:has-siblings{"
        "background-image:url(:/Images/kvr_icon/sidecolumn/expanded.png);background-repeat:no-repeat;"
        "background-position:center center;}"
        "QTreeWidget::branch:has-children:open{background-image:url(:/Images/kvr_icon/sidecolumn/swcjssl.png);"
        "background-repeat:no-repeat;background-position:center center;}"
        "QTreeWidget::branch:open:has-children:!has-siblings:closed,"
        "QTreeWidget::branch:open:has-children:has-siblings{"
        "background-image:url(:/Images/kvr_icon/sidecolumn/swcjssl.png);background-repeat:no-repeat;"
        "background-position:center center;}";
    // The text is plain ASCII, so the usual local encodings all read it alike; other characters
    // would make the result depend on the system's locale.
    return QString::fromLocal8Bit(kStyleSheet);
}

} // namespace KVR
