#pragma once

#include "dlgpack/CategoryTables.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace dlgpack {

// The list of a category form: any left click on it makes OK available, and
// a double click confirms the form when an entry is selected.
class CategoryList : public QListWidget {
public:
    CategoryList(QDialog& form, QPushButton& ok) : form_(form), ok_(ok) {}

    // Wide enough for the longest name beside the scroll bar, never narrower
    // than the form was designed for.
    QSize sizeHint() const override;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QDialog& form_;
    QPushButton& ok_;
};

// The category chooser: one table's names in a list. OK waits until an
// entry is chosen, unless the caller's category preselects one.
class CategoryForm : public QDialog {
public:
    CategoryForm(const QString& caption, int32_t table, int32_t category);

    // The selected entry, or nullptr when none is.
    const Category* chosen() const;

private:
    std::span<const Category> entries_;
    QVBoxLayout layout_;
    QHBoxLayout buttons_;
    QFrame frame_;
    QVBoxLayout frameLayout_;
    QPushButton ok_;
    QPushButton cancel_;
    CategoryList list_;
};

} // namespace dlgpack
