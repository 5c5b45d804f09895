#pragma once

// Installs the services that the lower floors call upward, served by the engine and the
// database: the store of local error reports (QVReportLogStoreInDatabase), the source of the
// display settings (the signed-in account and the settings store) and the database's delegate
// (a newly opened database makes the in-memory box list read its box table; the account takes
// its own sequence number). The database installs the entities' look-ups itself (InitDB), and
// QVGlobalData installs itself as the entities' cached lists when it is made. Manual positions
// store re-spaced items through the task rules and the installed QVRuleServices (the project,
// goal, context and subtask rules install theirs; until then those stores fail).
//
// main() calls it first thing, and so does every test program's set-up. Calling it again
// installs the same services again.
void QVInstallServices();
