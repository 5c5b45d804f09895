/*
 * Reads the recorded sync outcomes and gives the pane one of three forms: two bare captions when
 * there are no records, time and status after a success, and otherwise also the error codes and
 * the report button. The first record decides between success and failure. The button's mail takes
 * its body from the label that shows the codes, so the mail carries the same text as the pane.
 */
#include "QVPreferenceSyncViewController.h"

#include "QVErrorLog.h"
#include "QVLinkOpener.h"
#include "QVLocalizedString.h"
#include "QVPreferenceAddresses.h"
#include "QVPreferenceLayout.h"
#include "QVSettings.h"
#include "QVStringFormat.h"
#include "QVStringHelpers.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

using namespace QVPreferenceLayout;

QVPreferenceSyncViewController::QVPreferenceSyncViewController()
{
    build();
}

void QVPreferenceSyncViewController::build()
{
    QWidget *pane = view();
    pane->setObjectName(QStringLiteral("SyncPane"));
    // The height is provisional; each way out of this method sets the final one.
    pane->resize(paneWidth, 200);
    int y = topMargin;
    m_lastUpdated = caption(pane, QVLocalizedString("last_update_at_with_color"), y, QStringLiteral("lastUpdated"));
    m_lastUpdatedValue = label(pane, QString(), Qt::AlignLeft, QStringLiteral("lastUpdatedValue"));
    // The values start at 210 + 12 = 222 and end 30 before the pane's edge, so they are 600 - 222
    // - 30 = 348 wide.
    m_lastUpdatedValue->setGeometry(controlLeft, y, paneWidth - controlLeft - 30, rowControlHeight);
    y += rowHeight;
    m_status = caption(pane, QVLocalizedString("status_with_colon"), y, QStringLiteral("status"));
    m_statusValue = label(pane, QString(), Qt::AlignLeft, QStringLiteral("statusValue"));
    m_statusValue->setGeometry(controlLeft, y, paneWidth - controlLeft - 30, rowControlHeight);
    y += rowHeight;
    m_log = caption(pane, QVLocalizedString("error_code_with_colon"), y, QStringLiteral("log"));
    m_contactButton = new QPushButton(QVLocalizedString("report_to_quorva"), pane);
    m_contactButton->setObjectName(QStringLiteral("contactButton"));
    m_contactButton->setFont(paneFont());
    m_contactButton->adjustSize();
    m_contactButton->resize(m_contactButton->width() + 16, m_contactButton->height());
    // Only the x lasts, centred on the widened button: both failure branches below set a new y,
    // and the other forms hide the button.
    m_contactButton->move((paneWidth - m_contactButton->width()) / 2, y + rowHeight);
    connect(m_contactButton, &QPushButton::clicked, this, &QVPreferenceSyncViewController::reportToQuorva);

    const QList<QVErrorLog> records = QVErrorLog::findAll();
    if (records.isEmpty()) {
        m_log->hide();
        m_contactButton->hide();
        // The status row lies at 24 + 36 = 60 and ends at 86, which makes the pane 110 high.
        pane->resize(paneWidth, m_status->geometry().bottom() + 1 + 24);
        return;
    }
    refresh();
    const int statusBottom = m_status->geometry().bottom() + 1;
    // An itemType of 0 in the first record counts as success, whatever the later records hold.
    if (records.first().itemType() == 0) {
        m_statusValue->setText(QVLocalizedString("succeeded"));
        m_statusValue->setStyleSheet(QStringLiteral("color: #3a9a3a;"));
        m_log->hide();
        m_contactButton->hide();
        pane->resize(paneWidth, statusBottom + 24);
        return;
    }
    // Records without a code are skipped, and the separator goes in only once there is text before
    // it: an empty code, 401 and 500 give 401, separator, 500. Repeated codes are kept.
    QString codes;
    for (const QVErrorLog &record : records) {
        if (record.errorCode().isEmpty())
            continue;
        if (!codes.isEmpty())
            codes += QVLocalizedString("punctuation_comma");
        codes += record.errorCode();
    }
    codes = codes.trimmed();
    m_statusValue->setText(QVLocalizedString("failed"));
    m_statusValue->setStyleSheet(QStringLiteral("color: #d0433b;"));
    // Without codes the button moves up into the row of the hidden caption, and m_logValue stays
    // null, which reportAddress turns into an empty body.
    if (codes.isEmpty()) {
        m_log->hide();
        m_contactButton->move(m_contactButton->x(), statusBottom + 24);
    } else {
        m_log->show();
        m_logValue = label(pane, codes, Qt::AlignLeft, QStringLiteral("logValue"));
        // Replaces the vertical centring that label() adds, since the codes may wrap over several
        // lines and must start at the top.
        m_logValue->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_logValue->setWordWrap(true);
        m_logValue->setTextInteractionFlags(Qt::TextSelectableByMouse);
        const int width = paneWidth - controlLeft - 30;
        // Word wrap has to be on by now, or heightForWidth gives no usable height. The 5 lowers
        // the first line towards the caption's text, which is centred in its row.
        m_logValue->setGeometry(controlLeft, m_log->y() + 5, width, m_logValue->heightForWidth(width));
        m_contactButton->move(m_contactButton->x(), m_logValue->geometry().bottom() + 1 + 24);
    }
    pane->resize(paneWidth, m_contactButton->geometry().bottom() + 1 + 24);
}

// Without records the text shown before stays.
void QVPreferenceSyncViewController::refresh()
{
    const QList<QVErrorLog> records = QVErrorLog::findAll();
    if (records.isEmpty())
        return;
    m_lastUpdatedValue->setText(records.first().created().stringWithFormat(QVSettings::getDateFormatYearMonthDayHourMinute()));
}

QUrl QVPreferenceSyncViewController::reportAddress() const
{
    const QString subject = QVStringWithFormat(QVLocalizedString("email_title_for_error_report_format"),
                                               {QApplication::applicationVersion()});
    const QString body = m_logValue ? m_logValue->text() : QString();
    const QString address = QVPreferenceAddresses::address(QVPreferenceAddresses::KeySupportEmail);
    // Each part is encoded by itself, so that an & inside the subject or codes does not begin
    // another mail field. In strict mode QUrl gives an invalid address for a malformed string and
    // does not repair it.
    return QUrl(QVStringWithFormat(QStringLiteral("mailto:%@?Subject=%@&body=%@"),
                                   {urlEncode(address), urlEncode(subject), urlEncode(body)}),
                QUrl::StrictMode);
}

void QVPreferenceSyncViewController::reportToQuorva()
{
    QVLinkOpener::open(reportAddress());
}
