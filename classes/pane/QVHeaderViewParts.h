#pragma once

#include "QVDragButton.h"
#include "TaskLocalAttachment.h"

#include <QAbstractButton>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

#include <functional>
#include <optional>

// What the project and goal headers share: the check box with its two pictures, the read-only
// text views of the title and the notes, the runs of the notes' text with their links, the
// card they draw on and the picture of the title strip a drag carries.

// The completion box of a header: its image, and its alternate image while pressed.
class QVHeaderCheckBox : public QAbstractButton
{
    Q_OBJECT
public:
    explicit QVHeaderCheckBox(QWidget *parent = nullptr);
    void setImages(const QString &image, const QString &alternateImage);
    QString image() const { return m_image; }
    QString alternateImage() const { return m_alternateImage; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_image;
    QString m_alternateImage;
};

// A piece of header text: plain, or a link to `href`.
struct QVHeaderTextRun
{
    QString text;
    QString href;
    bool operator==(const QVHeaderTextRun &other) const = default;
};

// A read-only text of a header: selectable, links clicked go to the handler (never followed by
// the view itself), sized to its text at the width it is given.
class QVHeaderTextView : public QTextBrowser
{
    Q_OBJECT
public:
    QVHeaderTextView(const QFont &font, const QColor &color, int lineSpacing, QWidget *parent);
    void setRuns(const QList<QVHeaderTextRun> &runs);
    // Places the view at (x, y) with the width, its height the text's.
    void placeAt(int x, int y, int width);
};

namespace QVHeaderViewParts {

// The share of a project's tasks that are done: completed plus archived over all three counts,
// 0 without tasks.
float progress(qint64 completed, qint64 open, qint64 archived);

// The notes as runs: the first "[title]" of each attachment, in the attachments' order, becomes
// the title alone linked to the attachment's address; web and mail addresses in the rest become
// links too.
QList<QVHeaderTextRun> noteRuns(const QString &notes, const QList<TaskLocalAttachmentPtr> &attachments);
// Plain text with its web and mail addresses as links.
QList<QVHeaderTextRun> linkedRuns(const QString &text);

// Opens a clicked link through the one opener of detected links (QVLinkOpener).
void openLink(const QUrl &url);

// The drag handle (10, 24, 6, 24) with the open hand and the check box (28, 26, 18, 18), both
// made on the header; the header gives the handle its picture and data.
struct HandleAndCheckBox
{
    QVDragButton *handle = nullptr;
    QVHeaderCheckBox *checkBox = nullptr;
};
HandleAndCheckBox makeHandleAndCheckBox(QWidget *header, QVDragButtonDelegate *delegate);
// The top of the title; the check box stands level with it.
constexpr int TitleTop = 26;

// The check box's pictures and state for an item: archived, in the trash, completed or open.
void showCheckState(QVHeaderCheckBox *box, bool archived, bool trashed, bool completed);

// Makes the text view again in `slot` (the previous one goes) at (x, y) with the width, showing
// the runs; the view answers its own height.
QVHeaderTextView *remakeText(QPointer<QVHeaderTextView> &slot, QWidget *host, const QFont &font, const QColor &color,
                             int lineSpacing, const QList<QVHeaderTextRun> &runs, const QRect &frame,
                             const std::function<void(const QUrl &)> &linkHandler);
// Removes the text view in `slot`.
void removeText(QPointer<QVHeaderTextView> &slot);

// The header's card: the rounded, lined background, and the progress track with its fill when
// `progress` is not negative.
void paintCard(QWidget *header, float progress);

// The picture a drag of the header carries: the strip of the title, 10 above and below it, on
// white with a rounded frame.
QPixmap titleStrip(QWidget *header, const QRect &titleFrame);
// The same for the header's title view; none without one.
std::optional<QPixmap> titleStrip(QWidget *header, const QVHeaderTextView *title);

} // namespace QVHeaderViewParts
