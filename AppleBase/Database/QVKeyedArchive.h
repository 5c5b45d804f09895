#pragma once

#include <QByteArray>
#include <QStringList>
#include <optional>

// Reading the keyed archives in which the older single-user database kept its lists of texts (a
// task's tag names, a saved filter's tag condition): a property list (binary or XML) whose
// "$objects" array holds every archived object once, with "$top" pointing at the root through a
// unique id (UID). The root of such a list is an array object whose "NS.objects" holds the UIDs of
// its entries.
//
// The list of texts of the archive, in order. An entry that is the archive's null object (UID 0,
// "$null") or an archived null object gives a null QString, so the count and the order are kept.
// Mutable texts ("NS.string") read as texts. None, after a warning line, when the data is not a
// keyed archive whose root is a list of texts and nulls: a different kind of entry, a UID outside
// "$objects", a malformed property list.
std::optional<QStringList> QVKeyedArchiveStringList(const QByteArray &data);
