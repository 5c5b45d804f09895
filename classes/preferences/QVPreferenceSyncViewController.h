#pragma once

#include "KWViewController.h"
#include "QVPreferencePane.h"

#include <QString>

class QLabel;
class QPushButton;

// The Sync pane: when the last sync outcome was recorded, whether it succeeded, and after a
// failure the error codes of the failed items (newest first), with a button that opens a mail to
// the service's support with the codes as its body. Built from the sync records once; refresh()
// (the Sync item chosen) only updates the time.
class QVPreferenceSyncViewController : public KWViewController, public QVPreferencePane
{
    Q_OBJECT
public:
    QVPreferenceSyncViewController();

    void refresh() override;
    // The report button: opens the mail message (nothing is sent by the program).
    void reportToQuorva();
    // The address the report button opens.
    QUrl reportAddress() const;

    QLabel *lastUpdatedValue() const { return m_lastUpdatedValue; }
    QLabel *statusValue() const { return m_statusValue; }
    QLabel *logCaption() const { return m_log; }
    QLabel *logValue() const { return m_logValue; }   // null without codes
    QPushButton *contactButton() const { return m_contactButton; }

private:
    void build();

    QLabel *m_lastUpdated = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_log = nullptr;
    QLabel *m_lastUpdatedValue = nullptr;
    QLabel *m_statusValue = nullptr;
    QLabel *m_logValue = nullptr;
    QPushButton *m_contactButton = nullptr;
};
