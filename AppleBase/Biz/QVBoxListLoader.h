#pragma once

#include "QVGlobalData.h"

#include <QList>
#include <optional>

// The in-memory box list read from the box table of the signed-in user's database: the rows that
// are not hidden, by position, each with its type and hidden flag. None without an open database.
std::optional<QList<QVGlobalData::LoadedBox>> loadBoxListFromBoxTable();

// Makes QVGlobalData read its box list from the box table (loadBoxListFromBoxTable) on every
// reloadBoxes(). The database's delegate (QVInstallServices) installs it whenever InitDB has
// opened a database.
void installBoxListLoader();
