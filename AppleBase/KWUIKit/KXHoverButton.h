#pragma once

#include <QAbstractButton>
#include <QCursor>
#include <QPixmap>

#include <optional>

// A button whose image changes while the mouse is over it ("<name>-hovered"), with its pressed
// image ("<name>-sel") and, optionally, its own cursor over the whole button.
class KXHoverButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit KXHoverButton(QWidget *parent = nullptr);
    static KXHoverButton *defaultButtonWithFrame(const QRect &frame, QWidget *parent = nullptr);

    // Sets the image and the origin image to "<name>-ori", the pressed image to "<name>-sel" and
    // the hover image to "<name>-hovered". A null name changes nothing.
    void setImageName(const QString &name);
    // Shows `image` and keeps it as the origin image, at once, even under the mouse.
    void setImage(const QPixmap &image);
    void setOriginImage(const QPixmap &image) { m_originImage = image; }
    QPixmap originImage() const { return m_originImage; }
    void setHoverImage(const QPixmap &image) { m_hoverImage = image; }
    QPixmap hoverImage() const { return m_hoverImage; }
    void setAlternateImage(const QPixmap &image) { m_alternateImage = image; }
    QPixmap alternateImage() const { return m_alternateImage; }
    void setButtonCursor(const std::optional<QCursor> &cursor);
    std::optional<QCursor> buttonCursor() const { return m_cursor; }

    // The image drawn now: the pressed image while pressed, else the one the mouse chose.
    QPixmap shownImage() const;
    QSize sizeHint() const override;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_image;   // what the mouse chose: the origin or the hover image
    QPixmap m_originImage;
    QPixmap m_hoverImage;
    QPixmap m_alternateImage;
    std::optional<QCursor> m_cursor;
};
