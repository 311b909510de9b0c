#pragma once

#include <QSplashScreen>

namespace KVR {

// The picture shown while the main window is being built.
class KVRSplashScreen : public QSplashScreen
{
    Q_OBJECT

public:
    KVRSplashScreen();
};

} // namespace KVR
