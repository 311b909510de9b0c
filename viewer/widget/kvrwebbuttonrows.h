#pragma once

#include "tool/kvroptionsconfigtool.h"

#include <QList>
#include <QString>

#include <vector>

namespace KVR {

class KVRRibbonButton;
class KVRRibbonTabWidget;

// One button of a tab whose pages live in the remote web address list. The key is the button's
// object name and names its entry; buttons without a key open a dialog instead. The usage code
// follows the text.
struct KVRWebButtonRow
{
    const char* group;
    const char* text;
    const char* icon; // below ":/Images/kvr_icon/"
    bool menuStyle;
    const char* toolTip; // empty for none
    const char* key;     // empty for none
    const char* code;
};

using KVRWebButtonRows = std::vector<KVRWebButtonRow>;

// Adds the rows' buttons to the tab in row order, opening a new group wherever the group title
// changes, and finishes the groups. Returns the buttons in row order.
QList<KVRRibbonButton*> AddWebButtonRows(KVRRibbonTabWidget* pTab, const KVRWebButtonRows& rows);

// Opens the page of the button's key and returns the usage code of its text (empty for a text
// not among the rows). The list is fetched while it is empty, so a failed fetch is tried again
// on the next click; the first entry of that name gives the address, which is opened only when
// it is an http or https address.
QString OpenWebButtonPage(QList<KVRWebUrlItem>& list, const KVRWebButtonRows& rows, const KVRRibbonButton& button);

} // namespace KVR
