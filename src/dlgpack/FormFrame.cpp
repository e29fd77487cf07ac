#include "dlgpack/FormFrame.h"

#include <QLayout>

void dlgpack::fixFormSize(QDialog& form, QSize designed) {
    if (QLayout* layout = form.layout()) layout->activate();
    form.setFixedSize(form.sizeHint().expandedTo(designed));
}
