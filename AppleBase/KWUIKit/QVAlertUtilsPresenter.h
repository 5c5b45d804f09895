#pragma once

#include "QVAlertPresenter.h"

// The presenter of the rule services' questions that shows the application's alerts
// (QVAlertUtils). The application installs it at launch (QVAlertPresenter::install).
class QVAlertUtilsPresenter final : public QVAlertPresenter
{
public:
    qint64 ask(qint64 tag, qint64 count, const QString &name = QString()) override;
    void tell(const QString &message) override;
    void suggest(qint64 tag, std::function<void()> accepted) override;
};
