/*
 * Holds the one presenter pointer that install() sets and installed() reads, and the base class's
 * own answers, which serve while that pointer is null.
 */
#include "QVAlertPresenter.h"

#include "QVLog.h"

namespace {

// Returns a reference so that install() can assign through the call; the local static starts as
// null whatever the start-up order.
QVAlertPresenter *&installedPresenter()
{
    static QVAlertPresenter *presenter = nullptr;
    return presenter;
}

} // namespace

QVAlertPresenter &QVAlertPresenter::installed()
{
    static QVAlertPresenter fallback;
    QVAlertPresenter *presenter = installedPresenter();
    return presenter ? *presenter : fallback;
}

void QVAlertPresenter::install(QVAlertPresenter *presenter)
{
    installedPresenter() = presenter;
}

qint64 QVAlertPresenter::ask(qint64 tag, qint64 count, const QString &name)
{
    Q_UNUSED(count);
    Q_UNUSED(name);
    QVLogWarning(QStringLiteral("No alert presenter, question %1 taken as cancelled").arg(tag));
    return QVAlertAnswerCancel;
}

void QVAlertPresenter::tell(const QString &message)
{
    QVLogWarning(QStringLiteral("No alert presenter: %1").arg(message));
}

void QVAlertPresenter::suggest(qint64 tag, std::function<void()> accepted)
{
    Q_UNUSED(tag);
    Q_UNUSED(accepted);
}
