#pragma once

#include <QUrl>

#include <memory>

class QVNoteLinkDesktop;

// The one opener of the links found in plain texts (titles, notes, comments, descriptions; see
// QVTextLinkifier), which may have come from anywhere: another device through the sync or
// another user with a sent task. Only web and mail addresses and existing files are opened:
// - http and https with a host, mailto with an address: handed to the desktop;
// - file (local, no other host): only an existing regular file; a program (marked executable)
//   or a desktop launcher is shown in its folder, never run;
// - anything else is refused.
// The user is told when a link is refused, its file is missing or no application took it.
// Main thread only.
namespace QVLinkOpener {

enum class Outcome { Opened, ShownInFileManager, Refused, NotOpened };

// What a click on the link does.
Outcome open(const QUrl &url);

// The desktop the links go to (shared, process-wide); nullptr puts the real desktop back. Tests
// install one that records.
void installDesktop(std::shared_ptr<QVNoteLinkDesktop> desktop);
QVNoteLinkDesktop &desktop();

} // namespace QVLinkOpener
