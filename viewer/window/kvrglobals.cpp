/*
 * Defines the viewer's shared variables with the values they hold until other code changes them;
 * no lock guards them, so threads sharing them must coordinate themselves.
 */
#include "window/kvrglobals.h"

namespace KVR {

QString g_strViewerVersion;
QString g_strEngineVersion;
QString g_strUserToken;
bool g_bLoggedIn = false;
QString g_strUserName;
QString g_strPassword;
EKC::EKPoint3d g_pntRightMenuPosition(0.0, 0.0, 0.0);

bool g_bAutoBackup = true;
double g_dMaxVisibleDistance = 50000.0;
bool g_bShowVideoCardTips = false;
bool g_bIndexContourVisible = true;
bool g_bIntermediateContourVisible = true;
bool g_bHalfIntervalContourVisible = false;
bool g_bExtraContourVisible = false;

} // namespace KVR
