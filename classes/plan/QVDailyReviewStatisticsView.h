#pragma once

#include "KWFlippedView.h"

#include <QImage>
#include <QPointer>
#include <QtGlobal>

#include <functional>
#include <memory>

class DailyReview;
class QPainter;
class KWCellButton;
class QVSharingViewController;

// The statistics of one reviewed day on the performance page: a title band, the ring of
// completed, uncompleted and deferred tasks with its legend, a dashed separator, and the bars of
// estimated against spent hours (total, maximum, average of the completed tasks) on an hour grid.
// The share button at the top right offers the drawing as a picture to the sharing panel. What is
// drawn comes from QVDailyStatistics; this class only paints it. Main thread only.
class QVDailyReviewStatisticsView : public KWFlippedView
{
    Q_OBJECT
public:
    explicit QVDailyReviewStatisticsView(const QRect &frame, QWidget *parent = nullptr);
    ~QVDailyReviewStatisticsView() override;

    // The ring's counts; setting them does not redraw (the record set after them does).
    void setCompletedCount(qint64 count) { m_completedCount = count; }
    void setUncompletedCount(qint64 count) { m_uncompletedCount = count; }
    void setDeferredCount(qint64 count) { m_deferredCount = count; }
    qint64 completedCount() const { return m_completedCount; }
    qint64 uncompletedCount() const { return m_uncompletedCount; }
    qint64 deferredCount() const { return m_deferredCount; }

    // Stores the record, computes the hour scale and redraws.
    void setPerformance(const std::shared_ptr<DailyReview> &performance);
    std::shared_ptr<DailyReview> performance() const { return m_performance; }
    float maxTime() const { return m_maxTime; }

    // The drawing as a picture, without the share button.
    QImage statisticsImage();
    // Closes an open sharing panel and opens a new one with the picture under the share button.
    void showServicePicker();

    KWCellButton *shareButton() const { return m_shareButton; }
    QVSharingViewController *sharingController() const { return m_sharing.get(); }
    // Handed to every sharing panel (tests record the pages opened).
    void setShareUrlOpener(std::function<bool(const QUrl &)> opener) { m_urlOpener = std::move(opener); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void drawBackground(QPainter &painter) const;
    void drawStatisticsTitle(QPainter &painter) const;
    void drawTaskStatistics(QPainter &painter) const;
    void drawSeparatorLine(QPainter &painter) const;
    void drawTimeStatistics(QPainter &painter) const;
    void placeShareButton();

    qint64 m_completedCount = 0;
    qint64 m_uncompletedCount = 0;
    qint64 m_deferredCount = 0;
    std::shared_ptr<DailyReview> m_performance;
    float m_maxTime = 12;
    KWCellButton *m_shareButton = nullptr;
    std::unique_ptr<QVSharingViewController> m_sharing;
    std::function<bool(const QUrl &)> m_urlOpener;
};
