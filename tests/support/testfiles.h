// File helpers for fixtures made in code.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace TestSupport {

// Writes the bytes, creating missing parent folders; false on any failure.
bool WriteFile(const QString& path, const QByteArray& bytes);

// The whole file; empty when it cannot be read.
QByteArray ReadFile(const QString& path);

// One entry of a tree: a relative path and its contents; a path ending in "/" is an empty folder.
struct TreeEntry
{
    QString path;
    QByteArray contents;
};

// Creates every entry below root. Absolute paths and paths with ".." are refused (false,
// nothing written for them).
bool MakeTree(const QString& root, const QList<TreeEntry>& entries);

} // namespace TestSupport
