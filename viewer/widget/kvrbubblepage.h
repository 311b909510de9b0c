#pragma once

#include <QString>

namespace KVR {

// The balloon's page: a feature description with its local picture, video and sound references
// turned into file addresses, followed by the scripts that report its size to the viewer.
class KVRBubblePage
{
public:
    // Rewrites the src of every img, video and audio element (or of its first child element when
    // that is a source element and the element's own src is empty). Addresses with a scheme stay;
    // an absolute path becomes its file address; a relative one is resolved in kmzDir when
    // basePath names a .kmz file (unchanged when kmzDir is empty), else in basePath's folder.
    // Only the attribute values change. Returns false, keeping the changes made so far, when the
    // parser threw.
    static bool RewriteReferences(QString& html, const QString& basePath, const QString& kmzDir);
    // The text of temp.html for an already rewritten description.
    static QString PageText(const QString& html);
    // Writes folder/temp.html from PageText and, when missing or different, the two scripts
    // beside it (folder is created when missing). False, with nothing loaded, when the page
    // could not be written; pagePath is then empty.
    static bool WritePage(const QString& html, const QString& folder, QString& pagePath);
    // <app data>/Orvanta/Temp/webengine, no trailing "/".
    static QString Folder();
};

} // namespace KVR
