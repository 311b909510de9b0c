#pragma once

#include <QString>

namespace KVR {

// The graphics-card tip of the start-up for the number of cards, the OpenGL version text and the
// card type text; empty when no rule applies.
QString VideoCardTip(int nCount, const QString& strVersion, const QString& strCardType);
// The text of the tips dialog: the tips that are not empty, the graphics-card tip first, one per line.
QString JoinStartTips(const QString& strVideoCardTip, const QString& strOSTip);

} // namespace KVR
