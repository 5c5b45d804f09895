#pragma once

#include <QString>

// Where the program keeps its files on this system. The per-user "Application Support" folder is
// the XDG data location (~/.local/share, or $XDG_DATA_HOME), so the program's own folder is
// ~/.local/share/QuorvaMac and a signed-in user's files live in ~/.local/share/QuorvaMac/<user id>.
namespace QVStandardPaths {
QString applicationSupportDirectory();
QString quorvaDirectory();   // applicationSupportDirectory() + "/QuorvaMac"
// Makes a folder of the program's data readable by its owner only (0700), whatever the umask:
// the program's folder itself and, for a path inside it, every folder from there down to the path,
// created where missing and narrowed where an earlier run left them wider. The folders above the
// program's folder are made as usual. False when a folder cannot be made or narrowed.
bool makePrivateDirectory(const QString &path);
// Makes the file readable and writable by its owner only (0600), whatever the umask: created empty
// where missing, narrowed where it exists wider; the content is left alone. Writers that replace
// the file keep the permissions of the one they replace. False when that failed.
bool makePrivateFile(const QString &path);
}
