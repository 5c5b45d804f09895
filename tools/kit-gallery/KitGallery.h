#pragma once

#include <QStringList>
#include <QWidget>

class QGridLayout;

// One window with a labelled sample of every class of the interface kit, in a grid of sections.
class KitGallery : public QWidget
{
    Q_OBJECT
public:
    explicit KitGallery(QWidget *parent = nullptr);

    // Adds a section: a caption naming the classes shown and the sample under it.
    void addSection(const QString &caption, QWidget *sample);
    QStringList captions() const { return m_captions; }
    QList<QWidget *> samples() const { return m_samples; }

private:
    void addWindows();
    void addStyleTable();
    void addNavigation();
    void addViews();
    void addButtons();
    void addTextInputs();       // KitGalleryInputs.cpp
    void addListsAndPopups();   // KitGalleryInputs.cpp

    QGridLayout *m_grid = nullptr;
    QStringList m_captions;
    QList<QWidget *> m_samples;
};
