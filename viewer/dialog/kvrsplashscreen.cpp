/*
 * Loads the splash picture from the application's Qt resources during construction.
 */
#include "dialog/kvrsplashscreen.h"

#include <QPixmap>

namespace KVR {

KVRSplashScreen::KVRSplashScreen()
    : QSplashScreen(QPixmap())
{
    setPixmap(QPixmap(QStringLiteral(":/Images/kvr_icon/other/splash.png")));
}

} // namespace KVR
