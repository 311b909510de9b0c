#pragma once

#include <QString>
#include <QtGlobal>

namespace KVR {

// The program's Qt message handler (qInstallMessageHandler): every message of any thread
// becomes one line of "<log folder>/OrvantaViewer.log",
// "[ Level ] [ yyyy-MM-dd hh:mm:ss:zzz ] [ file.cpp:line ThreadID=tid ] - text".
// The first message of a run empties the file; later ones append. A message of at most one
// character writes an empty line.
void KVRLogMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& msg);

} // namespace KVR
