#pragma once
// The rows of the course the main window shows, as the end-to-end tests and
// the benchmarks find them (rows of folded segments are built on demand).

#include "content/SCourse.h"
#include "content/WContent.h"
#include "content/WSide.h"
#include "controller/Win.h"

#include <QList>

namespace ShownRows {

// The course view's rows of type T in their order; none while no course shows.
template <typename T> QList<T *> all(const Win *win)
{
    QList<T *> rows;
    auto *course = win->sidePanel()->findChild<SCourse *>();
    if (!course || !course->isVisible())
        return rows;
    for (WContent *item : course->items())
        if (auto *row = qobject_cast<T *>(item))
            rows.append(row);
    return rows;
}

// The first row of type T, or null.
template <typename T> T *first(const Win *win)
{
    const QList<T *> rows = all<T>(win);
    return rows.isEmpty() ? nullptr : rows.first();
}

} // namespace ShownRows
