#pragma once

#include <QString>

// Where the program keeps its files on this system. The per-user "Application Support" folder is
// the XDG data location (~/.local/share, or $XDG_DATA_HOME), so the program's own folder is
// ~/.local/share/QuorvaMac and a signed-in user's files live in ~/.local/share/QuorvaMac/<user id>.
namespace QVStandardPaths {
QString applicationSupportDirectory();
QString quorvaDirectory();   // applicationSupportDirectory() + "/QuorvaMac"
}
