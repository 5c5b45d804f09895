#pragma once

#include <QFrame>
#include <QHeaderView>
#include <QTableView>

// The look and behaviour the pickers' lists share: one stretched column of fixed-height rows,
// no headers, grid, frame or editing, whole-row single selection, no horizontal scrolling.
inline void configurePickerList(QTableView *table, int rowHeight)
{
    table->horizontalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(rowHeight);
    table->setShowGrid(false);
    table->setFrameShape(QFrame::NoFrame);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}
