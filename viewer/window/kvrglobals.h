#pragma once

#include <QString>

#include "ekpoint.h"

namespace KVR {

// Process-wide values of the viewer, set once at start.
extern QString g_strViewerVersion;
extern QString g_strEngineVersion;
// The login token of the signed-in user; empty when nobody is logged in.
extern QString g_strUserToken;
// Login state: whether a user is logged in, and the account and password of the current or
// remembered user (the password in memory only).
extern bool g_bLoggedIn;
extern QString g_strUserName;
extern QString g_strPassword;
// Where the last right click on the globe hit (longitude, latitude, height).
extern EKC::EKPoint3d g_pntRightMenuPosition;

// User options applied at start (see KVREngine::InitUserOptionsSet).
extern bool g_bAutoBackup;
extern double g_dMaxVisibleDistance;
extern bool g_bShowVideoCardTips;
extern bool g_bIndexContourVisible;
extern bool g_bIntermediateContourVisible;
extern bool g_bHalfIntervalContourVisible;
extern bool g_bExtraContourVisible;

} // namespace KVR
