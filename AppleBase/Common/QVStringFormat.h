#pragma once

#include <QString>
#include <QVariantList>

// Fills a text that holds Objective-C style placeholders (localized table texts such as
// "%d days", "%@ ahead", "%02d:%02d", "%1$@ of %2$@") with the given arguments, without ever
// handing the text to a printf-style function.
//
// Placeholders: %@ (any text or number as its text), %s (text), %d %i (signed integers),
// %u %o %x %X (unsigned integers), %c (a character code), %f %F %e %E %g %G (numbers), and %%.
// Flags "-", "0", "+", " ", "#", a width, a precision and length modifiers (h, hh, l, ll, q, L, z,
// t, j; accepted and ignored: integers are never truncated) work as in printf. "%N$" picks the
// N-th argument (1-based); other placeholders take the arguments in turn.
//
// Every placeholder is checked against its argument. A missing argument renders as an empty text,
// an argument of the wrong kind (a text for %d, a number for %s, a fraction for %d) renders as its
// text form, and an unknown placeholder stays as written; each of these logs one assertion line.
// Integers may fill a %f. Unused arguments are allowed (a translation may leave a count out).
// A none argument (invalid QVariant, null QString) renders as an empty text for %@ and %s.
QString QVStringWithFormat(const QString &format, const QVariantList &arguments);
