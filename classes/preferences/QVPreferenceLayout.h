#pragma once

#include <QFont>
#include <QLabel>
#include <QString>
#include <QWidget>

// The rows of the preferences panes: a right-aligned caption left of its controls, a divider
// between groups, fonts by pixel size.
namespace QVPreferenceLayout {

constexpr int paneWidth = 600;
constexpr int topMargin = 24;
constexpr int bottomMargin = 24;
constexpr int rowHeight = 36;
constexpr int rowControlHeight = 26;
constexpr int captionWidth = 210;
constexpr int controlLeft = captionWidth + 12;
constexpr int dividerWidth = 429;

inline QFont paneFont()
{
    QFont font;
    font.setPixelSize(13);
    return font;
}

// A plain-text label; right-aligned captions sit left of the controls.
inline QLabel *label(QWidget *pane, const QString &text, Qt::Alignment alignment, const QString &name = QString())
{
    auto *label = new QLabel(pane);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(paneFont());
    label->setAlignment(alignment | Qt::AlignVCenter);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

inline QLabel *caption(QWidget *pane, const QString &text, int y, const QString &name = QString())
{
    QLabel *caption = label(pane, text, Qt::AlignRight, name);
    caption->setGeometry(0, y, captionWidth, rowControlHeight);
    return caption;
}

inline void placeControl(QWidget *control, int y)
{
    control->setFont(paneFont());
    control->adjustSize();
    control->move(controlLeft, y + (rowControlHeight - control->height()) / 2);
}

// A 429 × 2 divider, centred, its top 20 below `bottom`; answers the height it takes.
inline int dividerAbove(QWidget *pane, int bottom)
{
    auto *divider = new QWidget(pane);
    divider->setObjectName(QStringLiteral("divider-preferences"));
    divider->setStyleSheet(QStringLiteral("background: #d9d9d9; border-bottom: 1px solid white;"));
    divider->setGeometry((pane->width() - dividerWidth) / 2, bottom + 20, dividerWidth, 2);
    return 20 + 2 + 20 - (QVPreferenceLayout::rowHeight - QVPreferenceLayout::rowControlHeight);
}

// The 6 × 1 dash between the start and end of a time range, and its white shadow 1 lower.
inline void dash(QWidget *pane, int x, int middle, const QString &name)
{
    QWidget *line = pane->findChild<QWidget *>(name);
    if (!line) {
        line = new QWidget(pane);
        line->setObjectName(name);
        line->setStyleSheet(QStringLiteral("background: #9a9a9a;"));
        auto *shadow = new QWidget(pane);
        shadow->setObjectName(name + QStringLiteral("Shadow"));
        shadow->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 153);"));
    }
    line->setGeometry(x, middle, 6, 1);
    pane->findChild<QWidget *>(name + QStringLiteral("Shadow"))->setGeometry(x, middle + 1, 6, 1);
}

} // namespace QVPreferenceLayout
