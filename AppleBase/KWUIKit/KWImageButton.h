#pragma once

#include "KWCellButton.h"
#include "KWImageButtonCell.h"

// A button with an image and a title laid out by the button itself, over a three-part image
// background or a rounded colour background. extendHorizontalBlank (10 by default) is the blank
// space around image and title.
//
// Layout, with H the button's height and b the blank:
// - setImage: the image at (10, (H - image height) / 2).
// - setAttributedTitle: beside an image at b + image width + 10, with the width left after a
//   margin of 2b; without an image at 10, with the width left after a margin of 20.
// - widthToFit: the image at 10 (when there is one), the title b after it (at b without an
//   image), and the button as wide as the title's end plus b, rounded up to a whole point.
// The frames change only through these three; a later change of height or blank waits for them.
class KWImageButton : public KWCellButton
{
    Q_OBJECT
public:
    explicit KWImageButton(QWidget *parent = nullptr);
    explicit KWImageButton(const QRect &frame, QWidget *parent = nullptr);

    KWImageButtonCell *imageCell() const { return static_cast<KWImageButtonCell *>(cell()); }

    void setImage(const QPixmap &image);
    void setAttributedTitle(const QString &title, const KWTextAttributes &attributes);
    void widthToFit();

    void setThreePartBackgroundImages(const QString &leftCap, const QString &centerFill, const QString &rightCap);
    void setHighlightedThreePartBackgroundImages(const QString &leftCap, const QString &centerFill,
                                                 const QString &rightCap);
    // The six names "<base>-left-ori", "-mid-ori", "-right-ori" and the same with "-sel".
    void setBackgroundImageWithNamed(const QString &baseName);
    // The six "btn-viewpage-edit" names.
    void setDefaultBackgroundImage();

    void setBorderColor(const QColor &color);
    void setSelectedBorderColor(const QColor &color);
    void setBackgroundColor(const QColor &color);
    void setSelectedBackgroundColor(const QColor &color);
    void setCornerRadius(float radius);
    void setExtendHorizontalBlank(float blank) { m_extendHorizontalBlank = blank; }
    float extendHorizontalBlank() const { return m_extendHorizontalBlank; }

private:
    void setUp();
    QSizeF titleSize() const;

    float m_extendHorizontalBlank = 10;
};
